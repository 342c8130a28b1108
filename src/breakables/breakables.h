// Breakables and combat feedback: glass panes and debris, breakable props, floating damage numbers, the damage power-up.
#pragma once

#include "breakables/crashed_glass.h"
#include "breakables/damage_num_manager.h"
#include "breakables/power_up_button.h"
#include "breakables/spawn_glass.h"

namespace breakables {

/// Registers this folder's component types by name.
void registerTypes();
/// Puts this folder's class-wide state (single instances, shared events, settings) back as
/// a fresh run has it; every such member is reset here, beside the type list.
void resetStatics();

}  // namespace breakables
