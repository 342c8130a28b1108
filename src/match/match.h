// Match flow: the level controller and its score counters.
#pragma once

#include "match/menu.h"
