#include "feedback/hit_feedback.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/haptics.h"
#include "engine/physics/mover.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "feedback/blow_flash.h"
#include "feedback/feel_switches.h"
#include "sounds/sounds.h"

namespace feedback {

using namespace engine;

namespace {
constexpr float kFrozen = 1e-4f;  // game time all but stands still
// Blow flashes: over-bright, so that they read as light whichever way the sun falls on them.
constexpr Color kLandedFlash{3.0f, 2.7f, 1.6f, 0.9f};
constexpr Color kTakenFlash{3.0f, 1.0f, 0.6f, 0.9f};
}  // namespace

void HitFeedback::reflect(TypeBuilder<HitFeedback>& t) {
    t.field("hitStop", &HitFeedback::hitStop);
    t.field("knockOutStop", &HitFeedback::knockOutStop);
    t.field("finalSlowScale", &HitFeedback::finalSlowScale);
    t.field("finalSlowTime", &HitFeedback::finalSlowTime);
    t.field("shakeAmplitude", &HitFeedback::shakeAmplitude);
    t.field("shakeTime", &HitFeedback::shakeTime);
    t.field("cameraShake", &HitFeedback::cameraShake);
    t.field("rumble", &HitFeedback::rumble);
    t.field("camera", &HitFeedback::camera);
    t.field("lastGrade", &HitFeedback::lastGrade);
}

void HitFeedback::readSwitches() {
    cameraShake = prefs().get(kCameraShakePref, 1) != 0;
    rumble = prefs().get(kRumblePref, 1) != 0;
}

void HitFeedback::buzz(float low, float high, int milliseconds) {
    if (rumble) engine().service<Haptics>().rumble({low, high, milliseconds});
}

void HitFeedback::onEnable() {
    readSwitches();
    // The clips are the registry's, built once for the run: an enable costs no synthesis.
    auto source = [&](Ref<GameObject>& slot, const char* name, std::string_view clip) {
        if (slot) return;
        auto& go = engine().createObject(name, &gameObject());
        auto& src = go.addComponent<AudioSource>();
        src.clip = Audio::clip(clip);
        src.playOnAwake = false;
        slot = go;
    };
    source(punchSound, "PunchSound", sounds::kPunch);
    source(downSound, "KnockDownSound", sounds::kKnockDown);
    source(glassSound, "GlassSound", sounds::kShatter);
    source(swishSound, "SwishSound", sounds::kSwish);
    source(grabSound, "GrabSound", sounds::kGrab);
    source(throwSound, "ThrowSound", sounds::kWhoosh);
    source(stepSound, "StepSound", sounds::kStep);
    source(landSound, "LandSound", sounds::kLand);
    source(hurtSound, "HurtSound", sounds::kHurt);
    source(finalSound, "FinalBlowSound", sounds::kFinalBlow);
    landedSub = Cues::blowLanded.subscribe([this](Vec3 at, BlowGrade grade) { onLanded(at, grade); });
    takenSub = Cues::blowTaken.subscribe([this](Vec3 at, bool heavy) { onTaken(at, heavy); });
    punchSub = Cues::punchThrown.subscribe([this] { play(swishSound, 0.55f); });
    handsSub = Cues::handsClosed.subscribe([this](bool closed) { play(closed ? grabSound : throwSound); });
    glassSub = Cues::glassBroke.subscribe([this](Vec3 at) { onShatter(at); });
    taken = false;
}

void HitFeedback::onDisable() {
    Cues::blowLanded.unsubscribe(landedSub);
    Cues::blowTaken.unsubscribe(takenSub);
    Cues::punchThrown.unsubscribe(punchSub);
    Cues::handsClosed.unsubscribe(handsSub);
    Cues::glassBroke.unsubscribe(glassSub);
}

void HitFeedback::play(Ref<GameObject>& source, float volume) {
    if (source)
        if (auto* s = source->getComponent<AudioSource>()) {
            s->stop();
            s->setVolume(volume);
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

void HitFeedback::shake(float amplitude) {
    if (!cameraShake) return;
    shakeLeft = shakeTime;
    shakeNow = std::max(amplitude, shakeLeft > 0 ? shakeNow : 0.0f);
}

void HitFeedback::changePace(float scale, float realSeconds) {
    // Only a game at full speed: a pause (0) or a pace already changed stays as it is.
    if (paced || time().timeScale != 1.0f) return;
    paced = true;
    engine().setTimeScale(scale);
    startRoutine(restorePace(scale, realSeconds, ++paceToken));
}

Routine HitFeedback::restorePace(float scale, float realSeconds, int token) {
    co_await waitRealtime(realSeconds);
    // A later pace (the last knock-out's slow motion after a hit-stop) is not ours to end.
    if (token != paceToken) co_return;
    if (time().timeScale == scale) engine().setTimeScale(1);
    paced = false;
}

void HitFeedback::onLanded(Vec3 at, BlowGrade grade) {
    // The sparks come with the enemy's own hit effect; this adds sound, shake and the pace.
    bool last = grade == BlowGrade::Last;
    bool out = grade != BlowGrade::Hit;
    lastGrade = static_cast<int>(grade);
    readSwitches();
    // In the hand: a knock-down is a light knock, a knock-out short and strong.
    if (out) buzz(1.0f, 1.0f, 140);
    else buzz(0.35f, 0.6f, 90);
    // Seen at the camera's distance: a flash where the fist met the body, the bigger the blow.
    spawnBlowFlash(engine(), at, kLandedFlash, last ? 2.0f : out ? 1.4f : 1.0f);
    if (last) {
        play(finalSound);
        play(downSound, 0.8f);
        shake(shakeAmplitude * 2.5f);
        finalLevel = 0.85f;
        // A slow-motion beat on the blow that wins the level; a hit-stop already running
        // gives way to it.
        if (paced && time().timeScale == kFrozen) {
            engine().setTimeScale(1);
            paced = false;
        }
        changePace(finalSlowScale, finalSlowTime);
    } else if (out) {
        play(downSound);
        play(punchSound, 0.7f);
        shake(shakeAmplitude * 2);
        changePace(kFrozen, knockOutStop);
    } else {
        play(punchSound);
        shake(shakeAmplitude);
        changePace(kFrozen, hitStop);
    }
}

void HitFeedback::onShatter(Vec3 at) {
    play(glassSound);
    burst(at, {0.8f, 0.92f, 1, 0.9f}, 40);  // glass dust
}

void HitFeedback::flash(Ref<GameObject>& image, float& level, float alpha) {
    if (!image) return;
    level = std::max(0.0f, level - time().unscaledDeltaTime * 2.5f);
    bool on = level > 0.01f;
    if (image->activeSelf() != on) image->setActive(on);
    if (auto* img = image->getComponent<Image>(); img && on) img->color.a = alpha * level;
    for (auto* child : image->transform().children())
        if (auto* img = child->gameObject().getComponent<Image>(); img && on) img->color.a = alpha * level;
}

void HitFeedback::onTaken(Vec3 at, bool heavy) {
    // Each blow rumbles in the hand (two fists in one step are two blows); far below the floors
    // the health runs out by the fall, not by a blow.
    if (!fighterHealth || fighterHealth->transform().position().y >= -3) {
        readSwitches();
        if (heavy) buzz(1.0f, 0.8f, 200);
        else buzz(0.8f, 0.45f, 120);
    }
    // Seen and heard at the next update, as one blow however many land in a step.
    if (taken) return;
    taken = true;
    takenAt = at;
    takenHeavy = heavy;
}

void HitFeedback::listen() {
    if (taken) {
        taken = false;
        // Far below the floors the health runs out by the fall, not by a blow.
        bool fell = fighterHealth && fighterHealth->transform().position().y < -3;
        if (!fell) {
            // A heavy's blow shakes twice as hard.
            bool heavy = takenHeavy;
            play(hurtSound);
            spawnBlowFlash(engine(), takenAt, kTakenFlash, heavy ? 1.5f : 1.1f);
            if (heavy) play(downSound, 0.8f);  // and the thud of its weight
            shake(shakeAmplitude * (heavy ? 3.0f : 1.5f));
            hurtLevel = heavy ? 1.6f : 1.0f;
        }
    }
    if (fighterGuide)
        if (auto* mover = fighterGuide->getComponent<CharacterMover>()) {
            float dt = time().deltaTime;
            bool ground = mover->isGrounded();
            if (ground && !wasGrounded && airborne > 0.25f) play(landSound, std::min(1.0f, 0.4f + airborne));
            airborne = ground ? 0 : airborne + dt;
            wasGrounded = ground;
            float speed = 0;
            if (auto* anim = fighterGuide->getComponent<Animator>()) speed = anim->getFloat("Forward");
            // A step every stride half (0.3 s at full speed), a little quicker when running.
            if (ground && speed > 0.2f) {
                stepClock -= dt * (0.6f + 0.4f * speed);
                if (stepClock <= 0) {
                    play(stepSound, 0.3f);
                    stepClock = 0.3f;
                }
            } else {
                stepClock = 0.05f;
            }
        }
}

void HitFeedback::update() {
    // A panel that paused during a hit-stop or the slow motion and gives back the scale it
    // found would leave the game crawling: a pace of ours outliving its routine ends here.
    if (!paced && (time().timeScale == kFrozen || time().timeScale == finalSlowScale)) engine().setTimeScale(1);
    // Take last frame's shake off before the follow camera places itself.
    if (camera && shakeApplied.lengthSq() > 0) camera->transform().setPosition(camera->transform().position() - shakeApplied);
    shakeApplied = {};
    listen();
    flash(hurtFlash, hurtLevel, 0.55f);
    flash(finalFlash, finalLevel, 1.0f);
}

void HitFeedback::lateUpdate() {
    if (!camera || shakeLeft <= 0) return;
    shakeLeft -= time().unscaledDeltaTime;
    float k = shakeNow * std::max(0.0f, shakeLeft / shakeTime);
    shakeApplied = {random().range(-k, k), random().range(-k, k), random().range(-k, k)};
    camera->transform().setPosition(camera->transform().position() + shakeApplied);
}

}  // namespace feedback
