#include "uikit/panel_switch.h"

#include "uikit/vorn_bgm_manager.h"
#include "uikit/vorn_music_setting.h"

namespace uikit {

void PanelSwitch::Show() {
    if (!target) return;
    // The level controller's music button may have switched the music since the panel last showed.
    if (auto* s = target->getComponent<Vorn_MusicSetting>(); s && s->_BGMController && Vorn_BgmManager::instance)
        s->_BGMController->setIsOnWithoutNotify(prefs().get(Vorn_BgmManager::BGM_TYPE, 1) == 1);
    target->setActive(true);
}

void PanelSwitch::reflect(engine::TypeBuilder<PanelSwitch>& t) {
    t.field("target", &PanelSwitch::target);
    t.op("Show", &PanelSwitch::Show);
    t.op("Hide", &PanelSwitch::Hide);
}

}  // namespace uikit
