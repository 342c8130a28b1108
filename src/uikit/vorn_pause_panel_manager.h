// Vorn_PausePanelManager: the overlay with a tip panel (message and one button) and a pause
// panel (a promotional picture and a continue button). It shows the healthy-gaming reminder,
// tips from the host or the game, and calls a requester back by message once the player continues.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace uikit {

class Vorn_PausePanelManager : public engine::Component {
public:
    static constexpr std::string_view typeName = "Vorn_PausePanelManager";
    static void reflect(engine::TypeBuilder<Vorn_PausePanelManager>& t);

    std::string 健康提示 = "健康游戏提醒：请合理安排游戏时间。";
    std::vector<engine::SpritePtr> 宣传图;
    bool 定时提示 = false;
    int TipDelay = 30;  ///< seconds between timed reminders
    bool 跨场景展示 = true;
    engine::Ref<engine::GameObject> TipPanel;
    engine::Ref<engine::Text> TipPanelText;
    engine::Ref<engine::GameObject> PausePanel;
    float m_TimeScale = 1.0f;  ///< time scale when a tip was asked for; restored on continue

    // The one pending call-back request.
    static inline engine::Ref<Vorn_PausePanelManager> instance;
    static inline engine::Ref<engine::GameObject> TargetObject;
    static inline std::string preTargetName;
    static inline std::string MethodName;
    static inline std::string CallBackValue;
    static constexpr std::string_view Vorn_TYPE = "_Tesk";

    /// While the first-run consent is open tips wait (nothing may ask for a placement before
    /// the player agrees); the last one asked for shows when they are let go.
    static inline bool tipsHeld = false;
    static inline std::optional<std::string> heldTip;
    static void holdTips();
    static void releaseTips();

    /// Timed reminder; schedules itself again.
    void ShowTip();
    /// A tip, unless a call-back request is pending (also the host's "ShowTip" message).
    void ShowTip(const std::string& info);
    /// As ShowTip(info); the tip button counts `Delay` real seconds before it takes taps.
    void ShowTip(const std::string& info, int Delay);
    /// A tip that registers a call-back request: `_method` with `_value` is sent to `_target` after continue.
    void ShowTip(engine::GameObject& _target, const std::string& _method, const std::string& _value, const std::string& info);
    /// Delivers the pending call-back.
    void CallBack();
    /// A random promotional picture, or none.
    engine::SpritePtr RandomImage();
    /// Asks the host for "ShowOPPO", then "ShowVIVO".
    void ShowOV();
    /// Host method `ADName` with no arguments; failures are swallowed.
    void ShowAD(const std::string& ADName);

    // Editor set-up and its builders.
    /// Renames the object, sets the UI root up and builds the missing panels.
    void setUp();
    engine::GameObject& CreatePanel(const std::string& PanelName);
    engine::Text& CreateText(engine::GameObject& Panel);
    engine::Button& CreateButton(engine::GameObject& Panel, const std::string& BtnText);

    /// Counts the button's label down DelayTime(i) in real seconds; it takes taps again afterwards.
    engine::Routine TipBtnDelay(int DelayTime, engine::Ref<engine::Button> btn);

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void acknowledge();
    void continueGame();
    engine::Button* tipButton() const;
    void recordTimeScale() { m_TimeScale = time().timeScale; }
    /// Shows the tip panel over every other screen of the game.
    void raiseTipPanel();
    /// A call-back request waits for delivery (one whose requester was destroyed is dropped).
    bool requestPending();
    /// The reminder as a delayed call (ShowTip is overloaded).
    void timedTip() { ShowTip(); }
    void messageTip(const std::string& info) { ShowTip(info); }
};

}  // namespace uikit
