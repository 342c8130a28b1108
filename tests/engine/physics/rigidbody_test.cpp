/*
 * Checks bodies against figures worked out by hand: impulses, summed forces, frozen axes,
 * teleports, layers, removal from the world, bad state, rays and joint limits. Every fixture mixes
 * PhysicsScene into a gtest base, so each test gets a new scene, and the tables of cases arrive
 * through GetParam(). The usual path is to build objects with floor() and box(), change them
 * through Rigidbody or Transform, run steps(), then read the transform or velocity back. A step is
 * 0.02 s, which the expected distances and speeds rest on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

using namespace engine;
using physics_test::PhysicsScene;

namespace {

void expectVec(Vec3 got, Vec3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// dv is written out by hand: push / mass for Impulse, the push itself for VelocityChange.
// KnockBackOnHips is -50 / 10 = -5, and Jump with mass 1 keeps its 6.3.
struct ImpulseCase {
    const char* name;
    float mass;
    Vec3 push;
    ForceMode mode;
    Vec3 dv;
};

class ImpulseTest : public ::testing::TestWithParam<ImpulseCase>, public PhysicsScene {};

TEST_P(ImpulseTest, ChangesVelocityExactlyAndAtOnce) {
    const auto& c = GetParam();
    auto& go = box("Body", {0, 5, 0}, {1, 1, 1}, c.mass);
    auto& rb = body(go);
    rb.setUseGravity(false);
    rb.setVelocity({1, 0, 0});
    rb.addForce(c.push, c.mode);
    // Checked before any step, so the push must show at once; the same check after three steps
    // finds it applied once and not again.
    expectVec(rb.velocity(), Vec3{1, 0, 0} + c.dv);
    steps(3);
    expectVec(rb.velocity(), Vec3{1, 0, 0} + c.dv);
    expectVec(go.transform().position(), Vec3{0, 5, 0} + (Vec3{1, 0, 0} + c.dv) * 0.06f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Modes, ImpulseTest,
                         ::testing::Values(ImpulseCase{"KnockBackOnHips", 10, {0, 0, -50}, ForceMode::Impulse, {0, 0, -5}},
                                           ImpulseCase{"LegKick", 4.2f, {8.4f, 0, 0}, ForceMode::Impulse, {2, 0, 0}},
                                           ImpulseCase{"Jump", 1, {0, 6.3f, 0}, ForceMode::Impulse, {0, 6.3f, 0}},
                                           ImpulseCase{"VelocityChangeIgnoresMass", 25, {0, 3, 0}, ForceMode::VelocityChange, {0, 3, 0}}),
                         [](const auto& i) { return std::string(i.param.name); });

struct ForceCase {
    const char* name;
    float mass;
    std::vector<Vec3> forces;  // added in one frame
    int pausedFrames;          // frames at time scale 0 between adding and the step
    Vec3 dv;                   // after one step
};

class ForceTest : public ::testing::TestWithParam<ForceCase>, public PhysicsScene {};

TEST_P(ForceTest, AccumulatesUntilTheNextStepThenClears) {
    const auto& c = GetParam();
    auto& go = box("Body", {0, 5, 0}, {1, 1, 1}, c.mass);
    auto& rb = body(go);
    rb.setUseGravity(false);
    steps();
    for (auto f : c.forces) rb.addForce(f);
    // At time scale 0 the frames run no physics step, so the forces must stay pending and the
    // velocity at zero until the scale is back at 1.
    e.setTimeScale(0);
    for (int i = 0; i < c.pausedFrames; ++i) e.frame(0.02);
    expectVec(rb.velocity(), {}, 1e-6f);
    e.setTimeScale(1);
    steps();
    expectVec(rb.velocity(), c.dv, 1e-5f);
    // No force is added for this step. A sum that was kept would raise case One from 0.04 to 0.08.
    steps();
    expectVec(rb.velocity(), c.dv, 1e-5f);
}

// Each dv is the summed force / mass * 0.02. ThreeSummed adds up to {8, 0, 2}, halved by the mass
// to {4, 0, 1}, so 0.08 and 0.02; HeldOverAPause is 100 * 0.02 = 2 however many frames were
// paused.
INSTANTIATE_TEST_SUITE_P(Sums, ForceTest,
                         ::testing::Values(ForceCase{"One", 2, {{4, 0, 0}}, 0, {0.04f, 0, 0}},
                                           ForceCase{"ThreeSummed", 2, {{4, 0, 0}, {4, 0, 0}, {0, 0, 2}}, 0, {0.08f, 0, 0.02f}},
                                           ForceCase{"HeldOverAPause", 1, {{0, 100, 0}}, 5, {0, 2, 0}}),
                         [](const auto& i) { return std::string(i.param.name); });

struct FreezeCase {
    const char* name;
    int constraints;
    Vec3 impulse, angularImpulse;
    Vec3 moves;  // which axes may move (1) or must hold (0)
    bool mayTurn;
};

class FreezeTest : public ::testing::TestWithParam<FreezeCase>, public PhysicsScene {};

TEST_P(FreezeTest, FrozenAxesHoldUnderImpulsesAndGravity) {
    const auto& c = GetParam();
    auto& go = box("Body", {0, 5, 0}, {1, 1, 1}, 2);
    auto& rb = body(go);
    rb.setConstraints(c.constraints);
    rb.addForce(c.impulse, ForceMode::Impulse);
    rb.addTorque(c.angularImpulse, ForceMode::Impulse);
    steps(10);
    Vec3 p = go.transform().position() - Vec3{0, 5, 0};
    // Keeps the offset only on axes that must hold and puts 0 on the free ones, so a single
    // comparison with zero covers each set. A free x axis goes about 0.5 m here: 5 / 2 = 2.5 m/s
    // for 0.2 s.
    Vec3 held{c.moves.x == 0 ? p.x : 0, c.moves.y == 0 ? p.y : 0, c.moves.z == 0 ? p.z : 0};
    expectVec(held, {}, 1e-5f);
    Vec3 moved{c.moves.x ? p.x : 1, c.moves.y ? p.y : 1, c.moves.z ? p.z : 1};
    EXPECT_GT(std::abs(moved.x) + std::abs(moved.y) + std::abs(moved.z), 0.0f);
    float turned = angleBetween(go.transform().rotation(), Quat::identity());
    if (c.mayTurn) EXPECT_GT(turned, 1.0f);
    else EXPECT_NEAR(turned, 0.0f, 0.05f);
}

// PositionY expects no turn although its rotation is free: it gets no angular impulse, and its
// push does not turn it.
INSTANTIATE_TEST_SUITE_P(Sets, FreezeTest,
                         ::testing::Values(FreezeCase{"None", FreezeNone, {5, 5, 5}, {0, 2, 0}, {1, 1, 1}, true},
                                           FreezeCase{"PositionAll", FreezePosition, {5, 5, 5}, {0, 2, 0}, {0, 0, 0}, true},
                                           FreezeCase{"RotationAll", FreezeRotation, {5, 5, 5}, {2, 2, 2}, {1, 1, 1}, false},
                                           FreezeCase{"PositionY", FreezePositionY, {5, 5, 5}, {}, {1, 0, 1}, false},
                                           FreezeCase{"All", FreezeAll, {5, 5, 5}, {2, 2, 2}, {0, 0, 0}, false}),
                         [](const auto& i) { return std::string(i.param.name); });

class BodyTest : public ::testing::Test, public PhysicsScene {};

TEST_F(BodyTest, KinematicBodyIgnoresForcesImpulsesAndGravity) {
    auto& go = box("Kin", {0, 5, 0}, {1, 1, 1}, 3);
    auto& rb = body(go);
    rb.setKinematic(true);
    rb.addForce({0, 0, 100}, ForceMode::Impulse);
    rb.addForce({100, 0, 0});
    steps(10);
    expectVec(go.transform().position(), {0, 5, 0}, 1e-6f);
    expectVec(rb.velocity(), {}, 1e-6f);
}

TEST_F(BodyTest, KinematicBodyMovedByCodePushesADynamicOne) {
    floor();
    auto& pusher = box("Pusher", {-2, 0.5f, 0}, {1, 1, 1}, 1);
    body(pusher).setKinematic(true);
    auto& crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1);
    steps(5);
    for (int i = 0; i < 50; ++i) {
        // 0.04 m a step is 2 m/s. The faces start 1 m apart, so they meet after 25 steps, and by
        // the end the pusher's face is at x = 0.5, which puts the crate's centre at 1 or beyond.
        pusher.transform().translate({0.04f, 0, 0});
        steps();
    }
    EXPECT_GT(crate.transform().position().x, 0.5f);
}

TEST_F(BodyTest, ObjectFollowsBodyAndCodeTeleportsIt) {
    floor();
    auto& go = box("Box", {0, 3, 0}, {1, 1, 1}, 1);
    steps(100);
    EXPECT_NEAR(go.transform().position().y, 0.5f, 0.02f) << "fell and rests on the floor";
    go.transform().setPosition({5, 4, 1});
    steps();
    EXPECT_NEAR(go.transform().position().x, 5, 1e-4f);
    EXPECT_NEAR(go.transform().position().y, 4, 0.05f) << "teleported, then one step of fall";
}

TEST_F(BodyTest, BodyUnderAMovedParentIsTeleportedWithIt) {
    floor();
    auto& root = object("Root", {0, 0, 0});
    auto& go = object("Hips", {0, 2, 0}, &root);
    go.addComponent<BoxCollider>();
    auto& rb = go.addComponent<Rigidbody>();
    rb.setConstraints(FreezePosition);
    steps(3);
    root.transform().setPosition({3, 0, 0});
    steps();
    EXPECT_NEAR(go.transform().position().x, 3, 1e-4f);
    // The transform could read 3 through its parent alone. The ray goes down at x = 3 to ask the
    // physics world whether the collider moved too.
    auto hit = physics().raycast({{3, 10, 0}, {0, -1, 0}}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject, &go);
}

struct LayerCase {
    const char* name;
    int boxLayer, floorLayer;
    std::vector<std::pair<int, int>> ignored;
    bool fallsThrough;
};

class LayerTest : public ::testing::TestWithParam<LayerCase>, public PhysicsScene {};

TEST_P(LayerTest, IgnoredPairsPassThrough) {
    const auto& c = GetParam();
    for (auto [a, b] : c.ignored) physics().ignoreLayerCollision(a, b);
    floor(0, c.floorLayer);
    auto& go = box("Box", {0, 1, 0}, {1, 1, 1}, 1);
    go.setLayer(c.boxLayer);
    steps(60);
    // The comparison of two bools tests both outcomes: a box on the floor rests at 0.5, and after
    // 1.2 s of free fall it is near -6.
    EXPECT_EQ(go.transform().position().y < -0.5f, c.fallsThrough) << go.transform().position().y;
}

// TenNineSymmetric swaps the two layers against the ignored pair, so a matrix filled for one order
// only would fail it; OtherPairIgnored shares layer 9 and must still collide.
INSTANTIATE_TEST_SUITE_P(Matrix, LayerTest,
                         ::testing::Values(LayerCase{"Default", 0, 0, {}, false},
                                           LayerCase{"NineTen", 9, 10, {{9, 10}}, true},
                                           LayerCase{"TenNineSymmetric", 10, 9, {{9, 10}}, true},
                                           LayerCase{"OtherPairIgnored", 9, 10, {{9, 11}}, false},
                                           LayerCase{"SameLayer", 9, 9, {{9, 9}}, true}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(BodyTest, LayerPairIgnoredWhileRestingDropsTheBodyAndRestoringCatchesTheNextOne) {
    floor(0, 10);
    auto& a = box("A", {0, 0.5f, 0}, {1, 1, 1}, 1);
    a.setLayer(9);
    steps(20);
    EXPECT_NEAR(a.transform().position().y, 0.5f, 0.02f);
    // Box A already rests on the floor, so the change must undo a contact that exists. Thirty
    // steps, 0.6 s of fall, take it about 1.8 m down, past -0.5.
    for (int i = 0; i < 30; ++i) {
        physics().ignoreLayerCollision(9, 10, true);  // asked again each step: no change after the first
        steps();
    }
    EXPECT_LT(a.transform().position().y, -0.5f);
    physics().ignoreLayerCollision(9, 10, false);
    auto& b = box("B", {3, 1, 0}, {1, 1, 1}, 1);
    b.setLayer(9);
    steps(40);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.02f);
}

struct RemovalCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture and get all they need
    // as arguments.
    void (*act)(Engine&, GameObject& floor);
};

class FloorRemovalTest : public ::testing::TestWithParam<RemovalCase>, public PhysicsScene {};

TEST_P(FloorRemovalTest, BoxFallsOnceItsFloorLeavesTheWorld) {
    floor();
    auto& go = box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1);
    steps(10);
    GetParam().act(e, *e.find("Floor"));
    steps(30);
    EXPECT_LT(go.transform().position().y, -0.5f);
}

INSTANTIATE_TEST_SUITE_P(Ways, FloorRemovalTest,
                         ::testing::Values(RemovalCase{"Deactivated", [](Engine&, GameObject& f) { f.setActive(false); }},
                                           RemovalCase{"ColliderDisabled", [](Engine&, GameObject& f) { f.getComponent<Collider>()->setEnabled(false); }},
                                           RemovalCase{"Destroyed", [](Engine& e, GameObject& f) { e.destroy(f); }},
                                           RemovalCase{"DestroyedNow", [](Engine& e, GameObject& f) { e.destroyImmediate(f); }},
                                           RemovalCase{"ColliderDestroyed", [](Engine& e, GameObject& f) { e.destroy(*f.getComponent<Collider>()); }}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(BodyTest, ReactivatedBodyReturnsWithItsVelocity) {
    auto& go = box("Box", {0, 5, 0}, {1, 1, 1}, 1);
    auto& rb = body(go);
    rb.setUseGravity(false);
    rb.setVelocity({2, 0, 0});
    steps(5);
    go.setActive(false);
    Vec3 at = go.transform().position();
    steps(5);
    expectVec(go.transform().position(), at, 1e-6f);
    go.setActive(true);
    steps(5);
    // Five steps at 2 m/s add 0.2 m. A body that lost its velocity while inactive would still be
    // at at.x.
    EXPECT_NEAR(go.transform().position().x, at.x + 0.2f, 1e-3f);
}

TEST_F(BodyTest, ConstantForceActsEveryStepWhileEnabled) {
    auto& go = box("Head", {0, 5, 0}, {0.2f, 0.2f, 0.2f}, 5.5f);
    auto& cf = go.addComponent<ConstantForce>();
    cf.force = {0, 5.5f * 9.81f, 0};
    steps(50);
    EXPECT_NEAR(go.transform().position().y, 5, 1e-3f);
    cf.setEnabled(false);
    // Only just enough: Bullet updates velocity before position, so 50 steps fall 9.81 * 0.0004 *
    // 1275 = 5.003 m, where the smooth formula gives 4.905. With fewer steps the box would still
    // be above 0.
    steps(50);
    EXPECT_LT(go.transform().position().y, 0);
}

struct BadCase {
    const char* name;
    void (*spoil)(Rigidbody&);
    bool logs;
};

class BadStateTest : public ::testing::TestWithParam<BadCase>, public PhysicsScene {};

TEST_P(BadStateTest, BodyIsPutBackWithOneLineNamingIt) {
    MemoryLogSink sink(e.log());
    auto& go = box("Crate7", {1, 2, 3}, {1, 1, 1}, 1);
    auto& rb = body(go);
    rb.setUseGravity(false);
    steps(2);
    GetParam().spoil(rb);
    steps(3);
    Vec3 p = go.transform().position();
    EXPECT_TRUE(p.isFinite());
    expectVec(p, {1, 2, 3}, 1e-3f);
    EXPECT_TRUE(rb.velocity().isFinite());
    EXPECT_LT(rb.velocity().length(), physics().maxSpeed);
    EXPECT_EQ(sink.count("Crate7"), GetParam().logs ? 1 : 0) << (sink.lines().empty() ? "" : sink.lines()[0]);
}

// The cases reach the bad state by different ways: finite values far past the speed cap, NaN or
// infinite arguments to Rigidbody calls, and a NaN pose written through the Transform without
// passing a Rigidbody setter.
INSTANTIATE_TEST_SUITE_P(Spoils, BadStateTest,
                         ::testing::Values(BadCase{"PastSpeedCap", [](Rigidbody& rb) { rb.setVelocity({1e6f, 0, 0}); }, true},
                                           BadCase{"HugeImpulse", [](Rigidbody& rb) { rb.addForce({0, 0, 1e9f}, ForceMode::Impulse); }, true},
                                           BadCase{"NaNVelocityRefused", [](Rigidbody& rb) { rb.setVelocity({NAN, 0, 0}); }, true},
                                           BadCase{"InfiniteForceRefused", [](Rigidbody& rb) { rb.addForce({INFINITY, 0, 0}); }, true},
                                           BadCase{"NaNPoseFromCode", [](Rigidbody& rb) { rb.transform().setPosition({NAN, 0, 0}); }, true}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(BodyTest, RayFromCameraHitsNearestSolidWithinItsLength) {
    // Mass 0 gives a box without a Rigidbody, which the null check on the hit relies on; its near
    // face is at 5 - 0.5 = 4.5.
    auto& near = box("Near", {0, 0, 5}, {1, 1, 1}, 0);
    box("Far", {0, 0, 10}, {1, 1, 1}, 2);
    box("Zone", {0, 0, 2}, {1, 1, 1}, 0, true);
    near.setLayer(4);
    Ray centre = screenPointToRay({0, 0, 0}, Quat::identity(), 60, {1280, 720}, {640, 360});
    expectVec(centre.direction, {0, 0, 1});

    auto hit = physics().raycast(centre, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject, &near);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    expectVec(hit->normal, {0, 0, -1}, 1e-3f);
    EXPECT_EQ(hit->rigidbody, nullptr);

    EXPECT_FALSE(physics().raycast(centre, 4.0f)) << "capped length";
    auto trig = physics().raycast(centre, 100, Physics::allLayers, true);
    ASSERT_TRUE(trig);
    EXPECT_EQ(trig->gameObject->name(), "Zone");
    // Clears the bit of layer 4, on which Near was put, so the ray passes it and Far is the first
    // hit.
    auto masked = physics().raycast(centre, 100, ~(1u << 4));
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->gameObject->name(), "Far");
    EXPECT_NE(masked->rigidbody, nullptr);

    Ray aside = screenPointToRay({0, 0, 0}, Quat::identity(), 60, {1280, 720}, {0, 360});
    EXPECT_FALSE(physics().raycast(aside, 100));
}

struct JointCase {
    const char* name;
    float swing1, swing2;  // about the bend axis (X) and the third axis (Z)
    Vec3 push;
    float limit;  // the one the push works against
};

class JointTest : public ::testing::TestWithParam<JointCase>, public PhysicsScene {};

TEST_P(JointTest, HoldsTheChildAtItsPivotWithinTheSwingLimitPushedAgainst) {
    const auto& c = GetParam();
    auto& parent = box("Upper", {0, 2, 0}, {0.1f, 0.4f, 0.1f}, 2);
    // Held still so that the child's angle to the world's up is also its angle to the parent.
    body(parent).setConstraints(FreezeAll);
    auto& child = box("Lower", {0, 1.5f, 0}, {0.1f, 0.4f, 0.1f}, 1.6f);
    auto& j = child.addComponent<CharacterJoint>();
    j.connectedBody = &body(parent);
    // In the child's own space: 1.5 + 0.25 puts the pivot at y = 1.75, halfway between the
    // parent's lower end at 1.8 and the child's upper end at 1.7.
    j.anchor = {0, 0.25f, 0};
    j.swing1Limit = c.swing1;
    j.swing2Limit = c.swing2;
    j.twistLimit = 10;
    steps(2);
    body(child).addForce(c.push, ForceMode::Impulse);
    float worst = 0, most = 0;
    for (int i = 0; i < 100; ++i) {
        steps();
        worst = std::max(worst, j.pivotError());
        Vec3 bone = child.transform().up();
        // The y of a unit vector is the cosine of its angle to up: 0.342 means 70 degrees.
        // Rounding can take it slightly past 1, where acos gives NaN, hence the clamp.
        most = std::max(most, std::acos(std::clamp(bone.y, -1.0f, 1.0f)) * kRad2Deg);
    }
    EXPECT_LT(worst, 0.02f);
    EXPECT_LT(most, c.limit + 6);
    EXPECT_GT(most, c.limit - 6) << "the push reaches the limit";
}

// A push along z swings the child about X and meets swing1, a push along x swings it about Z and
// meets swing2, so the same elbow must stop at 70 one way and 10 the other.
INSTANTIATE_TEST_SUITE_P(Limits, JointTest,
                         ::testing::Values(JointCase{"ElbowBends", 70, 10, {0, 0, 5}, 70},
                                           JointCase{"ElbowStiffSideways", 70, 10, {3, 0, 0}, 10},
                                           JointCase{"Shoulder", 80, 80, {3, 0, 3}, 80},
                                           JointCase{"Spine", 25, 25, {0, 0, 3}, 25}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
