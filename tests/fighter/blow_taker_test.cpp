// A heavy's blow on the fighter: the push along the heavy's facing and the lift, given once on
// the next physics step; other blows push nothing.
#include <gtest/gtest.h>

#include <optional>

#include "enemies/enemies.h"
#include "engine/physics/physics.h"
#include "fighter/fighter.h"
#include "support/scene_fixture.h"

namespace {

using engine::Quat;
using engine::Vec3;

// A heavy's fist and the fighter's hips without the rest of either body. Tests call land() and
// then step(), because the handler only notes the blow and the push follows in the physics step.
struct BlowRig : testing_support::SceneFixture {
    engine::GameObject *heavy, *fist, *hit;
    engine::Rigidbody* hips;
    fighter::BlowTaker* taker;
    enemies::HeavyBlow* blow;

    BlowRig() {
        e.service<engine::Physics>().setGravity({0, 0, 0});
        // Held in an optional so that reset() can end the scope in mid-constructor, after the
        // wiring and before the first step.
        std::optional<engine::BuildScope> build(std::in_place, e);
        heavy = &spawn("HeavyGuide");
        fist = &spawn("Fist");
        fist->setTag("EnemyFists");
        fist->addComponent<engine::BoxCollider>().setTrigger(true);
        blow = &fist->addComponent<enemies::HeavyBlow>();
        blow->facing = heavy;
        auto& h = spawn("Hips");
        h.transform().setPosition({0, 0, 5});
        h.addComponent<engine::SphereCollider>();
        hips = &h.addComponent<engine::Rigidbody>();
        // At mass 5 an impulse p changes the speed by p / 5, which is where the divisions by 5 in
        // the tests come from.
        hips->setMass(5);
        hit = &spawn("ColPlayer");
        taker = &hit->addComponent<fighter::BlowTaker>();
        taker->hips = hips;
        build.reset();
        step();
    }
    void land() { taker->onTriggerEnter(*fist->getComponent<engine::Collider>()); }
};

TEST(BlowTaker, AHeavysFistThrowsTheHipsBackAlongItsFacingAndUpOnceOnTheNextStep) {
    BlowRig r;
    // Used as it is, the tilted forward would put only cos 30°, about 0.87, of the push on X and
    // the rest on Y, so both checks below would notice it.
    r.heavy->transform().setRotation(Quat::euler(-30, 90, 0));  // leaning in, facing +X
    r.land();
    EXPECT_NEAR(r.hips->velocity().length(), 0, 1e-6f) << "not before the physics step";
    r.step();
    const Vec3 v = r.hips->velocity();
    EXPECT_NEAR(v.x, r.blow->push / 5, 1e-3f) << "along the facing, flat: the lean adds nothing";
    EXPECT_NEAR(v.z, 0, 1e-3f);
    EXPECT_NEAR(v.y, r.blow->lift / 5, 1e-3f);
    EXPECT_GE(r.blow->landedAt, 0) << "the hit feedback hears it";
    r.step(3);
    EXPECT_NEAR(r.hips->velocity().x, r.blow->push / 5, 1e-3f) << "given once";
}

TEST(BlowTaker, TwoBlowsInOneStepAddUp) {
    BlowRig r;
    r.land();
    // No step lies between the two calls, so the second blow must add to the waiting one and not
    // replace it. The guide is unrotated here, hence the push along Z.
    r.land();
    r.step();
    EXPECT_NEAR(r.hips->velocity().z, 2 * r.blow->push / 5, 1e-3f);
}

TEST(BlowTaker, AnOrdinaryFistAFistWithoutATagOrAHeavyWithoutAFacingPushesNothing) {
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        BlowRig r;
        // The comma keeps both calls under the condition. The step lets the removal take effect
        // before the blow, and r.blow must not be read in this case afterwards.
        if (c == 0) r.e.destroy(*r.blow), r.step();  // an ordinary fist
        if (c == 1) r.fist->setTag("Untagged");
        if (c == 2) r.blow->facing = nullptr;
        r.land();
        r.step(2);
        EXPECT_NEAR(r.hips->velocity().length(), 0, 1e-6f);
    }
}

}  // namespace
