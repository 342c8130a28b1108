// The arm muscle on its own: a chest and four free arm parts, no joints, no gravity, so each
// pull, damping and release of ArmRest shows by itself instead of inside a whole fight.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "bodies/arm_rest.h"
#include "engine/physics/physics.h"
#include "bodies/player_fix_coords.h"
#include "support/scene_fixture.h"

namespace {

using engine::GameObject;
using engine::Rigidbody;
using engine::Vec3;

constexpr float kStep = engine::Time::fixedDeltaTime;

/// A standing torso: the hips carry the pin and the muscle; upper arms and forearms hang free
/// beside the chest, the fists' volumes off.
struct ArmRig {
    testing_support::SceneFixture f;
    engine::Engine& e = f.e;
    GameObject *hips, *chest, *reach;
    GameObject* arm[4];
    GameObject* fist[2];
    bodies::ArmRest* muscle;
    bodies::PlayerFixCoords* pin;

    ArmRig() {
        std::optional<engine::BuildScope> build(std::in_place, e);
        hips = &e.createObject("Hips");
        hips->transform().setPosition({0, 0.9f, 0});
        chest = &part("Chest", {0, 1.25f, 0}, {0.18f, 0.15f, 0.1f});
        const Vec3 at[4] = {{-0.3f, 1.2f, 0}, {-0.3f, 0.9f, 0}, {0.3f, 1.2f, 0}, {0.3f, 0.9f, 0}};
        for (int i = 0; i < 4; ++i) arm[i] = &part(i % 2 ? "Forearm" : "UpperArm", at[i], {0.04f, 0.1f, 0.04f});
        for (int s = 0; s < 2; ++s) {
            fist[s] = &e.createObject("Fist", arm[2 * s + 1]);
            auto& box = fist[s]->addComponent<engine::BoxCollider>();
            box.setTrigger(true);
            box.setEnabled(false);
        }
        reach = &e.createObject("GrabVolume");
        reach->setActive(false);
        pin = &hips->addComponent<bodies::PlayerFixCoords>();
        pin->hips = hips;
        muscle = &hips->addComponent<bodies::ArmRest>();
        muscle->chest = chest;
        for (int i = 0; i < 4; ++i) muscle->arms[static_cast<std::size_t>(i)] = arm[i];
        muscle->fists = {fist[0], fist[1]};
        muscle->reaches = {reach};
        build.reset();
        e.frame(kStep);  // start(): each arm's rest place is taken as it stands now
    }
    GameObject& part(const char* name, Vec3 at, Vec3 half) {
        auto& go = e.createObject(name);
        go.transform().setPosition(at);
        go.addComponent<engine::BoxCollider>().setSize(half * 2);
        auto& rb = go.addComponent<Rigidbody>();
        rb.setUseGravity(false);
        rb.setDrag(0);
        rb.setAngularDrag(0);
        return go;
    }
    Rigidbody& body(GameObject* go) { return *go->getComponent<Rigidbody>(); }
    /// Where a part sits in the chest's frame.
    Vec3 local(GameObject* go) { return chest->transform().inverseTransformPoint(go->transform().position()); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) e.frame(kStep);
    }
    /// Moves a part by `by` in the world, still, as a blow or a snap would leave it.
    void shove(GameObject* go, Vec3 by) {
        body(go).transform().setPosition(go->transform().position() + by);
        body(go).setVelocity({0, 0, 0});
    }
};


TEST(ArmRest, AStrayArmIsPulledBackToItsRestPlaceWhileTheBodyStandsAndLeftWhereItIsOnceFallen) {
    for (bool standing : {true, false}) {
        SCOPED_TRACE(standing ? "standing" : "fallen");
        ArmRig r;
        const Vec3 rest = r.local(r.arm[3]);
        r.pin->setEnabled(standing);
        r.shove(r.arm[3], {0, 0.15f, 0.3f});
        const Vec3 shoved = r.local(r.arm[3]);
        r.steps(50);
        if (standing) {
            EXPECT_LT(engine::distance(r.local(r.arm[3]), rest), 0.03f) << "hangs by the side again";
            EXPECT_LT(r.body(r.arm[3]).velocity().length(), 0.1f) << "and comes to rest there, no swinging on";
        } else {
            EXPECT_LT(engine::distance(r.local(r.arm[3]), shoved), 1e-4f) << "a fallen body is limp: the muscle lets go";
        }
    }
}

TEST(ArmRest, AFistFliesFreeForItsPunchTimeThenIsPulledBackAndTheNextPunchFliesAgain) {
    ArmRig r;
    r.muscle->dampPunch = false;
    auto& box = *r.fist[1]->getComponent<engine::BoxCollider>();
    const Vec3 rest = r.local(r.arm[3]);
    for (int punch = 0; punch < 2; ++punch) {
        SCOPED_TRACE(punch == 0 ? "first punch" : "second punch");
        box.setEnabled(true);
        r.body(r.arm[3]).setVelocity({0, 0, 3});
        // 0.22 s of flight: not slowed, not pulled.
        r.steps(static_cast<int>(r.muscle->punchTime / kStep) - 1);
        EXPECT_NEAR(r.body(r.arm[3]).velocity().z, 3.0f, 1e-3f) << "a flying fist flies at full reach";
        EXPECT_GT(r.local(r.arm[3]).z, rest.z + 0.5f);
        // Its moment over, the arm comes back even with the volume still on.
        r.steps(60);
        EXPECT_LT(engine::distance(r.local(r.arm[3]), rest), 0.05f) << "pulled back to hang by the side";
        box.setEnabled(false);
        r.steps(1);
    }
}

TEST(ArmRest, ArmsRideWithAChestThatMovesAndTurnsInsteadOfTrailingBehindIt) {
    ArmRig r;
    const Vec3 v{2, 0, 0}, w{0, 2, 0};
    // Everything already moving together, as in a stride or a turn.
    for (GameObject* go : {r.chest, r.arm[0], r.arm[1], r.arm[2], r.arm[3]}) {
        Vec3 off = go->transform().position() - r.chest->transform().position();
        r.body(go).setVelocity(v + cross(w, off));
    }
    const Vec3 rest = r.local(r.arm[1]);
    float worst = 0;
    for (int i = 0; i < 25; ++i) {
        r.body(r.chest).setVelocity(v);
        r.body(r.chest).setAngularVelocity(w);
        r.steps(1);
        worst = std::max(worst, engine::distance(r.local(r.arm[1]), rest));
    }
    EXPECT_LT(worst, 0.03f) << "an arm damped against the world, not the chest, trails by tens of centimetres";
}

TEST(ArmRest, AnArmFarFromItsPlaceIsEasedInAStepAtATimeNotSnapped) {
    ArmRig r;
    r.shove(r.arm[1], {0, 0, 3});
    r.steps(1);
    EXPECT_LE(r.body(r.arm[1]).velocity().length(), r.muscle->maxChange + 1e-3f);
    EXPECT_GT(r.body(r.arm[1]).velocity().length(), 0.5f * r.muscle->maxChange) << "but it is pulled";
}

TEST(ArmRest, HandsReachingForAGrabAreDampedButNotPulledBack) {
    ArmRig r;
    r.reach->setActive(true);
    r.shove(r.arm[1], {0, 0.2f, 0.4f});
    const Vec3 out = r.local(r.arm[1]);
    r.steps(25);
    EXPECT_LT(engine::distance(r.local(r.arm[1]), out), 0.01f) << "the hands stay out while reaching";
    r.reach->setActive(false);
    r.steps(50);
    EXPECT_LT(engine::distance(r.local(r.arm[1]), out), 0.5f);
    EXPECT_GT(engine::distance(r.local(r.arm[1]), out), 0.3f) << "and come back once the reach is over";
}

}  // namespace
