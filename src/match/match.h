// Match flow: the level controller, its score counters, the HUD line that tells them and the
// first-run consent screen.
#pragma once

#include "match/first.h"
#include "match/hud_status.h"
#include "match/levels.h"
#include "match/menu.h"

namespace match {

/// Registers this folder's component types by name.
void registerTypes();

}  // namespace match
