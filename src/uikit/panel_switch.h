// A button's way to show or hide one panel (the settings panels' open and close buttons).
#pragma once

#include "engine/core/engine.h"

namespace uikit {

/// Shows or hides one panel from a button.
class PanelSwitch : public engine::Component {
public:
    static constexpr std::string_view typeName = "PanelSwitch";
    static void reflect(engine::TypeBuilder<PanelSwitch>& t);
    engine::Ref<engine::GameObject> target;
    /// Shows the panel; a music settings panel first shows the switch as it stands now.
    void Show();
    void Hide() { if (target) target->setActive(false); }
};

}  // namespace uikit
