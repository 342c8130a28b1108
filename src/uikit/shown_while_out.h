// A slide-out panel's contents, kept clear of the screen while the panel is shut.
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace uikit {

/// A slide-out panel's contents, parked far off the screen while the panel is shut: just past
/// the layout area's edge, where they would wait otherwise, a notched phone's inset still
/// shows them.
class ShownWhileOut : public engine::Component {
public:
    static constexpr std::string_view typeName = "ShownWhileOut";
    static void reflect(engine::TypeBuilder<ShownWhileOut>& t);
    engine::Ref<engine::RectTransform> panel;    ///< grows as it slides out
    engine::Ref<engine::RectTransform> content;  ///< at `outX` while out
    float shutWidth = 0;  ///< the panel's width when shut, canvas units
    float outX = 0;       ///< the content's x while the panel is out
    void lateUpdate() override;
};

}  // namespace uikit
