// Strider: the walk cycle the fighter and every enemy stride with. A stride kicks the right
// leg forward at once; 0.3 s later the right leg back and the left forward; 0.6 s after the
// start the left leg back. Each swing is an impulse along the body's facing at the push.
#pragma once
#include "engine/core/engine.h"

namespace bodies {

class Strider : public engine::Component {
public:
    engine::Ref<engine::GameObject> rightLeg, leftLeg;

    /// One walking frame of the cycle against the stride timer `counter`: when it has run
    /// down a stride starts and it is wound up again; otherwise it counts down. Not walking,
    /// the caller leaves it alone.
    void walk(float& counter);
    /// A stride now: the right leg forward, then the three swings.
    void strideNow();

    /// 0.3 s, right leg back.
    engine::Routine rightLegBack();
    /// 0.3 s, left leg forward; then starts leftLegBack.
    engine::Routine leftLegDelay();
    /// 0.3 s, left leg back.
    engine::Routine leftLegBack();

protected:
    /// What the swings push along; null: no push (the guide is gone).
    virtual engine::GameObject* strideFacing() = 0;

private:
    void kick(engine::Ref<engine::GameObject>& leg, float direction);
};

/// A leg of the striding component `C`, as reflection takes it: a member of `C` itself.
template <class C>
constexpr engine::Ref<engine::GameObject> C::*legOf(engine::Ref<engine::GameObject> Strider::*leg) {
    return static_cast<engine::Ref<engine::GameObject> C::*>(leg);
}

}  // namespace bodies
