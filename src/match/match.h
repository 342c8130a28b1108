// Match flow: the level controller, its score counters, the HUD line that tells them, the
// title's choice of a level to play again and the first-run consent screen.
#pragma once

#include "match/first.h"
#include "match/hud_status.h"
#include "match/level_choice.h"
#include "match/levels.h"
#include "match/menu.h"

namespace match {

/// Registers this folder's component types by name.
void registerTypes();
/// Puts this folder's class-wide state back as a fresh run has it.
void resetStatics();

}  // namespace match
