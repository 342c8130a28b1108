/*
 * Steers a CharacterMover over floors, along walls and off edges, and checks where it goes,
 * whether it is grounded and what speed it reports. A test builds its geometry, calls makeGuide(),
 * sets a steering axis that holds until the next steer(), and lets fixed steps run. The expected
 * positions rest on a few measures: full steering walks 3 m/s, the guide stops 0.25 m from a
 * surface ahead, and its origin rests 0.5 m above the floor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/physics/mover.h"
#include "physics_fixture.h"

using namespace engine;
using physics_test::PhysicsScene;

namespace {

struct MoverScene : PhysicsScene {
    GameObject* guide = nullptr;
    CharacterMover* mover = nullptr;
    /// The speed the mover last said it made; shared, as the mover's last word comes as the
    /// engine goes, after this scene's own members.
    std::shared_ptr<float> said = std::make_shared<float>(-1);
    // Gives -1 until the mover first reports, so a check for 0 cannot pass without a report.
    float made() const { return *said; }

    void makeGuide(Vec3 at = {0, 0.5f, 0}) {
        guide = &object("FixCoords", at);
        mover = &guide->addComponent<CharacterMover>();
        mover->onSpeed = [said = said](CharacterMover&, float v) { *said = v; };
    }
    void steer(Vec2 axis) { e.input().setSteering(SteerSource::Automation, axis); }
    void seconds(float s) { steps(static_cast<int>(std::lround(s / Time::fixedDeltaTime))); }
    Vec3 pos() const { return guide->transform().position(); }
};

class MoverTest : public ::testing::Test, public MoverScene {};

struct SteerCase {
    const char* name;
    Vec2 axis;
    Vec3 direction;
    float yaw;
    float forward;
};

class MoverSteerTest : public ::testing::TestWithParam<SteerCase>, public MoverScene {};

TEST_P(MoverSteerTest, WalksTheSteeredWayFacingItAndSaysItsSpeed) {
    auto& s = *this;
    const auto& c = GetParam();
    s.floor();
    s.makeGuide();
    s.steps(5);
    s.steer(c.axis);
    s.seconds(1);
    Vec3 moved = s.pos() - Vec3{0, 0.5f, 0};
    // Speed scales with the steering: HalfLeft should cover 3 * 0.5 = 1.5 m to the left in the one
    // second and report 0.5.
    Vec3 want = c.direction * (3.0f * c.forward);
    EXPECT_NEAR(moved.x, want.x, 0.1f);
    EXPECT_NEAR(moved.z, want.z, 0.1f);
    EXPECT_NEAR(s.pos().y, 0.5f, 0.03f) << "stays on the floor";
    EXPECT_TRUE(s.mover->isGrounded());
    EXPECT_NEAR(s.made(), c.forward, 0.02f);
    if (c.forward > 0) {
        Vec3 f = s.guide->transform().forward();
        EXPECT_NEAR(f.x, c.direction.x, 0.02f);
        EXPECT_NEAR(f.z, c.direction.z, 0.02f);
    }
    s.steer({});
    s.steps(2);
    EXPECT_FLOAT_EQ(s.made(), 0) << "standing";
}

INSTANTIATE_TEST_SUITE_P(Axes, MoverSteerTest,
                         ::testing::Values(SteerCase{"Forward", {0, 1}, {0, 0, 1}, 0, 1},
                                           SteerCase{"Right", {1, 0}, {1, 0, 0}, 90, 1},
                                           SteerCase{"Back", {0, -1}, {0, 0, -1}, 180, 1},
                                           SteerCase{"HalfLeft", {-0.5f, 0}, {-1, 0, 0}, -90, 0.5f},
                                           SteerCase{"Standing", {0, 0}, {0, 0, 1}, 0, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MoverTest, StopsAtAWallAndSlidesAlongIt) {
    floor();
    box("Wall", {0, 1, 2.25f}, {20, 2, 0.5f}, 0);
    makeGuide();
    steer({0, 1});
    seconds(2);
    // The wall's near face is at 2.25 - 0.25 = 2, and the guide's own reach of 0.25 leaves it at
    // 1.75.
    EXPECT_NEAR(pos().z, 2.0f - 0.25f, 0.03f) << "touches the wall, not inside it";
    EXPECT_LT(made(), 0.05f) << "pressing into a wall is standing";
    steer({0.7071f, 0.7071f});
    float x0 = pos().x;
    seconds(1);
    EXPECT_NEAR(pos().z, 1.75f, 0.03f);
    // Only the part of the steering along the wall is left, 3 * 0.7071 or about 2.12 m in one
    // second.
    EXPECT_NEAR(pos().x - x0, 3 * 0.7071f, 0.15f) << "slides sideways along the wall";
}

TEST_F(MoverTest, WalksOffAnOpenEdgeAndFalls) {
    box("Platform", {0, -0.5f, 0}, {4, 1, 4}, 0);
    makeGuide();
    steer({1, 0});
    // At 3 m/s this brings it to x = 1.5, still on the platform, which ends at x = 2.
    seconds(0.5f);
    EXPECT_TRUE(mover->isGrounded());
    seconds(1.5f);
    EXPECT_FALSE(mover->isGrounded());
    EXPECT_LT(pos().y, -2.0f);
    EXPECT_GT(pos().x, 2.0f);
}

struct DropCase {
    const char* name;
    float height;
    float floorThickness;
};

class MoverDropTest : public ::testing::TestWithParam<DropCase>, public MoverScene {};

TEST_P(MoverDropTest, NeverFallsThroughTheFloor) {
    auto& s = *this;
    const auto& c = GetParam();
    // The top is at y = 0 whatever the thickness. Free fall from 50 m reaches about 31 m/s, some
    // 0.6 m in a step of 0.02 s and many times the 0.05 m floor, so testing end positions alone
    // would miss it.
    s.box("Floor", {0, -c.floorThickness / 2, 0}, {20, c.floorThickness, 20}, 0);
    s.makeGuide({0, c.height, 0});
    s.steer({0, 0.3f});
    s.seconds(4);
    EXPECT_NEAR(s.pos().y, 0.5f, 0.03f);
    EXPECT_TRUE(s.mover->isGrounded());
}

INSTANTIATE_TEST_SUITE_P(Drops, MoverDropTest,
                         ::testing::Values(DropCase{"Standing", 0.5f, 1}, DropCase{"FromTenMetres", 10, 1},
                                           DropCase{"FromFiftyOntoThinFloor", 50, 0.05f}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MoverTest, CodeMovesItAndItWalksOnFromThere) {
    floor();
    makeGuide();
    steer({0, 1});
    seconds(0.5f);
    guide->transform().setPosition({5, 0.5f, -5});  // standing up where the hips lay
    seconds(0.5f);
    EXPECT_NEAR(pos().x, 5, 0.01f);
    // Counted from the new place, -5 + 3 * 0.5 = -3.5; the 1.5 m walked before the move must leave
    // no trace.
    EXPECT_NEAR(pos().z, -5 + 1.5f, 0.1f);
}

TEST_F(MoverTest, PassesThroughTriggersAndDynamicBodiesButNotKinematicOnes) {
    floor();
    box("Zone", {0, 0.5f, 1}, {4, 1, 0.3f}, 0, true);
    auto& crate = box("Crate", {0, 0.5f, 2}, {1, 1, 0.3f}, 5);
    (void)crate;
    auto& door = box("Door", {0, 1, 4}, {4, 2, 0.3f}, 1);
    body(door).setKinematic(true);
    makeGuide();
    steer({0, 1});
    seconds(2);
    // The door's near face is at 3.85, so the guide stops at 3.6. Two free seconds would take it
    // to 6, while a stop at the zone or the crate would fall well short.
    EXPECT_NEAR(pos().z, 4 - 0.15f - 0.25f, 0.03f);
}

TEST_F(MoverTest, ItsOwnCollidersAreNotInItsWay) {
    floor();
    makeGuide();
    auto& col = object("ColPlayer", {0, 0.5f, 0.3f}, guide);
    // It overlaps the capsule's front and is carried along with the guide; counted as an obstacle,
    // it would hold the guide back.
    col.addComponent<BoxCollider>().setSize({0.5f, 0.8f, 0.5f});  // static, in front of its capsule
    steer({0, 1});
    seconds(1);
    EXPECT_NEAR(pos().z, 3, 0.1f);
}

TEST_F(MoverTest, DisabledMoverStandsStillWithSpeedZero) {
    floor();
    makeGuide();
    steer({0, 1});
    seconds(0.2f);
    mover->setEnabled(false);
    Vec3 at = pos();
    seconds(0.5f);
    EXPECT_EQ(pos(), at);
    EXPECT_FLOAT_EQ(made(), 0);
}

}  // namespace

namespace {
TEST_F(MoverTest, WithAccelerationItGathersSpeedAndSlowsToAStop) {
    floor();
    box("Wall", {0, 1, 6.25f}, {20, 2, 0.5f}, 0);
    makeGuide();
    mover->acceleration = 12;  // full 3 m/s in a quarter second
    steer({0, 1});
    seconds(0.1f);
    float early = pos().z;
    // Half of a * t squared gives 0.06 m after 0.1 s, against 0.3 m at full speed from the start.
    // The tolerance covers the sum over single steps, which comes out slightly larger.
    EXPECT_NEAR(early, 0.5f * 12 * 0.1f * 0.1f, 0.02f) << "starts slowly";
    seconds(1);
    EXPECT_NEAR(mover->velocity().z, 3, 0.05f) << "then walks at full speed";
    steer({0, 0});
    float z = pos().z;
    seconds(0.5f);
    EXPECT_NEAR(pos().z - z, 0.5f * 3 * 0.25f, 0.05f) << "and slides a little into a stop";
    EXPECT_NEAR(mover->velocity().z, 0, 1e-4);
    // Pressing into a wall builds up no speed to burst out with when steered along it.
    steer({0, 1});
    seconds(3);
    steer({1, 0});
    // By now it has pressed into the wall for about two seconds. Speed stored up meanwhile would
    // need up to 0.25 s to shed, so it would still show after this 0.1 s.
    seconds(0.1f);
    EXPECT_LT(std::abs(mover->velocity().z), 0.05f);
}
}  // namespace
