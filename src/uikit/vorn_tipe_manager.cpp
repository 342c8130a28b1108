/*
 * Drives one shared dialog through static calls, so a caller needs no reference to it. awake
 * claims the static instance and hides the panel; ShowTip then fills in the texts, rewires both
 * buttons and shows the panel, and a press hides it again before running the caller's action. The
 * message text doubles as the dialog's identity: CloseTip compares it to decide whether the tip on
 * screen is the one to close.
 */
#include "uikit/vorn_tipe_manager.h"

#include "engine/core/single_instance.h"

namespace uikit {

void VornTipeManager::reflect(engine::TypeBuilder<VornTipeManager>& t) {
    t.field("TipPanel", &VornTipeManager::TipPanel);
    t.field("InfoText", &VornTipeManager::InfoText);
    t.field("ConfirmButton", &VornTipeManager::ConfirmButton);
    t.field("CancelButton", &VornTipeManager::CancelButton);
    t.field("ConfirmText", &VornTipeManager::ConfirmText);
    t.field("CancelText", &VornTipeManager::CancelText);
}

void VornTipeManager::awake() {
    // A component that fails the claim leaves here, so it does not touch its own panel.
    if (!engine::claimSingleInstance(*this, instance)) return;
    if (TipPanel) TipPanel->setActive(false);
}

void VornTipeManager::hideInstance() {
    if (instance && instance->TipPanel) instance->TipPanel->setActive(false);
}

bool VornTipeManager::CloseTip(const std::string& info) {
    VornTipeManager* d = instance.get();
    if (!d || !d->TipPanel || !d->TipPanel->activeSelf() || !d->InfoText || d->InfoText->text != info) return false;
    d->TipPanel->setActive(false);
    return true;
}

void VornTipeManager::ShowTip(const std::string& info, engine::Action ConfirmAction, engine::Action CancelAction,
                              const std::string& confirmText, const std::string& cancelText) {
    if (!instance) return;  // no dialog in this run: there is nobody to ask
    VornTipeManager& d = *instance;
    if (!confirmHide) confirmHide = engine::Action(&VornTipeManager::hideInstance);
    if (!cancelHide) cancelHide = engine::Action(&VornTipeManager::hideInstance);
    d.InfoText->text = info;
    auto rebind = [](engine::Button& b, const engine::Action& hide, const engine::Action& action) {
        // Without this, a press would also run the actions of earlier tips.
        b.onClick.removeAllListeners();
        // Hiding comes first, so an action that opens another tip is not hidden by it.
        b.onClick.addListener([hide] { hide(); });
        if (action) b.onClick.addListener([action] { action(); });
    };
    rebind(*d.ConfirmButton, confirmHide, ConfirmAction);
    rebind(*d.CancelButton, cancelHide, CancelAction);
    d.ConfirmText->text = confirmText;
    d.CancelText->text = cancelText;
    d.TipPanel->setActive(true);
}

}  // namespace uikit
