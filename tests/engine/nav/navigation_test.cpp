/*
 * Lays out small levels from box colliders, lets agents walk them towards a target, and checks
 * where they end up, what speed they report and what is logged. NavScene holds the engine and the
 * helpers. Most tests place their geometry and agents first and then run frames, in the course of
 * which the mesh is built; the path query test builds it directly and runs no frame. Distances are
 * mostly compared on the ground plane, since flatDistance() ignores height.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "engine/nav/navigation.h"
#include "engine/physics/physics.h"

using namespace engine;

namespace {

struct NavScene {
    std::map<const NavMeshAgent*, float> made;  ///< the speed each agent last said it made (outlives the engine)
    Engine e;

    GameObject& block(const std::string& name, Vec3 at, Vec3 size) {
        auto& go = e.createObject(name);
        go.transform().setPosition(at);
        go.addComponent<BoxCollider>().setSize(size);
        return go;
    }
    // The floor's top lies at y = 0 and spans -10 to 10 in x and z, which the positions used in
    // the tests rely on.
    void arena() { block("Floor", {0, -0.5f, 0}, {20, 1, 20}); }
    NavMeshAgent& enemy(Vec3 at, GameObject* target) {
        auto& go = e.createObject("Enemy");
        go.transform().setPosition(at);
        auto& a = go.addComponent<NavMeshAgent>();
        a.target = target;
        a.onSpeed = [this](NavMeshAgent& ag, float v) { made[&ag] = v; };
        return a;
    }
    GameObject& waypoint(Vec3 at) {
        auto& go = e.createObject("Waypoint");
        go.transform().setPosition(at);
        return go;
    }
    void seconds(float s) {
        // Rounds instead of truncating, as a float quotient such as 0.1 / 0.02 may come out just
        // under 5 and would lose a frame.
        int n = static_cast<int>(std::lround(s / Time::fixedDeltaTime));
        for (int i = 0; i < n; ++i) e.frame(Time::fixedDeltaTime);
    }
    static float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

class NavTest : public ::testing::Test, public NavScene {};

TEST_F(NavTest, AgentReachesATargetAroundAnObstacle) {
    arena();
    block("Wall", {0, 1, 0}, {8, 2, 0.5f});
    auto& wp = waypoint({0, 0, 5});
    auto& a = enemy({0, 0, -5}, &wp);
    float fastest = 0;
    for (int i = 0; i < 600; ++i) {
        seconds(0.02f);
        Vec3 p = a.transform().position();
        // The wall reaches 0.25 m either side of z = 0 and 4 m either side of x = 0, so within
        // 0.55 m of its middle plane the agent must be beyond its ends. Checking after each short
        // run catches a short cut that the final position would hide.
        if (std::abs(p.z) < 0.25f + 0.3f) {
            EXPECT_GT(std::abs(p.x), 4.0f) << "walks round the wall, not through it";
        }
        fastest = std::max(fastest, made[&a]);
    }
    EXPECT_TRUE(e.service<Navigation>().ready());
    EXPECT_LE(flatDistance(a.transform().position(), wp.transform().position()), a.stoppingDistance + 0.05f);
    EXPECT_TRUE(a.hasArrived());
    EXPECT_GT(fastest, 0.9f);
    EXPECT_LT(made[&a], 0.05f) << "standing at the target";
    Vec3 f = a.transform().forward();
    EXPECT_TRUE(f.isFinite());
}

TEST_F(NavTest, MovingTargetIsFollowedWithBoundedReplanning) {
    arena();
    auto& wp = waypoint({-6, 0, -6});
    auto& a = enemy({6, 0, 6}, &wp);
    const float seconds_ = 12;
    for (int i = 0; i < static_cast<int>(seconds_ / 0.02f); ++i) {
        float t = i * 0.02f;
        wp.transform().setPosition({-6 + t * 1.0f, 0, -6 + t * 0.5f});  // walks at ~1.1 m/s
        seconds(0.02f);
    }
    EXPECT_LE(flatDistance(a.transform().position(), wp.transform().position()), a.stoppingDistance + 0.3f);
    EXPECT_GT(a.planCount(), 5) << "re-planned as the target moved";
    // Allows one plan per interval over the 12 s plus two spare; an interval of 0.5 s, say, would
    // give 24 + 2 = 26 for 600 moves of the target.
    EXPECT_LE(a.planCount(), static_cast<int>(seconds_ / a.replanInterval) + 2) << "but at a bounded rate";
}

struct StopCase {
    const char* name;
    float stoppingDistance;
};

class NavStopTest : public ::testing::TestWithParam<StopCase>, public NavScene {};

TEST_P(NavStopTest, StandsWithinTheStoppingDistance) {
    arena();
    auto& wp = waypoint({0, 0, 6});
    auto& a = enemy({0, 0, -6}, &wp);
    a.stoppingDistance = GetParam().stoppingDistance;
    seconds(10);
    float d = flatDistance(a.transform().position(), wp.transform().position());
    // With 1.2 the agent must end between 0.6 and 1.25 m from the target, with 3 between 2.4 and
    // 3.05 m.
    EXPECT_LE(d, a.stoppingDistance + 0.05f);
    EXPECT_GE(d, a.stoppingDistance - 0.6f) << "stops on reaching it rather than walking into the target";
}

INSTANTIATE_TEST_SUITE_P(Distances, NavStopTest,
                         ::testing::Values(StopCase{"Close", 0.5f}, StopCase{"Punching", 1.2f}, StopCase{"Far", 3.0f}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(NavTest, GuideMovedByCodeIsReseatedWhereItWasPut) {
    arena();
    auto& wp = waypoint({8, 0, 8});
    auto& a = enemy({-8, 0, -8}, &wp);
    seconds(1);
    a.transform().setPosition({5, 0.2f, -5});  // standing up where the hips lay
    seconds(0.1f);
    Vec3 p = a.transform().position();
    EXPECT_LT(flatDistance(p, {5, 0, -5}), 0.5f) << "continues from the new spot";
    EXPECT_NEAR(p.y, 0, 0.15f) << "on the mesh";
    seconds(8);
    EXPECT_LE(flatDistance(a.transform().position(), wp.transform().position()), a.stoppingDistance + 0.05f);
}

TEST_F(NavTest, GuidePutInTheAirBesideTheMeshDropsQuietlyAndWalksAgainWhenPutBack) {
    MemoryLogSink sink(e.log());
    arena();
    auto& wp = waypoint({0, 0, 8});
    auto& a = enemy({0, 0, -8}, &wp);
    seconds(0.5f);
    // x = 11 is 1 m past the floor's edge and y = -2 is below its underside at -1, so no mesh lies
    // under the agent. A second of free fall covers about 4.9 m, which takes it to about -6.9 and
    // past the -5 checked below.
    a.transform().setPosition({11, -2, 0});  // risen in mid-air under the floor's edge
    seconds(1.0f);
    EXPECT_TRUE(a.isFalling());
    EXPECT_LT(a.transform().position().y, -5.0f) << "it drops; it does not climb back up nor hang";
    a.transform().setPosition({0, 0, -8});
    seconds(8);
    EXPECT_FALSE(a.isFalling());
    EXPECT_LE(flatDistance(a.transform().position(), wp.transform().position()), a.stoppingDistance + 0.05f);
    for (auto& l : sink.lines()) EXPECT_EQ(l.find("[warn"), std::string::npos) << l;
}

TEST_F(NavTest, AnAgentThatMakesNoHeadwayAsksForItsPathAgain) {
    // This floor ends at z = -2 and the next begins at 3, so the target at 7 is on ground the
    // agent cannot walk to.
    block("Near", {0, -0.5f, -5}, {10, 1, 6});
    block("Far", {0, -0.5f, 6}, {10, 1, 6});  // a gap of 3 m between the two floors
    auto& wp = waypoint({0, 0, 7});
    auto& a = enemy({0, 0, -6}, &wp);
    // Gives it time to walk the 4 m to the edge, so that the count taken next leaves out the
    // approach.
    seconds(3);
    int before = a.stuckReplans();
    seconds(6.5f);
    EXPECT_GE(a.stuckReplans() - before, 2) << "again and again while stuck at the gap";
    EXPECT_GT(a.transform().position().z, -3.0f) << "it stands at the near edge, as close as the mesh goes";
}

TEST_F(NavTest, LevelWithoutAMeshSaysSoOnceAndItsAgentsStandStill) {
    MemoryLogSink sink(e.log());
    auto& wp = waypoint({3, 0, 3});
    auto& a = enemy({0, 0, 0}, &wp);
    // The map would read 0 for an agent that never reported, so a 1 is stored first; the 0 checked
    // at the end must then come from the agent.
    made[&a] = 1;
    seconds(2);
    EXPECT_FALSE(e.service<Navigation>().ready());
    EXPECT_EQ(sink.count("navigation mesh could not be built"), 1);
    EXPECT_EQ(a.transform().position(), (Vec3{0, 0, 0}));
    EXPECT_FLOAT_EQ(made[&a], 0);
}

TEST_F(NavTest, EachSceneLoadBuildsItsOwnMesh) {
    e.scenes().add(2, "Level1", [](Engine& e) {
        auto& f = e.createObject("Floor");
        f.transform().setPosition({0, -0.5f, 0});
        f.addComponent<BoxCollider>().setSize({10, 1, 10});
        auto& wp = e.createObject("Waypoint");
        wp.transform().setPosition({3, 0, 3});
        auto& en = e.createObject("Enemy");
        en.addComponent<NavMeshAgent>().target = &wp;
    });
    // This level has no colliders to build a mesh from, and the mesh of the level before must not
    // linger in its place.
    e.scenes().add(3, "Level2", [](Engine& e) { e.createObject("Enemy").addComponent<NavMeshAgent>(); });
    MemoryLogSink sink(e.log());
    e.scenes().loadNow(2);
    seconds(3);
    EXPECT_TRUE(e.service<Navigation>().ready());
    auto* en = e.find("Enemy");
    ASSERT_NE(en, nullptr);
    EXPECT_LE(flatDistance(en->transform().position(), {3, 0, 3}), 0.85f);
    e.scenes().loadNow(3);
    seconds(1);
    EXPECT_FALSE(e.service<Navigation>().ready());
    EXPECT_EQ(sink.count("could not be built"), 1);
    e.scenes().loadNow(2);
    seconds(0.1f);
    EXPECT_TRUE(e.service<Navigation>().ready()) << "a later level builds again";
}

TEST_F(NavTest, CollidersCarriedByTheAgentAreNotBakedIntoTheMesh) {
    arena();
    auto& wp = waypoint({4, 0, 4});
    auto& a = enemy({-4, 0, -4}, &wp);
    // The capsule stands on the agent's own spot. Baked in, it would cut a hole there and push the
    // nearest point away by about its 0.3 m radius or more, against the 0.05 m allowed below.
    auto& body = e.createObject("Col", &a.gameObject());
    body.transform().setLocalPosition({0, 0.9f, 0});
    auto& cap = body.addComponent<CapsuleCollider>();
    cap.setRadius(0.3f);
    cap.setHeight(1.8f);
    seconds(0.02f);
    auto spot = e.service<Navigation>().nearestPoint({-4, 0, -4}, 0.5f);
    ASSERT_TRUE(spot);
    EXPECT_LT(flatDistance(*spot, {-4, 0, -4}), 0.05f) << "where it stood is floor, not an obstacle";
    seconds(6);
    EXPECT_LE(flatDistance(a.transform().position(), wp.transform().position()), a.stoppingDistance + 0.05f);
}

// Plays one fixed chase in an engine of its own and returns the final poses as bare floats, seven
// for each of three agents, 21 in all. The target's path and the frame times depend on the frame
// number alone, so two runs get the same input.
std::vector<float> chaseRun() {
    NavScene s;
    s.arena();
    s.block("Pillar", {1, 1, 0}, {1, 2, 1});
    auto& wp = s.waypoint({0, 0, 6});
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 3; ++i) agents.push_back(&s.enemy({-4.0f + 4 * i, 0, -6}, &wp));
    for (int f = 0; f < 200; ++f) {
        wp.transform().setPosition({std::sin(f * 0.03f) * 5, 0, 6 - f * 0.02f});
        // Frames of 1/30 and 1/60 s alternate, which makes the schedule uneven yet repeatable; the
        // 200 frames add up to 5 s.
        s.e.frame(f % 2 ? 1.0 / 60 : 1.0 / 30);
    }
    std::vector<float> out;
    for (auto* a : agents) {
        Vec3 p = a->transform().position();
        Quat q = a->transform().rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

TEST(NavDeterminismTest, SameScheduleGivesIdenticalAgentPoses) {
    auto a = chaseRun(), b = chaseRun();
    ASSERT_EQ(a.size(), b.size());
    // Compares bits, which is stricter than comparing values: even 0 and -0 would differ. The size
    // check must come first, since the length is taken from one of the two.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

TEST_F(NavTest, PathQueriesGoAroundObstacles) {
    arena();
    block("Wall", {0, 1, 0}, {8, 2, 0.5f});
    auto& nav = e.service<Navigation>();
    ASSERT_TRUE(nav.build());
    auto path = nav.findPath({0, 0, -5}, {0, 0, 5});
    // A straight line has two points; passing the wall's end takes at least one more.
    ASSERT_GE(path.size(), 3u);
    EXPECT_NEAR(path.front().z, -5, 0.2f);
    EXPECT_NEAR(path.back().z, 5, 0.2f);
    EXPECT_FALSE(nav.nearestPoint({50, 0, 50}));
    EXPECT_TRUE(nav.nearestPoint({1, 0.5f, 1}));
}

}  // namespace

namespace {

// A level far larger than the mesh's cell budget: its coarse cells must still give paths the
// crowd's corridors can hold (Detour asserts on a full corridor).
TEST_F(NavTest, HugeLevelsKeepPathsWithinTheCrowdsCorridors) {
    block("Floor", {0, -0.25f, 0}, {14, 0.5f, 14});
    // Its top is at y = 1.25, the height at which the agents and the target are placed, and it
    // lies over the small floor.
    block("Plane", {0, 1, 7.25f}, {5000, 0.5f, 5000});
    auto& wp = waypoint({0, 1.25f, -4});
    auto& near = enemy({-2, 1.25f, 3}, &wp);
    auto& far = enemy({2400, 1.25f, 2400}, &wp);
    seconds(20);
    ASSERT_TRUE(e.service<Navigation>().ready());
    EXPECT_LE(e.service<Navigation>().polygonCount(), Navigation::kMaxPolygons);
    EXPECT_LT(flatDistance(near.transform().position(), wp.transform().position()), 1.0f);
    // This agent starts about 3.4 km from the target, too far to arrive in 20 s, so only a finite
    // position is asked of it.
    EXPECT_TRUE(far.transform().position().isFinite());
}

// A mesh of more polygons than a corridor can be trusted with is refused in one line.
TEST_F(NavTest, MeshOfTooManyPolygonsIsRefusedInOneLine) {
    MemoryLogSink log(e.log());
    block("Floor", {0, -0.5f, 0}, {60, 1, 60});
    for (int i = 0; i < 14; ++i)
        for (int j = 0; j < 14; ++j) block("Pillar", {-26 + i * 4.0f, 1, -26 + j * 4.0f}, {1, 2, 1});
    auto& wp = waypoint({20, 0, 20});
    auto& a = enemy({-28, 0, -28}, &wp);
    seconds(2);
    EXPECT_FALSE(e.service<Navigation>().ready());
    // The line must appear once although frames go on for 2 s, and without a mesh the agent stays
    // where it was put.
    EXPECT_EQ(log.count("polygons, at most"), 1);
    EXPECT_LT(flatDistance(a.transform().position(), {-28, 0, -28}), 0.01f);
}

}  // namespace
