// Breakables and combat feedback: glass panes and debris, breakable props, the damage power-up.
#pragma once

#include "breakables/crashed_glass.h"
#include "breakables/power_up_button.h"
#include "breakables/spawn_glass.h"

namespace breakables {

/// Registers this folder's component types by name.
void registerTypes();

}  // namespace breakables
