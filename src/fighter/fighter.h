// The player's fighter: hip pinning, the jump sensor and the upward push.
#pragma once

#include "fighter/jump.h"
#include "fighter/player_controller.h"
#include "fighter/player_fall.h"
#include "fighter/player_fix_coords.h"
