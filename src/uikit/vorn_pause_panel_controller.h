// Vorn_PausePanelController: on a pause panel. While the panel shows, the game stands still
// (time scale 0) and its continue button ignores taps for the first 2 real seconds.
#pragma once
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace uikit {

class Vorn_PausePanelController : public engine::Component {
public:
    static constexpr std::string_view typeName = "Vorn_PausePanelController";
    static void reflect(engine::TypeBuilder<Vorn_PausePanelController>& t);

    float PauseTimeScale = 1.0f;  ///< time scale found when the panel opened
    static inline std::string PanelName = "Vorn_PausePanel";

    /// Editor set-up: names the panel "Vorn_PausePanel".
    void setUp();
    /// Waits `time` real seconds, then the panel's button takes taps again.
    engine::Routine ButtonCanClick(float time);

    void onEnable() override;
    void onDisable() override;

private:
    engine::Button* firstButton() const;
};

}  // namespace uikit
