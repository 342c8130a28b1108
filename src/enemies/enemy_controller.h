// EnemyController: turns an enemy's head the way its guide faces, and offers the leg swings
// of its gait. EnemyGrab glues an enemy's held model to the fighter while it is carried.
#pragma once
#include "bodies/pose_pin.h"
#include "bodies/strider.h"
#include "engine/core/engine.h"

namespace enemies {

class EnemyController : public bodies::StriderOf<bodies::GuideWalker> {
public:
    static constexpr std::string_view typeName = "EnemyController";
    static void reflect(engine::TypeBuilder<EnemyController>& t);

    engine::Ref<engine::GameObject> Head;
    engine::Ref<engine::GameObject> FixCoords;
    // rightLeg, leftLeg and the swings leftLegDelay, rightLegBack, leftLegBack: Strider's.
    engine::Ref<engine::GameObject> Hips;

    void update() override;
    /// One stride now (the gait's walk cycle calls it): the right leg forward, then the swings.
    void Stride() { strideNow(); }

protected:
    /// The legs swing along the enemy's own facing.
    engine::GameObject* strideFacing() override { return &gameObject(); }

private:
    float walkCounter = 0;  ///< read by nothing: the gait keeps the stride timer (EnemyGait)
};

class EnemyGrab : public engine::Component {
public:
    static constexpr std::string_view typeName = "EnemyGrab";
    static void reflect(engine::TypeBuilder<EnemyGrab>& t);

    engine::Ref<engine::GameObject> Player;
    void update() override;
};

}  // namespace enemies
