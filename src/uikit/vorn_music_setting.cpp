/*
 * Connects a toggle and a slider to the background music. start loads the stored choices into the
 * controls before it attaches the listeners; from then on the toggle raises the music events and
 * the slider writes the volume. Without a music manager the methods return early.
 */
#include "uikit/vorn_music_setting.h"

#include <cmath>

#include "uikit/vorn_bgm_manager.h"

namespace uikit {

using namespace engine;

void Vorn_MusicSetting::reflect(TypeBuilder<Vorn_MusicSetting>& t) {
    t.field("_BGMController", &Vorn_MusicSetting::_BGMController);
    t.field("_volumeValue", &Vorn_MusicSetting::_volumeValue);
    t.field("_volumeSlider", &Vorn_MusicSetting::_volumeSlider);
    t.op("BGM_Volume_Setting", &Vorn_MusicSetting::BGM_Volume_Setting);
}

void Vorn_MusicSetting::start() {
    if (!Vorn_BgmManager::instance) return;
    _BGMController->setIsOn(prefs().get(Vorn_BgmManager::BGM_TYPE, 1) == 1);
    // The maximum of 10 matches the division by 10 in BGM_Volume_Setting.
    _volumeSlider->setMaxValue(10);
    _volumeSlider->setValue(static_cast<float>(prefs().get(Vorn_BgmManager::BGM_VOLUME_TYPE, 6)));
    Ref<Vorn_MusicSetting> self(this);
    _volumeSlider->onValueChanged.addListener([self](float) {
        if (self) self->BGM_Volume_Setting();
    });
    _BGMController->onValueChanged.addListener([self](bool) {
        if (self) self->switchMusic();
    });
    // The slider got its value before its listener was attached, so the stored volume is applied
    // here by hand.
    BGM_Volume_Setting();
}

void Vorn_MusicSetting::switchMusic() {
    if (!Vorn_BgmManager::instance) return;
    if (_BGMController->isOn()) Vorn_BgmManager::BGM_ON.raise();
    else Vorn_BgmManager::BGM_OFF.raise();
}

void Vorn_MusicSetting::BGM_Volume_Setting() {
    if (!Vorn_BgmManager::instance) return;
    const float v = _volumeSlider->value();
    // A slider at 6.7 is stored and shown as 6, while the player gets 0.67.
    const int whole = static_cast<int>(std::trunc(v));
    prefs().set(Vorn_BgmManager::BGM_VOLUME_TYPE, whole);
    if (_volumeValue) _volumeValue->text = "音量：" + std::to_string(whole);
    if (auto& aud = Vorn_BgmManager::instance->_aud) aud->setVolume(v / 10.0f);
}

}  // namespace uikit
