#include "scenes/hit_feedback.h"

#include "breakables/spawn_glass.h"
#include "enemies/enemy_fall.h"
#include "engine/audio/audio.h"
#include "engine/render/render.h"

namespace scenes {

using namespace engine;

namespace {
constexpr float kFrozen = 1e-4f;  // game time all but stands still
}  // namespace

void HitFeedback::reflect(TypeBuilder<HitFeedback>& t) {
    t.field("hitStop", &HitFeedback::hitStop);
    t.field("shakeAmplitude", &HitFeedback::shakeAmplitude);
    t.field("shakeTime", &HitFeedback::shakeTime);
    t.field("cameraShake", &HitFeedback::cameraShake);
    t.field("camera", &HitFeedback::camera);
}

void HitFeedback::onEnable() {
    cameraShake = prefs().get("CameraShake", 1) != 0;
    auto source = [&](const char* name, AudioClipPtr clip) {
        auto& go = engine().createObject(name, &gameObject());
        auto& src = go.addComponent<AudioSource>();
        src.clip = std::move(clip);
        src.playOnAwake = false;
        return Ref<GameObject>(go);
    };
    if (!punchSound) punchSound = source("PunchSound", synth::punchThud());
    if (!downSound) downSound = source("KnockDownSound", synth::knockDown());
    if (!glassSound) glassSound = source("GlassSound", synth::glassShatter());
    hitSub = enemies::EnemyFall::hitByPlayer.subscribe([this](enemies::EnemyFall& ef) { onHit(ef); });
    glassSub = breakables::SpawnGlass::shattered.subscribe([this](Vec3 at) { onShatter(at); });
}

void HitFeedback::onDisable() {
    enemies::EnemyFall::hitByPlayer.unsubscribe(hitSub);
    breakables::SpawnGlass::shattered.unsubscribe(glassSub);
}

void HitFeedback::play(Ref<GameObject>& source) {
    if (source)
        if (auto* s = source->getComponent<AudioSource>()) {
            s->stop();
            s->play();
        }
}

void HitFeedback::burst(Vec3 at, Color color, int count) {
    auto& go = engine().createObject("GlassDust");
    go.transform().setPosition(at);
    auto& p = go.addComponent<ParticleBurst>();
    p.color = color;
    p.count = count;
    engine().destroy(go, 1.5f);
}

void HitFeedback::onHit(enemies::EnemyFall& enemy) {
    // The sparks come with the enemy's own hit effect; this adds sound, shake and the stop.
    play(enemy.Hp > 0 ? punchSound : downSound);
    if (cameraShake) shakeLeft = shakeTime;
    // Freeze only a running game. The freeze is a scale of its own, so a pause that comes in
    // meanwhile (time scale 0) is not lifted when the freeze ends.
    if (!stopping && time().timeScale == 1.0f) {
        stopping = true;
        engine().setTimeScale(kFrozen);
        startRoutine(releaseHitStop());
    }
}

Routine HitFeedback::releaseHitStop() {
    co_await waitRealtime(hitStop);
    if (time().timeScale == kFrozen) engine().setTimeScale(1);
    stopping = false;
}

void HitFeedback::onShatter(Vec3 at) {
    play(glassSound);
    burst(at, {0.8f, 0.92f, 1, 0.9f}, 40);  // glass dust
}

void HitFeedback::update() {
    // Take last frame's shake off before the follow camera places itself.
    if (camera && shakeApplied.lengthSq() > 0) camera->transform().setPosition(camera->transform().position() - shakeApplied);
    shakeApplied = {};
}

void HitFeedback::lateUpdate() {
    if (!camera || shakeLeft <= 0) return;
    shakeLeft -= time().unscaledDeltaTime;
    float k = shakeAmplitude * std::max(0.0f, shakeLeft / shakeTime);
    shakeApplied = {random().range(-k, k), random().range(-k, k), random().range(-k, k)};
    camera->transform().setPosition(camera->transform().position() + shakeApplied);
}

}  // namespace scenes
