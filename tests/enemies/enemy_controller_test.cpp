// An enemy's head turn and leg swings, and the held model that rides on the fighter.
#include <gtest/gtest.h>

#include <cmath>

#include "enemy_controller_rig.h"

using namespace engine;

namespace {

using EnemyGaitTest = testing_support::EnemyControllerRig;
using testing_support::angle;

// The first check needs no step here, because the rig's SetUp already ran a frame with the guide
// at yaw 90. Three frames pass after the switch-off, so a head still at -45 shows the copying has
// stopped.
TEST_F(EnemyGaitTest, TheHeadTakesTheGuidesRotationEveryFrameWhileEnabled) {
    EXPECT_LT(angle(head->transform().rotation(), Quat::euler(0, 90, 0)), 0.01f);
    guide->transform().setRotation(Quat::euler(0, -45, 0));
    step();
    EXPECT_LT(angle(head->transform().rotation(), Quat::euler(0, -45, 0)), 0.01f);
    ctl->setEnabled(false);
    guide->transform().setRotation(Quat::euler(0, 180, 0));
    step(3);
    EXPECT_LT(angle(head->transform().rotation(), Quat::euler(0, -45, 0)), 0.01f) << "down: the head is left alone";
}

// Each impulse is 8 N·s along the controller's forward (+X here) or against it, on 2 kg.
struct LegCase {
    const char* routine;
    bool leftLeg;
    // Running totals along +X, sampled on both sides of 0.3 s and 0.6 s: {0, 4, 4, 0} is a forward
    // swing of 8 / 2 = 4 m/s cancelled by an equal one back, {0, -4, -4, -4} a single backward
    // swing.
    float speedAt[4];  // at 0.28, 0.32, 0.58 and 0.62 s
};

// The rig already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LegRoutineTest : public testing_support::EnemyControllerRig, public ::testing::WithParamInterface<LegCase> {};

TEST_P(LegRoutineTest, SwingsAfterAThirdOfASecondWithAnImpulseOfEight) {
    const LegCase& c = GetParam();
    std::string name = c.routine;
    // A name other than the first two runs leftLegBack, so a further routine needs a branch of its
    // own here.
    ctl->startRoutine(name == "leftLegDelay" ? ctl->leftLegDelay() : name == "rightLegBack" ? ctl->rightLegBack() : ctl->leftLegBack());
    GameObject* leg = c.leftLeg ? left : right;
    const double at[] = {0.28, 0.32, 0.58, 0.62};
    // Samples fall on frames 14, 16, 29 and 31. The times must ascend and be multiples of 0.02,
    // since k moves on only at a match and the loop ends only after the fourth.
    for (int frame = 1, k = 0; k < 4; ++frame) {
        step(1, 0.02);
        if (std::abs(frame * 0.02 - at[k]) < 1e-6) {
            EXPECT_NEAR(along(leg), c.speedAt[k], 1e-3f) << "at " << at[k] << " s";
            ++k;
        }
    }
    EXPECT_NEAR(along(c.leftLeg ? right : left), 0, 1e-6f) << "the other leg is left alone";
}

INSTANTIATE_TEST_SUITE_P(Routines, LegRoutineTest,
                         ::testing::Values(LegCase{"leftLegDelay", true, {0, 4, 4, 0}}, LegCase{"rightLegBack", false, {0, -4, -4, -4}},
                                           LegCase{"leftLegBack", true, {0, -4, -4, -4}}),
                         [](const auto& i) { return std::string(i.param.routine); });

TEST_F(EnemyGaitTest, AStartedLegRoutineCompletesWhenTheControllerIsSwitchedOff) {
    ctl->startRoutine(ctl->leftLegDelay());
    step(5);
    ctl->setEnabled(false);  // knocked down mid-stride
    // 18 frames so far make 0.36 s, past the first swing; the next 15 reach 0.66 s, past the
    // second.
    step(13);
    EXPECT_NEAR(along(left), 4, 1e-3f) << "forward at 0.3 s";
    step(15);
    EXPECT_NEAR(along(left), 0, 1e-3f) << "and back at 0.6 s";
}

TEST_F(EnemyGaitTest, TheHeldModelTakesTheFightersPositionAndRotationEveryFrame) {
    std::optional<BuildScope> build(std::in_place, e);
    auto& player = spawn("Player");
    auto& held = spawn("Grabbed");
    // Starts well away from the fighter, so an offset kept from the start would show in the
    // position check.
    held.transform().setPosition({9, 9, 9});
    held.addComponent<enemies::EnemyGrab>().Player = &player;
    build.reset();
    const Vec3 at[] = {{1, 0.5f, -2}, {3, 0.5f, 4}, {-6, 1.2f, 0}};
    const float yaw[] = {0, 135, -90};
    for (int i = 0; i < 3; ++i) {
        player.transform().setPositionAndRotation(at[i], Quat::euler(0, yaw[i], 0));
        step();
        EXPECT_LT(distance(held.transform().position(), at[i]), 1e-5f) << "no offset of its own";
        EXPECT_LT(angle(held.transform().rotation(), Quat::euler(0, yaw[i], 0)), 1e-3f);
    }
    held.setActive(false);
    player.transform().setPosition({20, 0, 20});
    step();
    EXPECT_LT(distance(held.transform().position(), at[2]), 1e-5f) << "only while held";
}

}  // namespace
