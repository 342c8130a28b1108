// The ragdoll body the fighter and every enemy share: its tuning and what keeps it standing,
// its arms muscled and a fallen-out body at rest.
#pragma once

#include "bodies/arm_rest.h"
#include "bodies/fall_out_rest.h"
#include "bodies/guide_walk.h"
#include "bodies/match_point.h"
#include "bodies/player_fix_coords.h"
#include "bodies/pose_pin.h"
#include "bodies/tuning.h"

namespace bodies {

/// Registers this folder's component types by name.
void registerTypes();
/// Puts this folder's class-wide state (single instances, shared events, settings) back as
/// a fresh run has it; every such member is reset here, beside the type list.
void resetStatics();

}  // namespace bodies
