// EnemyGait: an enemy's walk cycle, and its turn to face the fighter.
#pragma once
#include "engine/core/engine.h"

namespace enemies {

class EnemyController;

/// On an enemy's guide: the walk cycle. While the guide walks and the enemy stands, a stride
/// every 0.6 s: the right leg forward at once, then the controller's leg swings. Standing
/// still near the fighter, it turns to face it.
class EnemyGait : public engine::Component {
public:
    static constexpr std::string_view typeName = "EnemyGait";
    static void reflect(engine::TypeBuilder<EnemyGait>& t);

    engine::Ref<enemies::EnemyController> controller;
    /// Stopped within `faceRange` of it, the enemy turns to face this (the fighter), so that
    /// its jabs go at the fighter and not past it.
    engine::Ref<engine::GameObject> face;
    float faceRange = 2.0f;
    float turnSpeed = 360.0f;  ///< degrees per second
    float walkCounter = 0;
    void update() override;

private:
    void turnToFace();
};

}  // namespace enemies
