#include "uikit/vorn_pause_panel_controller.h"

namespace uikit {

using namespace engine;

void Vorn_PausePanelController::reflect(TypeBuilder<Vorn_PausePanelController>& t) {
    t.field("PauseTimeScale", &Vorn_PausePanelController::PauseTimeScale);
    t.staticField("PanelName", &Vorn_PausePanelController::PanelName);
}

void Vorn_PausePanelController::setUp() {
    if (gameObject().name() != PanelName) gameObject().setName(PanelName);
}

Button* Vorn_PausePanelController::firstButton() const { return gameObject().getComponentInChildren<Button>(true); }

void Vorn_PausePanelController::onEnable() {
    PauseTimeScale = time().timeScale;
    engine().setTimeScale(0);
    if (auto* b = firstButton()) {
        b->setEnabled(false);
        b->setInteractable(false);  // and looks it, so nobody taps it in vain
    }
    startRoutine(ButtonCanClick(2.0f));
}

void Vorn_PausePanelController::onDisable() { engine().setTimeScale(PauseTimeScale); }

Routine Vorn_PausePanelController::ButtonCanClick(float time) {
    // Real time runs on while a host's card covers the panel (on a phone the clock does not stop
    // for another activity): the card takes the taps while it is up, and the panel has not
    // started its 2 s again once it is gone.
    const double until = this->time().wallTime + time;
    co_await waitUntil([this, until] { return this->time().wallTime >= until; });
    if (auto* b = firstButton()) {
        b->setEnabled(true);
        b->setInteractable(true);
    }
}

}  // namespace uikit
