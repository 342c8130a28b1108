// The walk cycle and the turn to face on their own: the controller's rig with the guide's
// Animator, no ragdoll, no gravity, so a stride's timing and a turn's speed show exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "bodies/tuning.h"
#include "enemies/enemies.h"
#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "enemy_controller_rig.h"
#include "bodies/player_fix_coords.h"

using namespace engine;

namespace {

constexpr double kDt = 1.0 / 50.0;

/// The gait's own parts on the controller's rig: the guide's Animator, the hips with their pin
/// and the fighter to face.
class EnemyGaitRig : public testing_support::EnemyControllerRig {
protected:
    void SetUp() override {
        EnemyControllerRig::SetUp();
        std::optional<BuildScope> build(std::in_place, e);
        anim = &guide->addComponent<Animator>();
        hips = &spawn("Hips");
        pin = &hips->addComponent<bodies::PlayerFixCoords>();
        pin->hips = hips;
        ctl->Hips = hips;
        fighter = &spawn("Fighter");
        gait = &guide->addComponent<enemies::EnemyGait>();
        gait->controller = ctl;
        gait->face = fighter;
    }
    float yaw() { return std::remainder(guide->transform().eulerAngles().y, 360.0f); }

    /// Frames (from 0) at which the right leg was swung forward, over `seconds`.
    std::vector<int> rightLegForward(double seconds) {
        std::vector<int> at;
        float was = along(right);
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) {
            step(1, kDt);
            float now = along(right);
            if (now - was > 3.9f) at.push_back(i);
            was = now;
        }
        return at;
    }

    GameObject *hips = nullptr, *fighter = nullptr;
    Animator* anim = nullptr;
    bodies::PlayerFixCoords* pin = nullptr;
    enemies::EnemyGait* gait = nullptr;
};

TEST_F(EnemyGaitRig, WalkingItStridesOncePerPeriodRightLegAtOnceLeftLegAThirdOfASecondLater) {
    anim->setForward(1);
    fighter->transform().setPosition({0, 0, 1});  // in reach: walking, it does not turn
    auto strides = rightLegForward(6.0);
    ASSERT_GE(strides.size(), 2u);
    EXPECT_EQ(strides.front(), 0) << "the first stride starts with the first step";
    // The counter starts again at the full period on the frame after it ran out (what was left
    // of that frame is dropped): up to two frames late, never early.
    const double period = bodies::tuning::kStridePeriod;
    for (std::size_t i = 1; i < strides.size(); ++i) {
        double gap = (strides[i] - strides[i - 1]) * kDt;
        EXPECT_GE(gap, period - 1e-6) << "between strides " << i - 1 << " and " << i;
        EXPECT_LE(gap, period + 2 * kDt + 1e-6) << "between strides " << i - 1 << " and " << i;
    }
    EXPECT_GE(strides.size(), 9u) << "six seconds of walking";
    EXPECT_NEAR(yaw(), 90, 1e-3f) << "a walking enemy faces where its guide goes";
}

TEST_F(EnemyGaitRig, TheRightLegLeadsTheLeftByAThirdOfASecond) {
    anim->setForward(1);
    step(1, kDt);
    EXPECT_NEAR(along(right), 4, 1e-3f);
    EXPECT_NEAR(along(left), 0, 1e-6f) << "the left leg waits";
    step(15, kDt);  // 0.32 s
    EXPECT_NEAR(along(left), 4, 1e-3f);
    EXPECT_NEAR(along(right), 0, 1e-3f) << "and the right comes back as the left goes";
}

// When no stride comes: standing, or knocked down (the controller off), or no controller left.
struct NoStride {
    const char* name;
    float forward;
    bool controllerOn;
};
class EnemyGaitStill : public EnemyGaitRig, public ::testing::WithParamInterface<NoStride> {};

TEST_P(EnemyGaitStill, NoLegSwings) {
    anim->setForward(GetParam().forward);
    ctl->setEnabled(GetParam().controllerOn);
    step(60, kDt);
    EXPECT_NEAR(along(right), 0, 1e-6f);
    EXPECT_NEAR(along(left), 0, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnemyGaitStill,
                         ::testing::Values(NoStride{"Standing", 0, true}, NoStride{"BarelyMoving", 0.1f, true},
                                           NoStride{"KnockedDown", 1, false}),
                         [](const auto& i) { return std::string(i.param.name); });

// Standing still, it turns to face the fighter at its turn speed, only when near and standing.
struct Turn {
    const char* name;
    Vec3 fighterAt;
    bool standing;
    float yawAfterTenth, yawAfterHalf;  ///< degrees; it starts at 90 (facing +X)
};
class EnemyGaitTurn : public EnemyGaitRig, public ::testing::WithParamInterface<Turn> {};

TEST_P(EnemyGaitTurn, FacesTheFighter) {
    const Turn& c = GetParam();
    fighter->transform().setPosition(c.fighterAt);
    pin->setEnabled(c.standing);
    step(5, kDt);
    EXPECT_NEAR(yaw(), c.yawAfterTenth, 0.5f) << "after 0.1 s";
    step(20, kDt);
    EXPECT_NEAR(yaw(), c.yawAfterHalf, 0.5f) << "after 0.5 s";
}

INSTANTIATE_TEST_SUITE_P(Cases, EnemyGaitTurn,
                         ::testing::Values(Turn{"NearOnItsLeft", {0, 0, 1.5f}, true, 90 - 36, 0},
                                           Turn{"NearBehindOnItsRight", {1.2f, 0, -1.2f}, true, 90 + 36, 135},
                                           Turn{"OutOfReach", {0, 0, 2.5f}, true, 90, 90},
                                           Turn{"FallenLiesWhereItFell", {0, 0, 1.5f}, false, 90, 90}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
