// The component types of this folder, registered by name at start-up.
#include "uikit/uikit.h"

namespace uikit {

// A component type added to this folder needs its own line here; the list is written by hand.
void registerTypes() {
    engine::registerType<VornTipeManager>();
    engine::registerType<Vorn_PausePanelManager>();
    engine::registerType<Vorn_PausePanelController>();
    engine::registerType<Vorn_BgmManager>();
    engine::registerType<Vorn_MusicSetting>();
    engine::registerType<Vorn_CanvasController>();
    engine::registerType<PopOutController>();
    engine::registerType<NativeTestManager>();
    engine::registerType<TipTimer>();
    engine::registerType<BadWordTest>();
    engine::registerType<PanelSwitch>();
    engine::registerType<ShownWhileOut>();
    engine::registerType<BackKey>();
    answerTestPanels();
}

// Statics outlive the components that filled them, so a leftover instance or listener would carry
// over into the next run. The strings get the same literals as their declarations in the headers;
// a changed default must be changed in both places.
void resetStatics() {
    VornTipeManager::instance.reset();
    BadWordTest::instance.reset();
    Vorn_PausePanelManager::instance.reset();
    // The four parts of a request are emptied together, as CallBack() does: a name left without
    // its object would be taken for a request whose requester was destroyed.
    Vorn_PausePanelManager::TargetObject.reset();
    Vorn_PausePanelManager::preTargetName.clear();
    Vorn_PausePanelManager::MethodName.clear();
    Vorn_PausePanelManager::CallBackValue.clear();
    // Left true, this would keep the next run's text tips in heldTip until releaseTips() is
    // called.
    Vorn_PausePanelManager::tipsHeld = false;
    Vorn_PausePanelManager::heldTip.reset();
    Vorn_PausePanelController::PanelName = "Vorn_PausePanel";
    Vorn_BgmManager::instance.reset();
    Vorn_BgmManager::BGM_TYPE = "BGM_TYPE";
    Vorn_BgmManager::BGM_VOLUME_TYPE = "BGM_VOLUME_TYPE";
    Vorn_BgmManager::BGM_ON.clear();
    Vorn_BgmManager::BGM_OFF.clear();
    Vorn_CanvasController::instance.reset();
    Vorn_CanvasController::ALL_Vorn_Panel_Close.clear();
    Vorn_CanvasController::ShowPausePanel.clear();
    NativeTestManager::instance.reset();
}

}  // namespace uikit
