// The publisher's UI kit: confirm dialog and the panels around it.
#pragma once

#include "uikit/vorn_tipe_manager.h"

namespace uikit {

/// Registers this folder's component types by name.
void registerTypes();

}  // namespace uikit
