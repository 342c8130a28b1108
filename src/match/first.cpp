#include "match/first.h"

#include "ads/email_manager.h"
#include "ads/vorn_ad_manager.h"
#include "uikit/vorn_canvas_controller.h"
#include "uikit/vorn_pause_panel_manager.h"

namespace match {

namespace {
constexpr int kTitle = 1;
}

void First::reflect(engine::TypeBuilder<First>& t) {
    t.field("toggle", &First::toggle);
    t.field("PlayBtn", &First::PlayBtn);
    t.op("PlayClick", &First::PlayClick);
    t.op("PrivacyClick", &First::PrivacyClick);
}

void First::awake() {
    if (prefs().get("isFirst") == 1) {
        goOn();
        return;
    }
    // Nothing behind the screen runs (no timed tip, no placement) until the player agrees.
    waiting = true;
    engine().setTimeScale(0);
    uikit::Vorn_PausePanelManager::holdTips();
}

void First::onDestroy() {
    if (!waiting) return;
    engine().setTimeScale(1);
    uikit::Vorn_PausePanelManager::releaseTips();
}

void First::update() { PlayBtn->setInteractable(toggle->isOn()); }

void First::PlayClick() {
    prefs().set("isFirst", 1);
    prefs().save();  // a phone may kill the game before it exits: the consent must not be asked twice
    goOn();
}

// The page opens in the system's browser, with or without a host activity.
void First::PrivacyClick() { engine().openWebPage(ads::serviceSetting(engine(), "policyUrl", ads::kDefaultPolicyUrl)); }

void First::goOn() {
    if (waiting) {
        waiting = false;
        engine().setTimeScale(1);
        uikit::Vorn_PausePanelManager::releaseTips();
    }
    if (engine().findObjectOfType<uikit::Vorn_CanvasController>(true)) {
        gameObject().setActive(false);
        return;
    }
    scenes().load(kTitle);
}

}  // namespace match
