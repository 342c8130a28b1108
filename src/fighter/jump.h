// Jump: a ground sensor under the feet; while something is inside it a jump can be given.
#pragma once
#include "engine/core/engine.h"

namespace fighter {

class Jump : public engine::Component {
public:
    static constexpr std::string_view typeName = "Jump";
    static void reflect(engine::TypeBuilder<Jump>& t);

    bool jumpInd = false;                        ///< something is inside the sensor
    engine::Ref<engine::GameObject> PlayerFix;   ///< carries the rigid body that jumps

    /// Logs "玩家跳跃"; with ground under the feet, an upward impulse of 6.3.
    void jump();
    void update() override;
    void onTriggerStay(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
};

/// ForcePlayer: pushes its own rigid body upwards every frame, scaled by forcePower.
class ForcePlayer : public engine::Component {
public:
    static constexpr std::string_view typeName = "ForcePlayer";
    static void reflect(engine::TypeBuilder<ForcePlayer>& t);

    float forcePower = 0;
    void update() override;
};

}  // namespace fighter
