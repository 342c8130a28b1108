// The player's fighter: hip pinning, the jump sensor and the upward push, a heavy's blow
// taken and the fall-out zone heard while limp.
#pragma once

#include "fighter/blow_taker.h"
#include "fighter/empty_grab.h"
#include "fighter/fall_relay.h"
#include "fighter/jump.h"
#include "fighter/player_controller.h"
#include "fighter/player_fall.h"

namespace fighter {

/// Registers this folder's component types by name.
void registerTypes();

}  // namespace fighter
