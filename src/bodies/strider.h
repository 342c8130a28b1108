// Strider: the walk cycle the fighter and every enemy stride with. A stride kicks the right
// leg forward at once; 0.3 s later the right leg back and the left forward; 0.6 s after the
// start the left leg back. Each swing is an impulse along the body's facing at the push.
#pragma once
#include "bodies/tuning.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace bodies {

/// A component that strides, over the component class `Base` it otherwise is.
template <class Base>
class StriderOf : public Base {
public:
    engine::Ref<engine::GameObject> rightLeg, leftLeg;

    /// One walking frame of the cycle against the stride timer `counter`: when it has run
    /// down a stride starts and it is wound up again; otherwise it counts down. Not walking,
    /// the caller leaves it alone.
    void walk(float& counter) {
        if (counter <= 0) {
            counter = tuning::kStridePeriod;
            strideNow();
        } else {
            counter -= this->time().deltaTime;
        }
    }
    /// A stride now: the right leg forward, then the three swings.
    void strideNow() {
        kick(rightLeg, 1);
        this->startRoutine(rightLegBack());
        this->startRoutine(leftLegDelay());
    }

    /// 0.3 s, right leg back.
    engine::Routine rightLegBack() {
        co_await engine::waitSeconds(tuning::kLegSwingDelay);
        kick(rightLeg, -1);
    }
    /// 0.3 s, left leg forward; then starts leftLegBack.
    engine::Routine leftLegDelay() {
        co_await engine::waitSeconds(tuning::kLegSwingDelay);
        kick(leftLeg, 1);
        this->startRoutine(leftLegBack());
    }
    /// 0.3 s, left leg back.
    engine::Routine leftLegBack() {
        co_await engine::waitSeconds(tuning::kLegSwingDelay);
        kick(leftLeg, -1);
    }

protected:
    /// What the swings push along; null: no push (the guide is gone).
    virtual engine::GameObject* strideFacing() = 0;

private:
    void kick(engine::Ref<engine::GameObject>& leg, float direction) {
        engine::GameObject* facing = strideFacing();
        if (!facing) return;  // a stride under way when the body fell out
        leg->requireComponent<engine::Rigidbody>().addForce(facing->transform().forward() * (tuning::kLegKick * direction),
                                                                    engine::ForceMode::Impulse);
    }
};

using Strider = StriderOf<engine::Component>;

}  // namespace bodies
