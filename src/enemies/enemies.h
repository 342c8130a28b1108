// Enemies: health, knockdown and throw; head turn, gait, a heavy's blow, the held model and the
// crowd's turns.
#pragma once

#include "enemies/crowd_turns.h"
#include "enemies/enemy_controller.h"
#include "enemies/enemy_fall.h"
#include "enemies/enemy_gait.h"
#include "enemies/heavy_blow.h"
#include "enemies/held_carrier.h"
#include "enemies/pathfinder.h"
#include "enemies/picked_item.h"

namespace enemies {

/// Registers this folder's component types by name.
void registerTypes();
/// Puts this folder's class-wide state (single instances, shared events, settings) back as
/// a fresh run has it; every such member is reset here, beside the type list.
void resetStatics();

}  // namespace enemies
