// Vorn_CanvasController: the start screen. A persistent overlay with a home panel (start), a
// loading panel (progress bar) and a pause panel (info text). Start loads the title scene in
// the background, holds the loading screen a minimum time, then opens the pause panel with
// "进入游戏". Class-wide events close every panel or open the pause panel with a text.
#pragma once
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace uikit {

class Vorn_CanvasController : public engine::Component {
public:
    static constexpr std::string_view typeName = "Vorn_CanvasController";
    static void reflect(engine::TypeBuilder<Vorn_CanvasController>& t);

    static inline engine::Ref<Vorn_CanvasController> instance;
    /// What ALL_Vorn_Panel_Close calls: no arguments.
    using Vorn_Event = std::function<void()>;
    /// What ShowPausePanel calls: the text to show.
    using PauseEvent = std::function<void(const std::string&)>;
    static inline engine::EventOf<Vorn_Event> ALL_Vorn_Panel_Close;
    static inline engine::EventOf<PauseEvent> ShowPausePanel;

    float MINI_LOADING_TIME = 2.0f;  ///< seconds the loading screen stays up at least
    std::shared_ptr<engine::AsyncLoad> async;
    engine::Ref<engine::GameObject> HomePanel;
    engine::Ref<engine::GameObject> LoadingPanel;
    engine::Ref<engine::GameObject> PausePanel;
    engine::Ref<engine::Button> StartButton;
    engine::Ref<engine::Slider> LoadingSlider;
    engine::Ref<engine::Text> _infoText;
    float progressValue = 0;  ///< the progress last shown

    /// Start button: closes every panel, shows the loading panel and starts loading.
    void StartGame();
    /// Loads build index 1 in the background, shows the progress and hands over.
    engine::Routine LoadFirstScene();
    /// Hides the home, loading and pause panels.
    void closeallPanel();
    /// Asks for "ShowOPPO" and "ShowVIVO", shows the pause panel with `str`.
    void ShowPauseInfo(const std::string& str);

    /// Editor set-up: named "Vorn_Canvas", drawn above every other UI.
    void setUp();

    void start() override;
    void onDestroy() override;
};

}  // namespace uikit
