// HitFeedback: what makes a fight feel like one. Blows are graded: a hit that leaves the enemy
// hit points (a short hit-stop, a small shake, a thud), a knock-out (a longer stop, a bigger
// shake, the fall) and the level's last knock-out (a moment of slow motion, a white flash, a
// boom). Every blow that lands flashes where it landed. Being hit flashes the screen's edges red,
// shakes and grunts. Punches swish, grabs clutch, throws whoosh, feet step and land. Glass
// breaks with a sound and dust. A blow landed and a blow taken rumble in the hand (short and
// strong for a knock-out), through the engine's haptics.
//
// Every change of pace goes through the engine's time scale, and only while the game runs at
// full speed: a pause taken meanwhile is never lifted by the feedback ending.
#pragma once
#include "engine/core/engine.h"
#include "feedback/cues.h"

namespace feedback {

class HitFeedback : public engine::Component {
public:
    static constexpr std::string_view typeName = "HitFeedback";
    static void reflect(engine::TypeBuilder<HitFeedback>& t);

    float hitStop = 0.05f;          ///< seconds (real) frozen by a hit that leaves hit points
    float knockOutStop = 0.09f;     ///< seconds (real) frozen by a knock-out
    float finalSlowScale = 0.25f;   ///< game speed during the last knock-out's slow motion
    float finalSlowTime = 0.9f;     ///< seconds (real) of it
    float shakeAmplitude = 0.12f;   ///< metres, for a hit; a knock-out doubles it
    float shakeTime = 0.2f;         ///< seconds
    /// Off when the preference "CameraShake" is 0 (read as the level starts and at each blow,
    /// so the settings' switch counts at once).
    bool cameraShake = true;
    /// Off when the preference "Rumble" is 0 (read as the shake's).
    bool rumble = true;
    engine::Ref<engine::GameObject> camera;
    /// The fighter's parts the sounds and the hurt flash follow (either may be empty).
    engine::Ref<engine::GameObject> fighterHealth;  ///< its health volume, at the feet
    engine::Ref<engine::GameObject> fighterGuide;   ///< carries the mover and "Forward"
    /// Full-screen images: the red edges of being hit and the white of the last knock-out.
    engine::Ref<engine::GameObject> hurtFlash, finalFlash;

    /// Which grade the last blow was: 0 none yet, 1 hit, 2 knock-out, 3 the level's last.
    int lastGrade = 0;

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void lateUpdate() override;

private:
    void onLanded(engine::Vec3 at, BlowGrade grade);
    void onTaken(engine::Vec3 at, bool heavy);
    void onShatter(engine::Vec3 at);
    void burst(engine::Vec3 at, engine::Color color, int count);
    void play(engine::Ref<engine::GameObject>& source, float volume = 1);
    void shake(float amplitude);
    /// The settings' switches, as stored now.
    void readSwitches();
    void buzz(float low, float high, int milliseconds);
    void changePace(float scale, float realSeconds);
    void listen();
    void flash(engine::Ref<engine::GameObject>& image, float& level, float alpha);
    engine::Routine restorePace(float scale, float realSeconds, int token);
    engine::Ref<engine::GameObject> punchSound, downSound, glassSound, swishSound, grabSound, throwSound, stepSound,
        landSound, hurtSound, finalSound;
    float shakeLeft = 0, shakeNow = 0;
    engine::Vec3 shakeApplied;
    bool paced = false;
    int paceToken = 0;  ///< the pace change now in force; an older one's end changes nothing
    int landedSub = 0, takenSub = 0, punchSub = 0, handsSub = 0, glassSub = 0;
    // A blow on the fighter heard since the last update, felt there.
    bool taken = false, takenHeavy = false;
    engine::Vec3 takenAt;
    bool wasGrounded = true;
    float airborne = 0, stepClock = 0, hurtLevel = 0, finalLevel = 0;
};

}  // namespace feedback
