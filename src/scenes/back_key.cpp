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

auto shown(const char* path) {
    return [path](Engine& e) { return e.find(path) != nullptr; };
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
    return c && ((c->_openPanel && !c->PanelInCloseAnimal) || c->PanelInOpenAnimal);
}

}  // namespace

const std::vector<uikit::BackLayer>& backLayers() {
    // Topmost first. What the publisher's screens ask for on their button (the tip's OK and
    // the countdown tip's confirm lead to placements) is asked for on back too, so back never
    // skips one; the win and loss panels wait for the player's choice (a win is saved only by
    // next level), as do the loading screens.
    static const std::vector<uikit::BackLayer> layers = {
        // The stand-in host's video is the phone's video activity, which takes back itself.
        {"video", shown(p::kSimVideo), press(p::kSimVideoClose)},
        // Leaving is the answer to a privacy question: no progress is at stake yet.
        {"consent", shown(p::kConsentCard), [](Engine& e) { ads::VornADManager::VelmoExit(e); }},
        {"promotional pause", shown(p::kPromoPausePanel), press(p::kPromoContinueButton)},
        {"tip", shown(p::kReminderPanel), press(p::kReminderOkButton)},
        {"confirm dialog", shown(p::kTipPanel), press(p::kTipCancelButton)},
        {"enter game", shown(p::kHomePausePanel), press(p::kHomeContinueButton)},
        {"home loading", shown(p::kHomeLoadingPanel), nullptr},
        {"loading", shown(p::kLoading), nullptr},
        {"countdown tip", shown(p::kCountdownTipPanel), press(p::kCountdownConfirmButton)},
        {"tutorial", shown(p::kTutor), press(p::kTutorOkButton)},
        {"pause settings", shown(p::kPauseSettingPanel), press(p::kPauseSettingClose)},
        {"pause", shown(p::kPausePanel), press(p::kPauseResumeButton)},
        {"loss", shown(p::kLosePanel), nullptr},
        {"win", shown(p::kWinPanel), nullptr},
        {"title settings", shown(p::kTitleSettingPanel), press(p::kTitleSettingClose)},
        {"side panel", sidePanelOpen, press(p::kSidePanelButton)},
        // Nothing open.
        {"level", shown(p::kPauseButton), press(p::kPauseButton)},
        {"title", shown(p::kExitButton), [](Engine& e) { askToQuit(e, [&e] { press(p::kExitButton)(e); }); }},
        {"home", shown(p::kHomePanel), [](Engine& e) { askToQuit(e, [&e] { ads::VornADManager::VelmoExit(e); }); }},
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
