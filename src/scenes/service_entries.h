// The publisher's service entries on the title's pop-out side panel: support mail, more games,
// privacy policy and the log-out button, each answered by the host.
#pragma once

#include "engine/core/engine.h"

namespace uikit {
class PopOutController;
}

namespace scenes::ui {

/// Builds the entries in the side panel's content box and runs their set-up.
void serviceEntries(engine::Engine& e, uikit::PopOutController& side);

}  // namespace scenes::ui
