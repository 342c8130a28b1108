/*
 * Runs a repeating tip: start() wires the button and schedules ShowTip(), which opens the panel,
 * starts Countdown() and schedules itself again; a tap on the unlocked button raises the shared
 * pause-panel event and hides the tip.
 */
#include "uikit/tip_timer.h"

#include "uikit/vorn_canvas_controller.h"

namespace uikit {

using namespace engine;

void TipTimer::reflect(TypeBuilder<TipTimer>& t) {
    t.field("TipPanel", &TipTimer::TipPanel);
    t.field("Confirm_btn", &TipTimer::Confirm_btn);
    t.field("Confirm_Text", &TipTimer::Confirm_Text);
    t.op("ShowTip", &TipTimer::ShowTip);
}

// Needs a first child and an assigned Confirm_btn, since the label is looked up inside that
// button.
void TipTimer::start() {
    TipPanel = &gameObject().transform().child(0).gameObject();
    Confirm_Text = Confirm_btn->gameObject().getComponentInChildren<Text>(true);
    TipPanel->setActive(false);
    Confirm_btn->onClick.addListener([self = Ref<TipTimer>(this)] {
        if (self) self->confirm();
    });
    invoke(&TipTimer::ShowTip, 60);
}

void TipTimer::ShowTip() {
    TipPanel->setActive(true);
    Confirm_btn->setEnabled(false);
    startRoutine(Countdown());
    // Re-armed at each showing, not at confirmation, so the wait for the next tip includes the
    // time this one stays open.
    invoke(&TipTimer::ShowTip, 48);
}

Routine TipTimer::Countdown() {
    for (int i = 3; i >= 1; --i) {
        Confirm_Text->text = std::to_string(i);
        // Counted as the screens count: the tip holds the level it covers, not its own countdown.
        double until = time().uiTime + 1;
        co_await waitUntil([this, until] { return time().uiTime >= until; });
    }
    Confirm_Text->text = "确认";
    Confirm_btn->setEnabled(true);
}

void TipTimer::confirm() {
    Vorn_CanvasController::ShowPausePanel.raise("继续游戏");
    TipPanel->setActive(false);
}

}  // namespace uikit
