/*
 * Drops, kicks, pins and spoils jointed bodies built from one part table and checks that they hold
 * together, then that seeded runs repeat and that the engine's level load agrees with a raw Bullet
 * scene. The RagdollTest cases share the engine `e` and the helpers of PhysicsScene, and reach
 * parts through the bodies that buildRagdoll returns, indexed by the T:: constants. A log sink
 * goes in before the action, so a line logged on the way counts at the end. The other tests make
 * their own engines.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/physics/mover.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/reference_scene.h"
#include "doll.h"
#include "physics_fixture.h"

using namespace engine;
using physics_test::PhysicsScene;
namespace T = physics_test::doll;

namespace {

// Mean separation of the joint pivots, metres.
float jointError(const Ragdoll& r) {
    float sum = 0;
    for (auto* j : r.joints) sum += j->pivotError();
    // Needs at least one joint, as none would give 0/0, a NaN. The mean also thins out a single
    // bad joint: among ten, one parted by 0.03 m adds only 0.003.
    return sum / static_cast<float>(r.joints.size());
}

class RagdollTest : public ::testing::Test, public PhysicsScene {};

TEST_F(RagdollTest, DroppedAndKickedRagdollsStayInOnePiece) {
    MemoryLogSink sink(e.log());
    floor();
    auto a = buildRagdoll(e, T::kBody, "A", {0, 0.3f, 0});
    auto b = buildRagdoll(e, T::kBody, "B", {0.2f, 1.7f, 0.1f});  // falls onto the first
    float worst = 0;
    for (int i = 0; i < 250; ++i) {
        // A step is 0.02 s, so the kicks come 1.2 s into the fall and leave 190 steps for both
        // bodies to settle before the at-rest checks.
        if (i == 60) {
            a.bodies[T::kHips]->addForce({75, 0, 0}, ForceMode::Impulse);
            b.bodies[T::kChest]->addForce({0, 100, 0}, ForceMode::Impulse);
        }
        steps();
        worst = std::max({worst, jointError(a), jointError(b)});
    }
    // Bullet lets pivots part by centimetres while one ragdoll lands on another; they close again.
    EXPECT_LT(worst, 0.10f) << "landing and kicked";
    EXPECT_LT(std::max(jointError(a), jointError(b)), 0.003f) << "at rest";
    for (auto* rb : b.bodies) EXPECT_LT(distance(rb->transform().position(), b.bodies[T::kHips]->transform().position()), 1.2f);
    for (auto* rb : a.bodies) EXPECT_TRUE(rb->transform().position().isFinite());
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(sink.lines().empty()) << sink.lines().front();
    EXPECT_LT(a.bodies[T::kHips]->transform().position().y, 0.6f) << "a limp ragdoll ends on the floor";
}

TEST_F(RagdollTest, HipsPinnedToAMovingGuideCarryTheBody) {
    floor();
    auto r = buildRagdoll(e, T::kBody, "Fighter", {0, 0, 0});
    Rigidbody& hips = *r.bodies[T::kHips];
    Rigidbody& head = *r.bodies[T::kHead];
    hips.setConstraints(FreezePosition);
    head.setConstraints(FreezeRotation);
    auto& lift = head.gameObject().addComponent<ConstantForce>();
    lift.force = {0, T::kHeadLift, 0};  // the game's own pull, not a stronger one
    const float hipsHeight = T::kBody[T::kHips].centre.y;
    auto& guide = object("FixCoords", {0, T::kGuideHeight, 0});
    for (int i = 0; i < 150; ++i) {
        guide.transform().translate({0, 0, 0.02f});  // 1 m/s
        // Set before the step so that the joints pull the rest of the body after the new hips
        // position. The guide's height cancels out: kGuideHeight + hipsHeight - kGuideHeight
        // leaves y at hipsHeight, and 150 moves of 0.02 bring z to 3.0.
        hips.transform().setPosition(guide.transform().position() + Vec3{0, hipsHeight - T::kGuideHeight, 0});
        steps();
    }
    Vec3 hp = hips.transform().position();
    EXPECT_NEAR(hp.z, 3.0f, 1e-3f);
    EXPECT_NEAR(hp.y, hipsHeight, 1e-3f);
    Vec3 chest = r.bodies[T::kChest]->transform().position();
    EXPECT_GT(chest.y, hp.y + 0.2f) << "stands upright";
    EXPECT_NEAR(chest.z, hp.z, 0.3f) << "carried along";
    EXPECT_LT(jointError(r), 0.005f);
}

// Everything that moves, as raw bits.
std::vector<float> snapshot(Engine& e) {
    std::vector<float> out;
    for (auto* go : e.allObjects()) {
        Vec3 p = go->transform().position();
        Quat q = go->transform().rotation();
        // Seven floats an object in the order of allObjects, so two snapshots compare only if both
        // runs made the same objects in the same order.
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

// The seed feeds both the engine's options and the level layout, and each call has its own Engine,
// so nothing carries over between runs.
std::vector<float> seededRun(std::uint64_t seed) {
    EngineOptions opts;
    opts.seed = seed;
    Engine e(opts);
    buildLevelLoad(e, levelLoad(T::kBody, 2, 8, seed));
    auto& guide = e.createObject("FixCoords");
    guide.transform().setPosition({4, 0.55f, 4});
    guide.addComponent<CharacterMover>();
    auto& zone = e.createObject("Zone");
    zone.transform().setPosition({0, 0.5f, 0});
    auto& z = zone.addComponent<BoxCollider>();
    z.setSize({3, 1, 3});
    z.setTrigger(true);
    auto bodies = e.findObjectsOfType<Rigidbody>();
    for (int f = 0; f < 100; ++f) {
        float t = f * 0.02f;
        e.input().setSteering(SteerSource::Automation, {std::sin(t), std::cos(t * 0.7f)});
        // True at frames 10, 35, 60 and 85. Part and direction come from the engine's own random
        // source, so the seed decides them, and the index relies on range() leaving out its upper
        // bound.
        if (f % 25 == 10) {
            auto* rb = bodies[static_cast<std::size_t>(e.random().range(0, static_cast<int>(bodies.size())))];
            rb->addForce(e.random().onUnitSphere() * 40.0f, ForceMode::Impulse);
        }
        e.frame(f % 3 == 0 ? 1.0 / 30 : 1.0 / 60);
    }
    return snapshot(e);
}

// Two parts of one limp body driven into each other: swept-sphere CCD between two moving
// bodies used to clamp both at the first hit every step while their joints and gravity added
// speed, until the bad-state guard tripped again and again.
TEST_F(RagdollTest, PartsOfOneBodyDrivenIntoEachOtherSeparateAndNeverTripTheGuard) {
    MemoryLogSink sink(e.log());
    floor();
    auto r = buildRagdoll(e, T::kBody, "Limp", {0, 0, 0});
    steps(5);
    Rigidbody& forearm = *r.bodies[T::kForearmL];
    Rigidbody& thigh = *r.bodies[T::kThighR];
    Vec3 at = thigh.transform().position();
    // The centres are set 3 cm apart, inside each other, and the velocities close that gap at 40
    // m/s, so the pair starts in deep overlap and still moving inward.
    forearm.transform().setPosition(at + Vec3{0.03f, 0, 0});
    forearm.setVelocity({-20, 0, 0});
    thigh.setVelocity({20, 0, 0});
    for (int i = 0; i < 50; ++i) steps();
    float apart = distance(forearm.transform().position(), thigh.transform().position());
    EXPECT_GT(apart, T::kBody[T::kForearmL].size.x + T::kBody[T::kThighR].size.x - 0.02f) << "the two capsules no longer overlap";
    for (auto* rb : r.bodies) {
        EXPECT_TRUE(rb->transform().position().isFinite());
        EXPECT_LT(rb->velocity().length(), 10.0f) << rb->gameObject().name() << " is not being driven on";
    }
    EXPECT_TRUE(sink.lines().empty()) << sink.lines().front();
}

TEST_F(RagdollTest, SmallFastBodyStillStopsAtAThinWall) {
    floor(-5);
    box("Wall", {0, 1, 2}, {4, 4, 0.1f}, 0);
    auto& fist = sphere("Fist", {0, 1, 0}, 0.045f, 1.2f);
    body(fist).setUseGravity(false);
    // Without a sweep the step ends would be z = 0.8, 1.6 and 2.4, and none of them touches a wall
    // that spans 1.95 to 2.05, so a check at step ends alone would let the fist through.
    body(fist).setVelocity({0, 0, 40});  // 0.8 m per step, eight times the wall's thickness
    steps(10);
    EXPECT_LT(fist.transform().position().z, 2.0f) << "kept out of the wall";
}

TEST_F(RagdollTest, ABlownUpPartPutsTheWholeBodyBackAtRestWithOneLinePerEpisode) {
    MemoryLogSink sink(e.log());
    floor();
    auto r = buildRagdoll(e, T::kBody, "Enemy3", {0, 0, 0});
    steps(30);
    auto spoilAndCheck = [&] {
        std::vector<Vec3> before;
        for (auto* rb : r.bodies) before.push_back(rb->transform().position());
        r.bodies[T::kForearmL]->setVelocity({1e6f, 0, 0});
        steps();
        for (std::size_t i = 0; i < r.bodies.size(); ++i) {
            EXPECT_LT(distance(r.bodies[i]->transform().position(), before[i]), 0.02f) << "one consistent pose";
            EXPECT_LT(r.bodies[i]->velocity().length(), 0.5f) << "at rest";
        }
    };
    spoilAndCheck();
    EXPECT_EQ(sink.count("Enemy3"), 1);
    // The counts are totals over the test. The second spoil comes 20 steps (0.4 s) after the first
    // and adds no line; the third follows 200 steps (4 s) of quiet and adds one, which makes 2.
    steps(20);
    spoilAndCheck();
    EXPECT_EQ(sink.count("Enemy3"), 1) << "the same episode logs once";
    steps(200);
    spoilAndCheck();
    EXPECT_EQ(sink.count("Enemy3"), 2) << "a later episode logs again";
    EXPECT_LT(std::max(jointError(r), 0.0f), 0.01f);
}

// A table out of order would joint a part to one not built yet: it is refused before any
// object is made, so a caller's build scope has nothing to undo.
TEST(RagdollTableTest, ATableWhoseParentsAreNotListedFirstIsRefusedBeforeAnythingIsMade) {
    using enum RagdollShape;
    const RagdollPart hips{"Hips", Box, {0.1f, 0.1f, 0.1f}, {0, 1, 0}, 5, -1, {}, {}};
    const RagdollPart chest{"Chest", Box, {0.1f, 0.1f, 0.1f}, {0, 1.3f, 0}, 3, 0, {0, 1.15f, 0}, {20, 20, 20}};
    auto withParent = [](RagdollPart p, int parent) {
        p.parent = parent;
        return p;
    };
    struct Case {
        const char* what;
        std::vector<RagdollPart> table;
        const char* names;
    };
    // A part's parent must have a lower index than its own, and only the first part carries -1. In
    // the third case the part at index 1 names parent 2, which comes after it.
    const Case cases[] = {
        {"no parts", {}, "no parts"},
        {"first part jointed", {withParent(hips, 0), chest}, "Hips"},
        {"parent listed later", {hips, withParent(chest, 2), withParent(chest, 0)}, "Chest"},
        {"jointed to itself", {hips, withParent(chest, 1)}, "Chest"},
        {"second root", {hips, withParent(chest, -1)}, "Chest"},
    };
    for (const auto& c : cases) {
        Engine e;
        try {
            buildRagdoll(e, c.table, "Doll", {0, 0, 0});
            ADD_FAILURE() << c.what << ": built";
        } catch (const std::invalid_argument& err) {
            EXPECT_NE(std::string(err.what()).find(c.names), std::string::npos) << c.what << ": " << err.what();
        }
        EXPECT_EQ(e.objectCount(), 0u) << c.what;
    }
}

TEST(DeterminismTest, SameSeedAndInputsEndWithIdenticalTransforms) {
    auto a = seededRun(42);
    auto b = seededRun(42);
    // Has to stop the test on a mismatch, since memcmp reads a.size() floats from both buffers.
    // Comparing bits is stricter than ==, which takes 0 and -0 as equal.
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << "bit for bit";
    auto c = seededRun(43);
    EXPECT_NE(a, c) << "a different seed gives a different run (the test can see a difference)";
}

TEST(ReferenceSceneTest, EngineAndRawBulletHoldTheSameBodies) {
    auto load = levelLoad(T::kBody, 7, 40);
    RawBulletScene raw(load);
    EXPECT_EQ(raw.bodyCount(), 4 + 7 * T::kPartCount + 40);
    Engine e;
    buildLevelLoad(e, load);
    e.frame(0.02);
    const auto& st = e.service<Physics>().stats();
    EXPECT_EQ(st.bodies, 7 * T::kPartCount + 40);
    EXPECT_EQ(st.joints, 7 * (T::kPartCount - 1));
    for (int i = 0; i < 20; ++i) {
        raw.step();
        e.frame(0.02);
    }
    EXPECT_LT(raw.worstJointError(), 0.05f) << "together while falling";
}

}  // namespace
