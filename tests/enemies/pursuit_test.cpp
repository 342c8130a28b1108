/*
 * Checks how an enemy chases by moving a waypoint object between parents: under the fighter it
 * travels with the fighter, and under the Waypoints holder it is kept at the enemy. Trigger
 * handlers are called directly, and a stay in range also starts the timed right and left jabs. The
 * last test covers props, which a hand carries and which act as fists for a while after a throw.
 */
#include <optional>
#include <gtest/gtest.h>

#include "enemies/enemies.h"
#include "engine/physics/physics.h"
#include "support/scene_fixture.h"

using namespace engine;
using enemies::PathFinder;
using enemies::Pathfinder1;
using enemies::PickedItem;

namespace {

class PursuitTest : public ::testing::Test, public testing_support::SceneFixture {
protected:
    void SetUp() override {
        e.service<Physics>().setGravity({0, 0, 0});
        std::optional<engine::BuildScope> build(std::in_place, e);
        player = &spawn("ColPlayer");
        player->addComponent<CapsuleCollider>();
        player->transform().setPosition({0, 0, 2});
        stranger = &spawn("Stranger");
        stranger->addComponent<CapsuleCollider>();
        waypoints = &spawn("Waypoints");
        waypoint = &spawn("Waypoint", waypoints);
        range = &spawn("colforStop");
        // Away from the origin, so a waypoint held at the enemy can be told from one that was
        // never moved.
        range->transform().setPosition({5, 0, 5});
        auto hand = [&](const char* n) {
            auto& h = spawn(n);
            h.transform().setPosition({50, 0, 0});
            h.addComponent<Rigidbody>().setMass(1);
            return &h;
        };
        // Hitboxes start disabled; a jab shows as the enabled flag that on() reads.
        auto box = [&](const char* n) {
            auto& b = spawn(n);
            b.transform().setPosition({0, 50, 0});
            auto& c = b.addComponent<BoxCollider>();
            c.setTrigger(true);
            c.setEnabled(false);
            return &b;
        };
        pf = &range->addComponent<Pathfinder1>();
        pf->Waypoint = waypoint;
        pf->Player = player;
        pf->Waypoints = waypoints;
        pf->rightHand = hand("RightHand");
        pf->leftHand = hand("LeftHand");
        pf->rightDirection = &spawn("RightDir");
        pf->leftDirection = &spawn("LeftDir");
        pf->rightHitbox = box("RightFist");
        pf->leftHitbox = box("LeftFist");
        pf->hitIndex = 1.0f;
        build.reset();
        step();
    }
    bool on(const Ref<GameObject>& g) { return g->requireComponent<BoxCollider>().enabled(); }
    Collider& playerCol() { return player->requireComponent<CapsuleCollider>(); }

    GameObject *player, *stranger, *waypoints, *waypoint, *range;
    Pathfinder1* pf;
};

TEST_F(PursuitTest, InRangeTheEnemyStopsAndJabsRightThenLeft) {
    // Stays are called by hand here, as the physics step would inside a fixed step.
    const_cast<Time&>(e.time()).inFixedTimeStep = true;
    pf->onTriggerStay(playerCol());
    EXPECT_EQ(waypoint->transform().parent(), &waypoints->transform());
    EXPECT_TRUE(on(pf->rightHitbox)) << "hitCounter 0 punches at once";
    EXPECT_FALSE(on(pf->leftHitbox));
    EXPECT_FLOAT_EQ(pf->hitCounter, 1.0f);
    step();
    EXPECT_EQ(waypoint->transform().position(), range->transform().position()) << "the target is held at the enemy";
    // 1 + 12 steps make 0.26 s, when the right jab has given way to the left; 13 more make 0.52 s,
    // when the left has ended too.
    step(12);  // 0.26 s
    EXPECT_FALSE(on(pf->rightHitbox));
    EXPECT_TRUE(on(pf->leftHitbox));
    step(13);
    EXPECT_FALSE(on(pf->leftHitbox));
    // The counter only runs down while the fighter stays in range, one physics step at a time.
    int stays = 0;
    // No engine step runs in this loop, so the stay calls alone move the counter. The cap of 100
    // ends the loop if no punch comes.
    while (!on(pf->rightHitbox) && stays < 100) {
        pf->onTriggerStay(playerCol());
        ++stays;
    }
    // 1 s of 0.02 s steps counts down, then the next step punches (float rounding may add one).
    EXPECT_GE(stays, 51);
    EXPECT_LE(stays, 52);
}

TEST_F(PursuitTest, LeavingMakesTheTargetFollowTheFighterAndStrangersAreIgnored) {
    // The stranger has the same kind of collider as the fighter, so the handler must go by the
    // object, not by the collider type.
    pf->onTriggerStay(stranger->requireComponent<CapsuleCollider>());
    EXPECT_FALSE(on(pf->rightHitbox));
    pf->onTriggerExit(playerCol());
    EXPECT_EQ(waypoint->transform().parent(), &player->transform());
    // No step is needed: the waypoint is now a child at zero offset and moves with its parent at
    // once.
    player->transform().setPosition({7, 0, 7});
    EXPECT_EQ(waypoint->transform().position(), (Vec3{7, 0, 7}));

    // PathFinder works the other way round from Pathfinder1: leaving parks the waypoint at the
    // enemy and entering sends it after the fighter.
    auto& plain = range->addComponent<PathFinder>();
    plain.Waypoint = waypoint;
    plain.Player = player;
    plain.Waypoints = waypoints;
    plain.onTriggerExit(playerCol());
    EXPECT_EQ(waypoint->transform().parent(), &waypoints->transform());
    step();
    EXPECT_EQ(waypoint->transform().position(), range->transform().position());
    plain.onTriggerEnter(playerCol());
    EXPECT_EQ(waypoint->transform().parent(), &player->transform());
}

TEST_F(PursuitTest, PropsAreGrabbedCarriedAndThrownAsFists) {
    std::optional<engine::BuildScope> build2(std::in_place, e);
    auto& prop = spawn("Crate");
    prop.setTag("Prop");
    prop.transform().setPosition({0, 0, -5});
    auto& rb = prop.addComponent<Rigidbody>();
    rb.setMass(1);
    auto& mesh = prop.addComponent<MeshCollider>();
    auto& item = prop.addComponent<PickedItem>();
    auto& hand = spawn("RightHandBody");
    auto& thrown = spawn("Thrown");
    // Both hand fields point at one object, so the test does not tell which hand takes the prop.
    item.rightHand = &hand;
    item.leftHand = &hand;
    item.Grabbed = &thrown;
    item.Player = player;
    auto named = [&](const char* n) -> Collider& { return spawn(n).addComponent<BoxCollider>(); };
    Collider& grab = named("RightGrab");
    Collider& other = named("Enemy");
    other.gameObject().setTag("Grabs");
    Collider& toss = named("LeftThrow");
    build2.reset();

    item.onTriggerEnter(other);
    EXPECT_FALSE(rb.isKinematic()) << "other names have no effect, whatever their tag";
    // While held, the prop is kinematic so that forces do not pull it from the hand, and a trigger
    // so that it does not push bodies. The throw undoes both.
    item.onTriggerEnter(grab);
    EXPECT_TRUE(rb.isKinematic());
    EXPECT_TRUE(mesh.isTrigger());
    EXPECT_EQ(prop.transform().parent(), &hand.transform());

    item.onTriggerEnter(toss);
    EXPECT_FALSE(rb.isKinematic());
    EXPECT_FALSE(mesh.isTrigger());
    EXPECT_EQ(prop.transform().parent(), &thrown.transform());
    EXPECT_EQ(prop.tag(), "PlayerFists");
    step(100);  // 2 s
    // The first throw is due to restore the tag at 4 s. 100 + 101 steps reach 4.02 s, while a
    // delay restarted by this second throw would run until 6 s and still show PlayerFists.
    item.onTriggerEnter(toss);  // a second throw within 4 s
    step(101);
    EXPECT_EQ(prop.tag(), "Untagged") << "the first throw's switch-back is not cancelled";
}

}  // namespace
