// VornTipeManager: the game's one confirmation dialog (a message, a confirm and a cancel
// button). Gameplay offers rewarded videos and reports their results through ShowTip.
#pragma once
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace uikit {

class VornTipeManager : public engine::Component {
public:
    static constexpr std::string_view typeName = "VornTipeManager";
    static void reflect(engine::TypeBuilder<VornTipeManager>& t);

    static inline engine::Ref<VornTipeManager> instance;

    engine::Ref<engine::GameObject> TipPanel;
    engine::Ref<engine::Text> InfoText;
    engine::Ref<engine::Button> ConfirmButton;
    engine::Ref<engine::Button> CancelButton;
    engine::Ref<engine::Text> ConfirmText;
    engine::Ref<engine::Text> CancelText;

    /// Shows the dialog with this message, actions and labels; either action may be empty.
    static void ShowTip(const std::string& info, engine::Action ConfirmAction, engine::Action CancelAction,
                        const std::string& confirmText, const std::string& cancelText);

    /// Closes the dialog, without running either action, if it is up asking `info` (an offer
    /// settled another way, as a reward that came after the offer was made again).
    static bool CloseTip(const std::string& info);

    void awake() override;

private:
    // The two shared hide actions, made on first use and reused by every later call; the
    // same in every run, so not reset.
    static inline engine::Action confirmHide;
    static inline engine::Action cancelHide;
    static void hideInstance();
};

}  // namespace uikit
