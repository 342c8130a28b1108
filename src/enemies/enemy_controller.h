// EnemyController: turns an enemy's head the way its guide faces, and offers the leg swings
// of its gait. EnemyGrab glues an enemy's held model to the fighter while it is carried.
#pragma once
#include "bodies/pose_pin.h"
#include "engine/core/engine.h"

namespace enemies {

class EnemyController : public bodies::GuideWalker {
public:
    static constexpr std::string_view typeName = "EnemyController";
    static void reflect(engine::TypeBuilder<EnemyController>& t);

    engine::Ref<engine::GameObject> Head;
    engine::Ref<engine::GameObject> FixCoords;
    engine::Ref<engine::GameObject> rightLeg, leftLeg;
    engine::Ref<engine::GameObject> Hips;

    void update() override;
    /// 0.3 s, left leg forward; then leftLegBack.
    engine::Routine leftLegDelay();
    /// 0.3 s, right leg back.
    engine::Routine rightLegBack();
    /// 0.3 s, left leg back.
    engine::Routine leftLegBack();
    /// Starts one stride: the walk cycle that drives the gait routines.
    void Stride();

private:
    float walkCounter = 0;
    void kick(engine::Ref<engine::GameObject>& leg, float direction);
};

class EnemyGrab : public engine::Component {
public:
    static constexpr std::string_view typeName = "EnemyGrab";
    static void reflect(engine::TypeBuilder<EnemyGrab>& t);

    engine::Ref<engine::GameObject> Player;
    void update() override;
};

}  // namespace enemies
