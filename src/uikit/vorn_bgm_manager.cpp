/*
 * Plays one looping track and keeps the on/off choice in the preferences. On waking it hooks the
 * play and stop methods to the class-wide events, and start then raises one of those events from
 * the stored choice, so start-up and a later switch take the same path: store the choice, then
 * drive the player.
 */
#include "uikit/vorn_bgm_manager.h"

#include "engine/core/single_instance.h"
#include "uikit/music_choice.h"

namespace uikit {

using namespace engine;

void Vorn_BgmManager::reflect(TypeBuilder<Vorn_BgmManager>& t) {
    t.field("_aud", &Vorn_BgmManager::_aud);
    t.field("_backGroundMusic", &Vorn_BgmManager::_backGroundMusic);
    t.staticField("instance", &Vorn_BgmManager::instance);
    t.staticField("BGM_TYPE", &Vorn_BgmManager::BGM_TYPE);
    t.staticField("BGM_VOLUME_TYPE", &Vorn_BgmManager::BGM_VOLUME_TYPE);
    t.op("BGM_Play", &Vorn_BgmManager::BGM_Play);
    t.op("BGM_Stop", &Vorn_BgmManager::BGM_Stop);
}

void Vorn_BgmManager::setUp() {
    auto& tf = gameObject().transform();
    tf.setLocalPosition({0, 0, 0});
    tf.setLocalScale(Vec3::one());
    tf.setLocalRotation({});
    if (gameObject().name() != "Vorn_BGM Manager") gameObject().setName("Vorn_BGM Manager");
    auto* src = gameObject().getComponent<AudioSource>();
    if (!src) src = &gameObject().addComponent<AudioSource>();
    _aud = src;
    src->loop = true;
    src->ignoreListenerPause = true;
}

void Vorn_BgmManager::awake() {
    _aud = gameObject().getComponent<AudioSource>();
    BGM_ON.subscribe(this, &Vorn_BgmManager::BGM_Play);
    BGM_OFF.subscribe(this, &Vorn_BgmManager::BGM_Stop);
    engine::claimSingleInstance(*this, instance);
}

void Vorn_BgmManager::start() {
    // The clip goes in before either event is raised, since BGM_Play starts whatever the player
    // holds.
    if (_backGroundMusic && _aud) _aud->clip = _backGroundMusic;
    // Without a stored key the music counts as on; a stored value other than 1 counts as off.
    int on = prefs().has(BGM_TYPE) ? prefs().get(BGM_TYPE) : 1;
    if (on == 1) BGM_ON.raise();
    else BGM_OFF.raise();
}

void Vorn_BgmManager::onDestroy() {
    BGM_ON.unsubscribe(this, &Vorn_BgmManager::BGM_Play);
    BGM_OFF.unsubscribe(this, &Vorn_BgmManager::BGM_Stop);
    // A duplicate being destroyed must not clear the reference to the registered manager.
    if (instance.get() == this) instance.reset();
}

void Vorn_BgmManager::BGM_Play() {
    log().info("BGM 开启");
    // With the level controller's key, on disk before the switch returns.
    storeMusicChoice(prefs(), true);
    if (!_aud) return;
    // Resuming keeps the position in the track, and a track already playing is left alone, so a
    // repeated BGM_ON does not restart it.
    if (_aud->state() == AudioSource::State::Paused) _aud->unPause();
    else if (!_aud->isPlaying()) _aud->play();
}

void Vorn_BgmManager::BGM_Stop() {
    log().info("BGM 关闭");
    storeMusicChoice(prefs(), false);
    if (_aud) _aud->pause();
}

}  // namespace uikit
