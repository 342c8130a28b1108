/*
 * Runs the fighter's PlayerController on a bare set of objects and checks punches, strides,
 * grabbing, throwing and the names its fields have in reflection. Actions start from a direct
 * call, a queued key or the animator's forward value. Their results are read from rigid body
 * speeds, enabled fist volumes and active objects after a counted number of 0.02 s frames. Enemy
 * slots are three parallel arrays: one index must name the same enemy in all of them, and slot n
 * sits at index n - 1.
 */
#include <algorithm>
#include <optional>
#include <gtest/gtest.h>

#include "enemies/enemy_rig.h"
#include "engine/anim/animator.h"
#include "fighter/fighter.h"

using namespace engine;
using fighter::PlayerController;

namespace {

class PlayerControllerTest : public ::testing::Test, public testing_support::SceneFixture {
protected:
    // Wires the controller completely inside the BuildScope and ends the scope before the first
    // step. Without gravity the limbs move only by the controller's own impulses.
    void SetUp() override {
        e.service<Physics>().setGravity({0, 0, 0});
        std::optional<engine::BuildScope> build(std::in_place, e);
        auto body = [&](const char* name, Vec3 at) {
            auto& go = spawn(name);
            go.transform().setPosition(at);
            auto& rb = go.addComponent<Rigidbody>();
            // At mass 1 an impulse equals the speed it gives, so a forcePower of 2 appears as 2
            // m/s in the punch test.
            rb.setMass(1);
            return &go;
        };
        player = &spawn("ColPlayer");
        guide = &spawn("Guide");
        animator = &guide->addComponent<Animator>();
        auto& pc = spawn("Fighter").addComponent<PlayerController>();
        ctl = &pc;
        pc.forcePower = 2;
        pc.Player = player;
        pc.fixCoords = guide;
        pc.rightHand = body("RightHand", {10, 0, 0});
        pc.leftHand = body("LeftHand", {-10, 0, 0});
        // Both hands carry a ConstantForce because picking up writes an upward force into it and
        // releasing clears it.
        pc.rightHand->addComponent<ConstantForce>();
        pc.leftHand->addComponent<ConstantForce>();
        pc.rightLeg = body("RightLeg", {0, 0, 10});
        pc.leftLeg = body("LeftLeg", {0, 0, -10});
        // The direction objects are left unrotated, so their forward is +Z and the tests read the
        // z speed of hands and legs.
        pc.rightDirection = &spawn("RightDirection");
        pc.leftDirection = &spawn("LeftDirection");
        auto hitbox = [&](const char* name, Vec3 at) {
            auto& go = spawn(name);
            go.transform().setPosition(at);
            auto& b = go.addComponent<BoxCollider>();
            b.setTrigger(true);
            // Fist volumes start disabled, and the grab and throw objects start inactive, so
            // finding one switched on later is the controller's doing.
            b.setEnabled(false);
            return &go;
        };
        pc.rightHitbox = hitbox("RightFist", {20, 0, 0});
        pc.leftHitbox = hitbox("LeftFist", {-20, 0, 0});
        auto trigger = [&](const char* name) {
            auto& go = spawn(name);
            go.setActive(false);
            return &go;
        };
        pc.leftGrab = trigger("LeftGrab");
        pc.rightGrab = trigger("RightGrab");
        pc.leftThrow = trigger("LeftThrow");
        pc.rightThrow = trigger("RightThrow");
        build.reset();
        step();
    }
    bool boxOn(const Ref<GameObject>& go) { return go->requireComponent<BoxCollider>().enabled(); }
    Vec3 vel(const Ref<GameObject>& go) { return go->requireComponent<Rigidbody>().velocity(); }

    GameObject *player = nullptr, *guide = nullptr;
    Animator* animator = nullptr;
    PlayerController* ctl = nullptr;
};

TEST_F(PlayerControllerTest, PunchesAlternateAndEachFistVolumeLastsHalfASecond) {
    ctl->Hit();
    EXPECT_TRUE(boxOn(ctl->rightHitbox)) << "the first punch is the right one";
    EXPECT_FALSE(boxOn(ctl->leftHitbox));
    step(10);  // 0.2 s
    ctl->Hit();
    EXPECT_TRUE(boxOn(ctl->leftHitbox));
    step();
    EXPECT_GT(vel(ctl->rightHand).z, 1.9f) << "impulse of forcePower along the direction's forward";
    EXPECT_GT(vel(ctl->leftHand).z, 1.9f);
    // Frames since the first punch are 10 + 1 + 14 = 25, or 0.5 s. The second punch is only 0.3 s
    // old, so its volume stays open for ten more frames: each fist has a timer of its own.
    step(14);  // 0.5 s after the first
    EXPECT_FALSE(boxOn(ctl->rightHitbox));
    EXPECT_TRUE(boxOn(ctl->leftHitbox));
    step(10);
    EXPECT_FALSE(boxOn(ctl->leftHitbox));

    // Key F punches too; time scale 0 holds an open fist volume open.
    e.input().queueKeyPress(Key::F);
    step();
    EXPECT_TRUE(boxOn(ctl->rightHitbox));
    e.setTimeScale(0);
    // 100 frames are 2 s of real time, four times the volume's life, so the timer must run on
    // scaled time.
    step(100);
    EXPECT_TRUE(boxOn(ctl->rightHitbox));
}

TEST_F(PlayerControllerTest, StridesStartAboveATenthForwardAndKickInRhythm) {
    // The comparison is strict: at exactly 0.1 nothing starts even after 60 frames, or 1.2 s,
    // while 0.11 starts a stride in the next frame.
    animator->setForward(0.1f);
    step(60);
    EXPECT_FLOAT_EQ(ctl->walkCounter, 0) << "0.1 never walks";
    animator->setForward(0.11f);
    step();
    EXPECT_FLOAT_EQ(ctl->walkCounter, 0.6f);
    step();
    EXPECT_GT(vel(ctl->rightLeg).z, 7.9f) << "right leg forward at once";
    // Halfway through the 0.6 s stride the right leg gets an opposite impulse that cancels its
    // speed of about 8 to 0, and the left leg gets its forward one.
    step(15);  // 0.3 s after the kick
    EXPECT_NEAR(vel(ctl->rightLeg).z, 0, 0.1) << "right leg back";
    EXPECT_GT(vel(ctl->leftLeg).z, 7.9f) << "left leg forward";
    float left = ctl->walkCounter;
    animator->setForward(0);
    // 30 frames are as long as a whole stride, so a counter that ran on while standing would show
    // it.
    step(30);
    EXPECT_FLOAT_EQ(ctl->walkCounter, left) << "standing still keeps the counter";
}

TEST_F(PlayerControllerTest, PickTogglesGrabAndReleaseAndOtherStatesOnlyLog) {
    MemoryLogSink logs(e.log());
    // The key reaches both actions in one frame: pickIndex goes from 0 to 1 and the throw finds
    // its slots empty, which must be harmless.
    e.input().queueKeyPress(Key::R);
    step();
    EXPECT_EQ(ctl->pickIndex, 1);
    EXPECT_TRUE(ctl->rightGrab->activeSelf());
    EXPECT_TRUE(ctl->leftGrab->activeSelf());
    EXPECT_EQ(ctl->rightHand->requireComponent<ConstantForce>().force, (Vec3{0, 100, 0}));
    EXPECT_EQ(logs.count("投掷敌人"), 1) << "R grabs and then throws (nothing held yet)";
    // 35 frames of 0.02 s are the 0.7 s for which the grab objects stay active.
    step(35);
    EXPECT_FALSE(ctl->rightGrab->activeSelf()) << "0.7 s later";
    ctl->Pick();
    EXPECT_EQ(ctl->pickIndex, 0);
    EXPECT_TRUE(ctl->rightThrow->activeSelf());
    EXPECT_EQ(ctl->leftHand->requireComponent<ConstantForce>().force, (Vec3{0, 0, 0}));
    // With an index that is neither 0 nor 1, Pick takes neither branch. The log is cleared first
    // because the whole list is compared, so one extra line would fail the test.
    ctl->pickIndex = 2;
    logs.clear();
    ctl->Pick();
    EXPECT_EQ(logs.lines(), (std::vector<std::string>{"拾取"}));
}

TEST_F(PlayerControllerTest, ThrowEnemyHurlsHeldSlotsInOrder) {
    testing_support::EnemyRig two(e), five(e);
    step();
    // Index 1 is slot 2 and index 4 is slot 5; the slots between stay empty and have to be
    // skipped.
    ctl->grabbedSlots[1] = two.grabbed;
    ctl->enemySlots[1] = two.enemy;
    ctl->colforhitSlots[1] = &two.fall->gameObject();
    ctl->grabbedSlots[4] = five.grabbed;
    ctl->enemySlots[4] = five.enemy;
    ctl->colforhitSlots[4] = &five.fall->gameObject();
    // This is how a held enemy looks: its own object inactive and its grabbed one active. The
    // throw swaps the two back.
    two.enemy->setActive(false);
    two.grabbed->setActive(true);
    five.enemy->setActive(false);
    five.grabbed->setActive(true);
    // The probes write to the journal when their enemy is enabled. Slot 5's probe is made first,
    // so the order of creation cannot produce the expected result by chance.
    probe("Spy5", "five", five.enemy);
    probe("Spy2", "two", two.enemy);
    journal.clear();
    ctl->throwEnemy();
    auto woke = journal.of("two:onEnable"), woke5 = journal.of("five:onEnable");
    ASSERT_EQ(woke.size() + woke5.size(), 2u);
    EXPECT_LT(std::find(journal.entries.begin(), journal.entries.end(), woke[0]),
              std::find(journal.entries.begin(), journal.entries.end(), woke5[0]))
        << "slot 2 is thrown before slot 5";
    EXPECT_TRUE(two.enemy->activeSelf());
    EXPECT_TRUE(five.enemy->activeSelf());
    EXPECT_FALSE(two.grabbed->activeSelf());
    EXPECT_EQ(two.parts[0]->tag(), "PlayerFists");
    EXPECT_EQ(five.parts[10]->tag(), "PlayerFists");
}

TEST_F(PlayerControllerTest, SlotsAndLegsAreReflectedUnderTheirOwnNames) {
    const TypeInfo& info = TypeInfo::of<PlayerController>();
    std::vector<std::string> names;
    for (const auto& f : info.fields) names.push_back(f.name);
    // Takes the row by value and edits its copy: "enemy#Colforhit" with 3 gives "enemy3Colforhit".
    // The row must contain a '#', since replace() throws when find() has no position to give.
    auto numbered = [](std::string row, int n) { return row.replace(row.find('#'), 1, std::to_string(n)); };
    // Each row of six stands in order, as when the fields were declared one by one.
    for (const char* row : {"Grabbed#", "Enemy#", "enemy#Colforhit"}) {
        auto it = std::find(names.begin(), names.end(), numbered(row, 1));
        ASSERT_NE(it, names.end()) << row;
        // The iterator moves on together with n, so the names must follow one another without a
        // gap, not merely all exist.
        for (int n = 1; n <= PlayerController::kSlots; ++n, ++it) {
            ASSERT_NE(it, names.end());
            EXPECT_EQ(*it, numbered(row, n));
        }
    }
    EXPECT_EQ(info.field("Grabbed7"), nullptr);
    // A slot set by its name lands in its row; a leg set by name is the stride's leg.
    auto& three = spawn("Three");
    // The object is looked up by its name in the scene, so it has to be spawned before the field
    // is set. Enemy3 lands at index 2, as enemy6Colforhit below reads index 5.
    ASSERT_EQ(info.field("Enemy3")->set(ctl, Value("Three"), e), "");
    EXPECT_EQ(ctl->enemySlots[2].get(), &three);
    ctl->colforhitSlots[5] = &three;
    EXPECT_EQ(info.field("enemy6Colforhit")->get(ctl), Value("Three"));
    ASSERT_EQ(info.field("rightLeg")->set(ctl, Value("Three"), e), "");
    EXPECT_EQ(ctl->rightLeg.get(), &three);
}

}  // namespace
