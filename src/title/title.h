// The title screen's own behaviour: its backdrop in motion. The title's UI and arena are built
// in scenes/.
#pragma once

#include "title/title_show.h"

namespace title {

/// Registers this folder's component types by name.
void registerTypes();

}  // namespace title
