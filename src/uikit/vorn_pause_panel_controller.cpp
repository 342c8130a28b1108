/*
 * Freezes the game for as long as its panel is enabled and puts the earlier time scale back when
 * it is disabled.
 */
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
    // Read before the scale is set to 0, or closing the panel would restore the 0.
    PauseTimeScale = time().timeScale;
    engine().setTimeScale(0);
    if (auto* b = firstButton()) b->setEnabled(false);
    // The routine waits in real time, as the scale is now 0.
    startRoutine(ButtonCanClick(2.0f));
}

void Vorn_PausePanelController::onDisable() { engine().setTimeScale(PauseTimeScale); }

Routine Vorn_PausePanelController::ButtonCanClick(float time) {
    co_await waitRealtime(time);
    if (auto* b = firstButton()) b->setEnabled(true);
}

}  // namespace uikit
