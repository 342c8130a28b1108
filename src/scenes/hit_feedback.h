// HitFeedback: what makes a landed punch feel like one — a short hit-stop, a small camera
// shake and the punch sound (the sparks are the enemy's hit effect); and the sound and dust of
// breaking glass.
#pragma once
#include "engine/core/engine.h"

namespace enemies {
class EnemyFall;
}

namespace scenes {

class HitFeedback : public engine::Component {
public:
    static constexpr std::string_view typeName = "HitFeedback";
    static void reflect(engine::TypeBuilder<HitFeedback>& t);

    float hitStop = 0.05f;          ///< seconds of game time frozen by a landed punch
    float shakeAmplitude = 0.12f;   ///< metres
    float shakeTime = 0.2f;         ///< seconds
    /// Off when the preference "CameraShake" is 0.
    bool cameraShake = true;
    engine::Ref<engine::GameObject> camera;

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void lateUpdate() override;

private:
    void onHit(enemies::EnemyFall& enemy);
    void onShatter(engine::Vec3 at);
    void burst(engine::Vec3 at, engine::Color color, int count);
    void play(engine::Ref<engine::GameObject>& source);
    engine::Routine releaseHitStop();
    engine::Ref<engine::GameObject> punchSound, downSound, glassSound;
    float shakeLeft = 0;
    engine::Vec3 shakeApplied;
    bool stopping = false;
    int hitSub = 0, glassSub = 0;
};

}  // namespace scenes
