// The component types of this folder, registered by name at start-up.
#include "uikit/uikit.h"

namespace uikit {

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
    engine::registerType<BackKey>();
}

}  // namespace uikit
