#include "scenes/back_key.h"

#include "ads/vorn_ad_manager.h"
#include "engine/ui/ui.h"
#include "scenes/paths.h"
#include "uikit/pop_out_controller.h"
#include "uikit/vorn_tipe_manager.h"

namespace scenes {

using engine::Engine;
namespace p = paths;

namespace {

/// The panel is the one on top: back goes where the taps go.
auto onTop(const char* path) {
    return [path](Engine& e) {
        auto* ui = e.findService<engine::Ui>();
        return ui && ui->topModal() && ui->topModal() == e.find(path);
    };
}

/// Shown, with no panel up over it: the cards and the screens under every panel.
auto clear(const char* path) {
    return [path](Engine& e) {
        auto* ui = e.findService<engine::Ui>();
        return e.find(path) != nullptr && !(ui && ui->topModal());
    };
}

bool noPanel(Engine& e) {
    auto* ui = e.findService<engine::Ui>();
    return !(ui && ui->topModal());
}

/// Back is a tap on this button: all it does, its ad binding included, and nothing while it
/// takes no taps (a countdown, the pause panels' 2-second lock).
auto press(const char* path) {
    return [path](Engine& e) {
        if (auto* go = e.find(path))
            if (auto* b = go->getComponent<engine::Button>()) b->press();
    };
}

void askToQuit(Engine& e, engine::Action quit) { uikit::VornTipeManager::ShowTip(kQuitQuestion, std::move(quit), nullptr, "退出", "取消"); }

bool sidePanelOpen(Engine& e) {
    auto* go = e.find(p::kSidePanel);
    auto* c = go ? go->getComponent<uikit::PopOutController>() : nullptr;
    return c && ((c->_openPanel && !c->PanelInCloseAnimal) || c->PanelInOpenAnimal) && noPanel(e);
}

}  // namespace

const std::vector<uikit::BackLayer>& backLayers() {
    // The panels first: the one on top of the UI's modal stack takes the press, as it takes
    // the taps. What the publisher's screens ask for on their button (the tip's OK and the
    // countdown tip's confirm lead to placements) is asked for on back too, so back never
    // skips one; the win and loss panels wait for the player's choice (a win is saved only by
    // next level), as do the loading screens. Then, with no panel up, the cards and screens.
    static const std::vector<uikit::BackLayer> layers = {
        // The stand-in host's video is the phone's video activity, which takes back itself.
        {"video", onTop(p::kSimVideo), press(p::kSimVideoClose)},
        {"ad card", onTop(p::kSimCard), press(p::kSimCardClose)},
        // Leaving is the answer to a privacy question: no progress is at stake yet.
        {"consent", onTop(p::kConsentScreen), [](Engine& e) { ads::VornADManager::VelmoExit(e); }},
        {"promotional pause", onTop(p::kPromoPausePanel), press(p::kPromoContinueButton)},
        {"tip", onTop(p::kReminderPanel), press(p::kReminderOkButton)},
        {"confirm dialog", onTop(p::kTipPanel), press(p::kTipCancelButton)},
        {"enter game", onTop(p::kHomePausePanel), press(p::kHomeContinueButton)},
        {"home loading", onTop(p::kHomeLoadingPanel), nullptr},
        {"loading", onTop(p::kLoading), nullptr},
        {"countdown tip", onTop(p::kCountdownTipPanel), press(p::kCountdownConfirmButton)},
        {"pause settings", onTop(p::kPauseSettingPanel), press(p::kPauseSettingClose)},
        {"pause", onTop(p::kPausePanel), press(p::kPauseResumeButton)},
        {"loss", onTop(p::kLosePanel), nullptr},
        {"win", onTop(p::kWinPanel), nullptr},
        {"refused level", onTop(p::kRefusedPanel), press(p::kRefusedBackButton)},
        {"title settings", onTop(p::kTitleSettingPanel), press(p::kTitleSettingClose)},
        // No panel up.
        {"tutorial", clear(p::kTutor), press(p::kTutorOkButton)},
        {"side panel", sidePanelOpen, press(p::kSidePanelButton)},
        {"level", clear(p::kPauseButton), press(p::kPauseButton)},
        {"title", clear(p::kExitButton), [](Engine& e) { askToQuit(e, [&e] { press(p::kExitButton)(e); }); }},
        {"home", clear(p::kHomePanel), [](Engine& e) { askToQuit(e, [&e] { ads::VornADManager::VelmoExit(e); }); }},
    };
    return layers;
}

void addBackKey(Engine& e) {
    if (e.findObjectOfType<uikit::BackKey>(true)) return;
    auto& go = e.createObject("BackKey");
    go.addComponent<uikit::BackKey>().layers = &backLayers();
    e.dontDestroyOnLoad(go);
}

}  // namespace scenes
