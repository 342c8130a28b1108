/*
 * Drives an enemy's hit volume by calling its trigger callback directly with a fist, grab or
 * fall-zone collider, then steps frames of 0.02 s to see it go down, rise and score. The tests
 * build an EnemyRig with a chosen number of hit points in the fixture's engine and run one step
 * before the first trigger. Timed effects are checked just before and just after they are due.
 * EnemyFall::PlayerDamage is static, so its value is not tied to one rig.
 */
#include <gtest/gtest.h>

#include "bodies/player_fix_coords.h"
#include "support/framework_reset.h"
#include "enemies/enemy_rig.h"

using namespace engine;
using enemies::EnemyFall;
using testing_support::EnemyRig;

namespace {

class EnemyFallTest : public ::testing::Test, public testing_support::SceneFixture {
protected:
    void SetUp() override {
        testing_support::resetFrameworkStatics();
    }
    // Gathers the text of the TextMesh objects found in the scene, so an empty result means no
    // damage number is showing. A TextMesh added to the rig for another purpose would break the
    // callers' exact comparisons.
    std::vector<std::string> numbers() {
        std::vector<std::string> out;
        for (auto* t : e.findObjectsOfType<TextMesh>()) out.push_back(t->text);
        return out;
    }
};

TEST_F(EnemyFallTest, HitsCostHitPointsKnockDownRiseAndTheLastOneScores) {
    EnemyRig rig(e, 3);
    step();
    for (int hit = 1; hit <= 3; ++hit) {
        SCOPED_TRACE(hit);
        rig.fall->onTriggerEnter(rig.fist());
        EXPECT_EQ(rig.fall->Hp, 3 - hit);
        EXPECT_FALSE(rig.standing());
        EXPECT_FALSE(rig.colforStop->activeSelf());
        EXPECT_EQ(rig.hips->requireComponent<Rigidbody>().constraints(), FreezeNone);
        step(149);  // 2.98 s
        EXPECT_FALSE(rig.standing());
        // 151 frames make 3.02 s, so this check and the one before it bracket the rise at 3 s.
        step(2);
        if (hit < 3) {
            EXPECT_TRUE(rig.standing()) << "rises 3 s later";
            EXPECT_TRUE(rig.colforStop->activeSelf());
            EXPECT_EQ(rig.hips->requireComponent<Rigidbody>().constraints(), FreezePosition);
            EXPECT_EQ(rig.head->requireComponent<Rigidbody>().constraints(), FreezeRotation);
            EXPECT_EQ(rig.menu->Score, 0);
        }
    }
    // The third hit took the hit points from 1 to 0, and the same 3.02 s have passed without a
    // rise.
    EXPECT_FALSE(rig.standing()) << "out for good";
    EXPECT_FALSE(rig.fist1->activeSelf());
    EXPECT_FALSE(rig.fist2->activeSelf());
    EXPECT_EQ(rig.menu->Score, 1);
}

TEST_F(EnemyFallTest, DamageNumberShowsTheDamageAndDoubledDamageIsResetByTheFirstEnemy) {
    // Set before the rig's first step, because it is in that step that the enemy logs the leftover
    // value and puts it back to 1.
    EnemyFall::PlayerDamage = 4;
    MemoryLogSink logs(e.log());
    EnemyRig rig(e, 1);
    step();
    EXPECT_EQ(logs.count("玩家目前的攻击力为 4 ，攻击力需要恢复为1。"), 1);
    EXPECT_EQ(EnemyFall::PlayerDamage, 1);
    // Doubled only after that step, or it would be reset too. One hit then takes 1 - 2 = -1: the
    // hit points are not clamped at zero, and the enemy still scores one point.
    EnemyFall::PlayerDamage = 2;
    rig.fall->onTriggerEnter(rig.fist());
    EXPECT_EQ(rig.fall->Hp, -1);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"2"}));
    EXPECT_EQ(rig.menu->Score, 1);
}

TEST_F(EnemyFallTest, GrabsHoldAndThrowLaunchesTagsAndRisesWhateverTheHitPoints) {
    EnemyRig rig(e, 0);
    step();
    Collider& grab = e.createObject("RightGrab").addComponent<BoxCollider>();
    grab.gameObject().setTag("Grabs");
    rig.fall->onTriggerEnter(grab);
    EXPECT_FALSE(rig.enemy->activeSelf());
    EXPECT_TRUE(rig.grabbed->activeSelf());
    EXPECT_EQ(rig.fall->Hp, 0) << "a grab costs nothing";

    // The grab switched the enemy off, so the test activates it again itself before calling Throw.
    rig.enemy->setActive(true);
    rig.fall->Throw();
    EXPECT_FALSE(rig.grabbed->activeSelf());
    EXPECT_TRUE(rig.col->requireComponent<SphereCollider>().enabled()) << "the sphere collider stays on in flight";
    EXPECT_TRUE(rig.controllerObj->requireComponent<enemies::EnemyController>().enabled());
    for (auto* p : rig.parts) EXPECT_EQ(p->tag(), "PlayerFists");
    // Compared before any step, while the hips are still exactly at the thrower's position; a
    // frame of flight would move them.
    EXPECT_EQ(rig.hips->transform().position(), rig.thrower->transform().position());
    EXPECT_TRUE(numbers().empty()) << "a throw shows no number";
    step(151);
    EXPECT_TRUE(rig.standing()) << "a thrown enemy rises even with no hit points left";
    for (auto* p : rig.parts) EXPECT_EQ(p->tag(), "Untagged");
}

TEST_F(EnemyFallTest, APunchSparksAboveTheHitVolumeForTwoSeconds) {
    EnemyRig rig(e, 3);
    auto spark = std::make_shared<engine::Template>();
    spark->name = "HitSpark";
    spark->build = [](engine::Engine& en) -> engine::GameObject& { return en.createObject("HitSpark"); };
    // The effect is built from this template, and the copy is found in the scene under the
    // template's name with "(Clone)" added.
    rig.fall->hitEffect = spark;
    step();
    rig.fall->onTriggerEnter(rig.fist());
    engine::GameObject* fx = e.find("HitSpark(Clone)");
    ASSERT_NE(fx, nullptr);
    EXPECT_LT(engine::distance(fx->transform().position(), rig.fall->transform().position() + engine::Vec3{0, 1.4f, 0}), 1e-5f);
    step(99);
    EXPECT_NE(e.find("HitSpark(Clone)"), nullptr);
    // 99 frames are 1.98 s and 101 are 2.02 s, on either side of the 2 s lifetime.
    step(2);
    EXPECT_EQ(e.find("HitSpark(Clone)"), nullptr) << "gone 2 s after the hit";
}

TEST_F(EnemyFallTest, AFallenEnemyWhoseGuideIsGoneNeverRisesAndFallsScoreOnce) {
    EnemyRig rig(e, 3);
    step();
    MemoryLogSink logs(e.log());
    // The fall zone touching the hit volume only logs and costs no hit points; the point comes
    // from the hips' PlayerFixCoords below.
    rig.fall->onTriggerEnter(rig.fallZone());
    EXPECT_EQ(logs.count("111111111111111111111111111111111"), 1);
    EXPECT_EQ(rig.fall->Hp, 3);
    // Leaves 2 of 3 hit points, so running out of them cannot be why the enemy stays down after
    // 200 frames, or 4 s.
    rig.fall->onTriggerEnter(rig.fist());
    auto& pin = rig.hips->requireComponent<bodies::PlayerFixCoords>();
    pin.onTriggerEnter(rig.fallZone());
    pin.onTriggerEnter(rig.fallZone());
    EXPECT_EQ(rig.menu->Score, 1) << "one point per body";
    EXPECT_EQ(logs.count("玩家碰到了死亡空气墙"), 1);
    step(200);
    EXPECT_FALSE(rig.standing()) << "no guide, no rising";
}

TEST_F(EnemyFallTest, ARaisedEnemyStandsWhereItsHipsLay) {
    EnemyRig rig(e, 3);
    step();
    rig.fall->onTriggerEnter(rig.fist());
    step(151);  // the knock-back carried the hips away meanwhile
    Vec3 g = rig.guide->transform().position();
    Vec3 h = rig.hips->transform().position();
    EXPECT_GT(distance(g, Vec3{0, 0, 3}), 3.0f) << "not where it was knocked down";
    // Only x and z are compared; the height of the guide may differ from that of the hips.
    EXPECT_NEAR(g.x, h.x, 0.2);
    EXPECT_NEAR(g.z, h.z, 0.2);
}

}  // namespace
