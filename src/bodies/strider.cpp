/*
 * Turns a countdown into leg impulses: walk() starts a stride when the timer runs out, and
 * routines deliver the later swings after their delays.
 */
#include "bodies/strider.h"

#include "bodies/tuning.h"
#include "engine/physics/physics.h"

namespace bodies {

namespace T = tuning;

void Strider::walk(float& counter) {
    if (counter <= 0) {
        // Set afresh rather than added to, so any overshoot below zero is dropped.
        counter = T::kStridePeriod;
        strideNow();
    } else {
        counter -= time().deltaTime;
    }
}

void Strider::strideNow() {
    kick(rightLeg, 1);
    startRoutine(rightLegBack());
    startRoutine(leftLegDelay());
}

void Strider::kick(engine::Ref<engine::GameObject>& leg, float direction) {
    // Asked again at each kick, so a body that turns mid-stride gets its later swings along the
    // new facing.
    engine::GameObject* facing = strideFacing();
    if (!facing) return;  // a stride under way when the body fell out
    leg->requireComponent<engine::Rigidbody>().addForce(facing->transform().forward() * (T::kLegKick * direction),
                                                       engine::ForceMode::Impulse);
}

engine::Routine Strider::rightLegBack() {
    co_await engine::waitSeconds(T::kLegSwingDelay);
    kick(rightLeg, -1);
}

engine::Routine Strider::leftLegDelay() {
    co_await engine::waitSeconds(T::kLegSwingDelay);
    kick(leftLeg, 1);
    // Started only after the second swing, which puts the last one at 0.3 + 0.3 = 0.6 s.
    startRoutine(leftLegBack());
}

engine::Routine Strider::leftLegBack() {
    co_await engine::waitSeconds(T::kLegSwingDelay);
    kick(leftLeg, -1);
}

}  // namespace bodies
