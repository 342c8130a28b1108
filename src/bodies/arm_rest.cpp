/*
 * Steers the four arm parts by capped velocity changes each physics step: damping toward the
 * chest's own motion, plus a spring to a rest place in the chest's frame. start() caches the
 * bodies, fist boxes and lift forces and records the rest places, so the arms must already hang as
 * wanted when it runs. fixedUpdate() works from those caches, and carries the fist timers and
 * stride phase from step to step.
 */
#include "bodies/arm_rest.h"

#include <algorithm>
#include <cmath>

#include "bodies/player_fix_coords.h"

namespace bodies {

using engine::GameObject;
using engine::Rigidbody;
using engine::Vec3;

void ArmRest::reflect(engine::TypeBuilder<ArmRest>& t) {
    t.field("chest", &ArmRest::chest);
    t.field("damping", &ArmRest::damping);
    t.field("punchDamping", &ArmRest::punchDamping);
    t.field("stiffness", &ArmRest::stiffness);
    t.field("punchTime", &ArmRest::punchTime);
    t.field("dampPunch", &ArmRest::dampPunch);
    t.field("swing", &ArmRest::swing);
}

void ArmRest::start() {
    pin = gameObject().getComponent<PlayerFixCoords>();
    if (auto* p = pin.get(); p && p->PlayerFix) walk = p->PlayerFix->getComponent<engine::Animator>();
    if (!chest) return;
    chestBody = chest->getComponent<engine::Rigidbody>();
    for (std::size_t i = 0; i < arms.size(); ++i) {
        if (!arms[i]) continue;
        rest[i] = chest->transform().inverseTransformPoint(arms[i]->transform().position());
        bodies[i] = arms[i]->getComponent<engine::Rigidbody>();
        // Odd indices are the forearms: arm 1 fills lift 0 (left), arm 3 fills lift 1 (right).
        if (i % 2 == 1) lifts[i / 2] = arms[i]->getComponent<engine::ConstantForce>();
    }
    for (std::size_t side = 0; side < fists.size(); ++side)
        if (fists[side]) fistBoxes[side] = fists[side]->getComponent<engine::BoxCollider>();
}

void ArmRest::fixedUpdate() {
    GameObject* c = chest.get();
    Rigidbody* chestRb = chestBody.get();
    if (!pin || !pin->enabled() || !c || !chestRb) return;
    const float dt = time().fixedDeltaTime;
    for (std::size_t side = 0; side < fistBoxes.size(); ++side) {
        auto* box = fistBoxes[side].get();
        // Falls back to zero on the first step the box is off, so the next punch gets its full
        // punchTime.
        punching[side] = box && box->enabled() ? punching[side] + dt : 0;
    }
    // Reaching for a grab, or holding up what was grabbed (the hands lifted by their force).
    bool reaching = false;
    for (auto& r : reaches) reaching = reaching || (r && r->activeSelf());
    for (auto& lift : lifts) reaching = reaching || (lift && lift->force.lengthSq() > 0);
    // The stride's clock runs while the guide walks; standing, the arms hang straight.
    const float walking = walk ? std::clamp(walk->forward(), 0.0f, 1.0f) : 0;
    // With a 0.6 s period, a 0.02 s step adds about 0.033. Standing resets the phase, so a new
    // walk starts where the sine is zero.
    stridePhase = walking > tuning::kWalking ? std::fmod(stridePhase + dt / stridePeriod, 1.0f) : 0;
    // The right leg goes first: the left arm comes forward with it.
    const float ahead = walking > tuning::kWalking ? swing * walking * engine::pmath::sin(stridePhase * 2 * engine::kPi) : 0;
    const Vec3 chestAt = c->transform().position(), chestV = chestRb->velocity(), chestW = chestRb->angularVelocity();
    const Vec3 chestForward = c->transform().forward();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        Rigidbody* rb = bodies[i].get();
        if (!rb) continue;
        Vec3 at = rb->transform().position();
        // The velocity this part would have if fixed rigidly to the chest, spin included; damping
        // against it doesn't hold the arms back when the body moves or turns.
        Vec3 carried = chestV + cross(chestW, at - chestAt);
        float out = punching[i / 2];
        bool flying = out > 0 && out <= punchTime;
        if (flying && !dampPunch) continue;
        // At damping 12 and a 0.02 s step, 0.24 of the difference goes. The cap at 1 stops a long
        // step from reversing the motion.
        Vec3 dv = (carried - rb->velocity()) * std::min(1.0f, (flying ? punchDamping : damping) * dt);
        if (!reaching && !flying) {
            // At full walk and phase 0.25 the left forearm aims 0.2 m forward, the left upper arm
            // 0.1 m, and the right arm mirrors them backward.
            float reach = (i < 2 ? ahead : -ahead) * (i % 2 == 1 ? 1.0f : 0.5f);
            dv = dv + (c->transform().transformPoint(rest[i]) + chestForward * reach - at) * (stiffness * dt);
        }
        // A muscle, not a teleport: a body just snapped back onto its guide is eased in.
        if (float n = dv.length(); n > maxChange) dv = dv * (maxChange / n);
        // VelocityChange ignores mass, so one tuning serves upper arms and forearms alike.
        rb->addForce(dv, engine::ForceMode::VelocityChange);
    }
}

}  // namespace bodies
