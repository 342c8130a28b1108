// The publisher's service entries on the title: the support mail label in the screen's corner,
// more games, privacy policy and the log-out button on the pop-out side panel.
#pragma once

#include "engine/core/engine.h"

namespace uikit {
class PopOutController;
}

namespace scenes::ui {

/// Builds the entries (on the side panel and beside it) and runs their set-up.
void serviceEntries(engine::Engine& e, uikit::PopOutController& side);

}  // namespace scenes::ui
