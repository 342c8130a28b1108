// Match flow: the level controller and its score counters.
#pragma once

#include "match/menu.h"

namespace match {

/// Registers this folder's component types by name.
void registerTypes();

}  // namespace match
