// Breakables and combat feedback: glass panes and debris, breakable props, floating damage numbers.
#pragma once

#include "breakables/crashed_glass.h"
#include "breakables/damage_num_manager.h"
#include "breakables/spawn_glass.h"
