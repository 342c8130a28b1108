// The fight with the real templates: bodies that stand and walk, punches that knock down,
// throws that carry, glass that shatters and clears, and the first arena as shipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "bodies/player_fix_coords.h"
#include "support/framework_reset.h"
#include "breakables/breakables.h"
#include "engine/anim/animator.h"

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "match/menu.h"
#include "scenes/level_world.h"

namespace {

using engine::Vec3;
using scenes::LevelData;
using scenes::LevelWorld;
namespace T = bodies::tuning;

// Each test here gets a new engine from the fixture, describes a small level as data, builds a
// world on that engine and steps it frame by frame while reading positions, hit points, log lines
// and score. The engine has to exist before the world is built, because the world's objects live
// in it, and asking for another engine destroys the previous one. Steering set on the input stays
// in force over later frames until it is changed. Time passes only through frames, so the seconds
// in a test are frame counts times the step. Warnings and errors logged while an engine runs also
// fail the test.
constexpr double kDt = 1.0 / 50.0;

/// A flat 24 m floor with the fall-out zone below it and the fighter at the origin, facing +Z.
LevelData flatLevel() {
    // Pieces are given by centre and full size, so the floor's top is at y = 0 and its edges lie
    // 12 m out in x and z. The fall zone spans y = -9 to -7 and is wider than the floor, so a body
    // leaving over an edge still meets it.
    LevelData L;
    L.name = "test";
    L.targetScore = 1;
    L.fighterHp = 5;
    L.arena.push_back({scenes::PieceKind::Floor, {0, -0.25f, 0}, {24, 0.5f, 24}});
    L.zones.push_back({scenes::ZoneKind::Fall, {0, -8, 0}, {80, 2, 80}});
    return L;
}

/// An enemy that never punches unless asked to.
scenes::EnemySpec calmEnemy(Vec3 at, float yaw = 180, int hp = 3) {
    scenes::EnemySpec s;
    s.spawn = at;
    s.yaw = yaw;
    s.hp = hp;
    // The tests that want a jab overwrite this with 0.3 and also set hitIndex to 30.
    s.hitCounter = 1000;
    return s;
}

Vec3 pos(const engine::GameObject& go) { return go.transform().position(); }
// Leaves height out, so a guide and the hips above it count as being at the same place.
float flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Reads component switches, not the pose: if either one is off the enemy counts as down. A body
// can be standing by this test while leaning, which is why several tests check upright() as well.
bool standing(const scenes::Enemy& n) {
    return n.hips().getComponent<bodies::PlayerFixCoords>()->enabled() &&
           n.hitObject->getComponent<engine::CapsuleCollider>()->enabled();
}

/// Chest above hips and head above chest: the body stands.
bool upright(const scenes::Body& b) {
    // Both gaps must hold at once. With hips at 0.90 the chest has to be above 1.12, and with a
    // chest at 1.20 the head has to be above 1.40. Sideways lean counts only through the height it
    // costs.
    float hips = pos(b.part(T::kHips)).y, chest = pos(b.part(T::kChest)).y, head = pos(b.part(T::kHead)).y;
    return chest > hips + 0.22f && head > chest + 0.2f;
}

/// Fails the test on any warning or error of its engine (component failures, physics resets).
struct Problems {
    // The sink captures this object's address, so the object must stay where it was built; the
    // fixture therefore constructs it in place inside an optional. Lines logged before this point
    // are not collected.
    explicit Problems(engine::Engine& e) : log(e.log()) {
        id = log.addSink([this](engine::LogLevel l, std::string_view line) {
            if (l != engine::LogLevel::Info) lines.emplace_back(line);
        });
    }
    // The sink goes first so that nothing can append to a list that is being destroyed. The log
    // belongs to the engine and is held by reference, so this has to run while the engine is still
    // alive.
    ~Problems() {
        log.removeSink(id);
        EXPECT_TRUE(lines.empty()) << lines.size() << " problems, the first: " << first();
    }
    std::string first() const { return lines.empty() ? "" : lines.front(); }
    engine::Log& log;
    int id;
    std::vector<std::string> lines;
};

/// Owns the engine each arena runs on: a test asks for a fresh one (the last one gone), and
/// every warning or error of any of them fails the test.
class ArenaTest : public ::testing::Test {
protected:
    // Clears statics that an earlier test in the same process may have left, before the first
    // engine is made.
    void SetUp() override { testing_support::resetFrameworkStatics(); }
    void TearDown() override { drop(); }
    // The returned reference, and any world built on it, is good until the next call or the end of
    // the test. Tests that loop keep their world inside the loop body, so it is gone before the
    // next call destroys its engine.
    engine::Engine& fresh(const engine::EngineOptions& o = {}) {
        drop();
        eng = std::make_unique<engine::Engine>(o);
        problems.emplace(*eng);
        return *eng;
    }
    void run(engine::Engine& e, double seconds) {
        // Rounds instead of truncating, so a quotient that comes out a hair under a whole number
        // does not lose a frame: 2.9 s is 145 frames. The count is worked out once, before the
        // first frame.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) e.frame(kDt);
    }

private:
    void drop() {
        // The watcher holds a reference into the engine's log, so it is destroyed before the
        // engine, and the statics are cleared once no engine uses them. With nothing built yet
        // both resets do nothing.
        problems.reset();
        eng.reset();
        testing_support::resetFrameworkStatics();
    }
    // Declared before the watcher on purpose to keep: members are destroyed in reverse order, so
    // even without drop() the watcher would go before the engine it refers to.
    std::unique_ptr<engine::Engine> eng;
    std::optional<Problems> problems;
};

// ---- standing and walking ----

TEST_F(ArenaTest, StandingFighterAndEnemiesStayUprightForTenSeconds) {
    auto& e = fresh();
    auto L = flatLevel();
    L.enemies.push_back(calmEnemy({-1.5f, 0, 3}));
    L.enemies.push_back(calmEnemy({1.5f, 0, 3}));
    LevelWorld w = scenes::buildLevelWorld(e, L, {});
    int bad = 0;
    // Twenty samples half a second apart make the ten seconds. Each sample adds at most one per
    // body, so the final count tells how often a check failed, not for how many frames.
    for (int s = 0; s < 20; ++s) {
        run(e, 0.5);
        bad += !upright(w.fighter.body);
        for (auto& n : w.enemyRigs) bad += !upright(n.body) || !standing(n);
    }
    EXPECT_EQ(bad, 0);
    // They start about 3.35 m away (1.5 to the side, 3 ahead), so ending within 1.6 m shows that
    // they walked and did not merely stay on their feet.
    for (auto& n : w.enemyRigs) EXPECT_LT(flat(pos(*n.guide), pos(*w.guide)), 1.6f) << "enemies came to the fighter";
    EXPECT_NEAR(pos(w.fighter.hips()).y, T::kBody[T::kHips].centre.y, 0.05f);
}

TEST_F(ArenaTest, GuideWalksWhereSteeredAndTheBodyFollowsInStridesWithItsArmsSwinging) {
    auto& e = fresh();
    auto L = flatLevel();
    L.fighterSpawn = {0, 0, -8};
    LevelWorld w = scenes::buildLevelWorld(e, L, {});
    run(e, 0.5);
    // How far ahead of its chest a forearm is, in the chest's own frame (its sway aside).
    auto ahead = [&](int part) { return w.fighter.body.part(T::kChest).transform().inverseTransformPoint(pos(w.fighter.body.part(part))).z; };
    e.input().setSteering(engine::SteerSource::Automation, {0, 1});
    float rightAhead = 0, leftAhead = 0, worstLag = 0;
    // Index 0 is the left arm and 1 the right. The starting extremes lie outside the reach of an
    // arm, so the first sample replaces them.
    float most[2] = {-1, -1}, least[2] = {1, 1}, together = 0;
    for (int i = 0; i < 150; ++i) {
        e.frame(kDt);
        Vec3 hips = pos(w.fighter.hips());
        rightAhead = std::max(rightAhead, pos(w.fighter.body.part(T::kShinR)).z - hips.z);
        leftAhead = std::max(leftAhead, pos(w.fighter.body.part(T::kShinL)).z - hips.z);
        worstLag = std::max(worstLag, flat(pos(w.fighter.body.part(T::kChest)), hips));
        ASSERT_TRUE(upright(w.fighter.body)) << "at frame " << i;
        // Keeps frames 30 to 119, which is 90 frames or 1.8 s. The foot, lag and upright checks
        // above this line still cover all 150 frames.
        if (i < 30 || i >= 120) continue;  // up to speed: three strides
        float l = ahead(T::kForearmL), r = ahead(T::kForearmR);
        most[0] = std::max(most[0], l), least[0] = std::min(least[0], l);
        most[1] = std::max(most[1], r), least[1] = std::min(least[1], r);
        // The product is negative when one forearm is ahead of the chest and the other behind: 0.1
        // and -0.1 give -0.01, while both at 0.1 give +0.01. Summing lets a short moment in step
        // be outweighed by the rest of the stride.
        together += l * r;
    }
    Vec3 g = pos(*w.guide);
    // Three seconds at full speed would be 9 m; asking for 7 leaves 2 m for getting up to speed.
    EXPECT_GT(g.z, -8 + 7.0f) << "3 s at 3 m/s";
    EXPECT_NEAR(g.x, 0, 0.2f);
    EXPECT_LT(flat(pos(w.fighter.hips()), g), 0.01f) << "hips pinned over the guide";
    EXPECT_LT(worstLag, 0.35f) << "the chest keeps over the hips";
    EXPECT_GT(rightAhead, 0.15f) << "the right foot strides out ahead";
    EXPECT_GT(leftAhead, 0.15f) << "and so does the left";
    for (int side : {0, 1}) EXPECT_GT(most[side] - least[side], 0.12f) << (side ? "right" : "left") << " arm swings";
    EXPECT_LT(together, 0) << "one arm forward while the other is back";
    // Steering has to be zeroed explicitly, or the fighter would walk on through the standing
    // check.
    e.input().setSteering(engine::SteerSource::Automation, {0, 0});
    run(e, 1.5);
    EXPECT_LT(std::abs(ahead(T::kForearmL)), 0.08f) << "standing, the arms hang";
    EXPECT_LT(std::abs(ahead(T::kForearmR)), 0.08f);
}

// ---- punches ----

TEST_F(ArenaTest, PunchAtAnEnemyInReachKnocksItDownInNineteenOfTwentyTrials) {
    int down = 0;
    for (int trial = 0; trial < 20; ++trial) {
        engine::EngineOptions opts;
        // The seed is an engine option, so it has to be set before the engine is made. Trials use
        // 1000 to 1019, which makes each trial's placement repeatable and different from the
        // others.
        opts.seed = 1000u + static_cast<std::uint64_t>(trial);
        auto& e = fresh(opts);
        auto& rnd = e.random();
        auto L = flatLevel();
        float yaw = rnd.range(-8.0f, 8.0f);
        engine::Quat turn = engine::Quat::euler(0, yaw, 0);
        // The offset is drawn in the fighter's own frame and then turned by its yaw, so the enemy
        // is 0.8 to 1.0 m ahead whichever way the fighter faces. Braces evaluate left to right, so
        // x is drawn before z; reordering any draw changes every later placement in the trial.
        Vec3 at = turn * Vec3{rnd.range(-0.1f, 0.1f), 0, rnd.range(0.8f, 1.0f)};
        L.fighterYaw = yaw;
        // 180 plus the fighter's yaw turns the enemy back toward it, and the last draw adds up to
        // 20 degrees either way.
        L.enemies.push_back(calmEnemy(at, 180 + yaw + rnd.range(-20.0f, 20.0f)));
        LevelWorld w = scenes::buildLevelWorld(e, L, {});
        run(e, 0.4);
        w.controller->Hit();
        bool knocked = false;
        // Allows 30 frames, 0.6 s, for the punch to land and stops at the first frame that finds
        // the enemy down, so a later rise cannot hide a hit.
        for (int i = 0; i < 30 && !knocked; ++i) {
            e.frame(kDt);
            knocked = !standing(w.enemyRigs[0]);
        }
        down += knocked;
    }
    EXPECT_GE(down, 19);
}

TEST_F(ArenaTest, PunchAtAnEnemyOutOfReachHitsNothing) {
    auto& e = fresh();
    auto L = flatLevel();
    L.enemies.push_back(calmEnemy({0, 0, 1.6f}));
    LevelWorld w = scenes::buildLevelWorld(e, L, {});
    // With its agent running the enemy would walk into reach, and the punches would then prove
    // nothing about distance.
    w.enemyRigs[0].agent->setEnabled(false);
    run(e, 0.4);
    w.controller->Hit();
    run(e, 0.3);
    w.controller->Hit();
    run(e, 0.6);
    EXPECT_TRUE(standing(w.enemyRigs[0]));
    EXPECT_EQ(w.enemies[0]->Hp, 3);
}

TEST_F(ArenaTest, KnockedDownEnemyRisesThreeSecondsLaterWhereItsHipsLay) {
    auto& e = fresh();
    auto L = flatLevel();
    L.enemies.push_back(calmEnemy({0, 0, 0.9f}));
    LevelWorld w = scenes::buildLevelWorld(e, L, {});
    auto& n = w.enemyRigs[0];
    run(e, 0.4);
    w.controller->Hit();
    // The loop ends on the frame that finds the enemy down, so the waits below are measured from
    // the knockdown. The cap of 30 frames turns a missed punch into a failed assertion instead of
    // an endless loop.
    int frames = 0;
    while (standing(n) && frames < 30) e.frame(kDt), ++frames;
    ASSERT_FALSE(standing(n));
    EXPECT_EQ(n.fall->Hp, 2);
    // This wait and the 0.2 s one below bracket the rise: still down at 2.9 s, standing at 3.1 s.
    run(e, 2.9);
    EXPECT_FALSE(standing(n)) << "still down just before 3 s";
    // Taken just before the rise, since getting up moves the guide to where the hips are at that
    // time and not to where the punch landed.
    Vec3 lay = pos(n.hips());
    EXPECT_GT(flat(lay, {0, 0, 0.9f}), 0.5f) << "the punch carried it away";
    run(e, 0.2);
    ASSERT_TRUE(standing(n));
    EXPECT_LT(flat(pos(*n.guide), lay), 0.3f) << "up where the hips lay";
    // Its head nods while it walks back, below the upright line on some frames (which ones
    // differs between x86-64 and arm64); once there it stands upright on every frame.
    run(e, 1.5);
    for (int i = 0; i < 25; ++i) {
        e.frame(kDt);
        ASSERT_TRUE(upright(n.body)) << "frame " << i << " of its stand";
    }
}

TEST_F(ArenaTest, EnemyJabFellsTheFighterWhoStandsUpOnTheFloorTwoSecondsLater) {
    auto& e = fresh();
    auto L = flatLevel();
    auto jabber = calmEnemy({0, 0, 0.85f});
    jabber.hitCounter = 0.3f;
    jabber.hitIndex = 30;
    L.enemies.push_back(jabber);
    LevelWorld w = scenes::buildLevelWorld(e, L, {});
    // Waits at most 100 frames, 2 s, for the first lost hit point; the times below count from that
    // hit.
    int frames = 0;
    while (w.fall->Hp == 5 && frames < 100) e.frame(kDt), ++frames;
    ASSERT_EQ(w.fall->Hp, 4) << "one jab, one HP";
    EXPECT_FALSE(w.fighter.pin->enabled()) << "limp";
    // The checks fall at 1.0, 2.5 and 3.5 s after the hit: lying on the floor, pinned again once
    // 2.2 s have passed, then fully upright.
    run(e, 1.0);
    EXPECT_LT(pos(w.fighter.hips()).y, 0.6f) << "down on the floor";
    run(e, 1.5);
    EXPECT_TRUE(w.fighter.pin->enabled()) << "pinned again after 2.2 s";
    run(e, 1.0);
    EXPECT_NEAR(pos(*w.guide).y, T::kGuideHeight, 0.05f) << "the guide stands on the floor, not in it";
    EXPECT_TRUE(upright(w.fighter.body));
}

TEST_F(ArenaTest, AHeavysJabThrowsTheFighterBackFartherThanAStandardOneAndStillCostsOneHp) {
    // The fighter faces +Z with the enemy ahead; the jab comes from the front, pushing to -Z.
    auto knockBack = [&](scenes::EnemyKind kind) {
        // Each call replaces the engine, so the lambda hands back a plain distance and keeps no
        // reference to the world it measured.
        auto& e = fresh();
        auto L = flatLevel();
        auto n = calmEnemy({0, 0, 0.85f});
        n.kind = kind;
        n.hitCounter = 0.3f;
        n.hitIndex = 30;
        L.enemies.push_back(n);
        LevelWorld w = scenes::buildLevelWorld(e, L, {});
        const Vec3 start = pos(w.fighter.hips());
        int frames = 0;
        while (w.fall->Hp == 5 && frames < 100) e.frame(kDt), ++frames;
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // lambda that returns a float.
        EXPECT_EQ(w.fall->Hp, 4) << scenes::kindRow(kind).name << ": one jab, one HP";
        run(e, 1.0);
        // Start minus end, so a push toward -Z comes out positive: from z = 0 to z = -1.2 is 1.2
        // m.
        return start.z - pos(w.fighter.hips()).z;
    };
    float standard = knockBack(scenes::EnemyKind::Standard), heavy = knockBack(scenes::EnemyKind::Heavy);
    EXPECT_GT(heavy, standard + 0.4f) << "standard " << standard << " m, heavy " << heavy << " m";
    EXPECT_LT(heavy, 4.0f) << "a shove, not a launch";
}

// ---- bodies that never lock ----

/// Lets an enemy go limp as a knockdown does, without the knock.
void goLimp(scenes::Enemy& n) {
    // Turning this component off is enough for standing() to report the enemy as down. Hit points,
    // the hit capsule and the agent are left alone, so a test that needs the agent off has to do
    // that itself.
    n.hips().getComponent<bodies::PlayerFixCoords>()->setEnabled(false);
    n.head().getComponent<engine::ConstantForce>()->setEnabled(false);
    n.controller->setEnabled(false);
    n.head().getComponent<engine::Rigidbody>()->setConstraints(engine::FreezeNone);
    n.hips().getComponent<engine::Rigidbody>()->setConstraints(engine::FreezeNone);
}

TEST_F(ArenaTest, AnEnemyStoppedBesideTheFighterTurnsToFaceItButNotOnceItIsDown) {
    // The second pass is the counterpart of the first: the same placement, but limp, must not
    // turn.
    for (bool down : {false, true}) {
        SCOPED_TRACE(down ? "knocked down" : "standing");
        auto& e = fresh();
        auto L = flatLevel();
        L.enemies.push_back(calmEnemy({1.0f, 0, 0}, 0));  // at the fighter's side, looking past it
        LevelWorld w = scenes::buildLevelWorld(e, L, {});
        auto& n = w.enemyRigs[0];
        // Without the agent the enemy does not walk, so a turn cannot be a side effect of walking
        // toward the fighter.
        n.agent->setEnabled(false);
        if (down) goLimp(n);
        run(e, 0.8);
        Vec3 f = n.guide->transform().forward(), to = pos(*w.guide) - pos(*n.guide);
        // Heading only, with height left out. The enemy starts with forward (0, 1) and the fighter
        // at (-1, 0) in x and z, so the cosine is 0 and the angle 90 degrees. Rounding can push
        // the cosine just past 1, where acos gives NaN, hence the clamp.
        float angle = std::acos(std::clamp((f.x * to.x + f.z * to.z) / std::hypot(f.x, f.z) / std::hypot(to.x, to.z), -1.0f, 1.0f)) *
                      engine::kRad2Deg;
        if (down)
            EXPECT_GT(angle, 45.0f);
        else
            EXPECT_LT(angle, 10.0f);
    }
}

TEST_F(ArenaTest, TwoPartsOfOneBodyOverlappingAtTwentyMetresPerSecondSeparateWithinASecond) {
    struct Case {
        int a, b;
        float height;  // above the floor: falling fast, as after a ledge
    };
    for (Case c : {Case{T::kForearmR, T::kThighL, 0}, Case{T::kForearmL, T::kShinR, 0}, Case{T::kThighR, T::kForearmR, 12},
                   Case{T::kUpperArmL, T::kThighL, 25}}) {
        auto& e = fresh();
        auto L = flatLevel();
        L.enemies.push_back(calmEnemy({0, 0, 3}));
        LevelWorld w = scenes::buildLevelWorld(e, L, {});
        auto& n = w.enemyRigs[0];
        run(e, 0.2);
        goLimp(n);
        // Moves the root, so all parts rise together and the pose is kept; the cases with height 0
        // stay at the floor.
        n.freeForm->transform().translate({0, c.height, 0});
        e.frame(kDt);
        auto& ra = *n.body.part(c.a).getComponent<engine::Rigidbody>();
        auto& rb = *n.body.part(c.b).getComponent<engine::Rigidbody>();
        Vec3 at = pos(n.body.part(c.b));
        // Puts the two centres 2 cm apart, deep inside each other. The position of the second part
        // is read first so that the offset is taken from where it is now.
        n.body.part(c.a).transform().setPosition(at + Vec3{0.02f, 0, 0});
        // The first part sits on the +X side and is sent to -X while the second goes to +X, so
        // they are driven into each other at 40 m/s relative speed.
        ra.setVelocity({-20, -5, 0});
        rb.setVelocity({20, -5, 0});
        run(e, 1.0);
        float reach = T::kBody[static_cast<std::size_t>(c.a)].size.x + T::kBody[static_cast<std::size_t>(c.b)].size.x;
        EXPECT_GT(distance(pos(n.body.part(c.a)), pos(n.body.part(c.b))), reach - 0.02f)
            << T::kBody[static_cast<std::size_t>(c.a)].name << " and " << T::kBody[static_cast<std::size_t>(c.b)].name;
        // Each of the two parts starts at about 20.6 m/s (20 sideways, 5 down), so the limit of 25
        // catches contact or joint forces that keep adding speed.
        for (auto* body : n.body.bodies) EXPECT_LT(body->velocity().length(), 25.0f) << "nothing is being driven on";
    }
}

// ---- the jump ----

TEST_F(ArenaTest, AJumpOnTheGroundLiftsTheHipsAndTheFighterLandsAndWalksOn) {
    auto& e = fresh();
    auto L = flatLevel();
    LevelWorld w = scenes::buildLevelWorld(e, L, {});
    run(e, 0.5);
    const float standY = pos(w.fighter.hips()).y;
    ASSERT_TRUE(w.fighter.jump->jumpInd) << "the sensor feels the floor";
    w.fighter.jump->jump();
    float peak = standY;
    bool leftGround = false;
    // 75 frames, 1.5 s, cover both the rise and the landing. The sensor is latched over the loop
    // because by the end it has to read grounded again.
    for (int i = 0; i < 75; ++i) {
        e.frame(kDt);
        peak = std::max(peak, pos(w.fighter.hips()).y);
        leftGround = leftGround || !w.fighter.jump->jumpInd;
    }
    EXPECT_GE(peak - standY, 0.4f) << "the hips go up with the guide";
    EXPECT_TRUE(leftGround);
    EXPECT_NEAR(pos(w.fighter.hips()).y, standY, 0.05f) << "landed";
    EXPECT_TRUE(upright(w.fighter.body));
    EXPECT_TRUE(w.fighter.jump->jumpInd);
    // In the air a jump only logs.
    w.fighter.jump->jump();
    e.frame(kDt);
    // Set by hand so that the next call takes the in-the-air path whatever the sensor last
    // reported. What that path logs has to be at Info level, since the fixture fails on anything
    // above it.
    w.fighter.jump->jumpInd = false;
    w.fighter.jump->jump();
    run(e, 0.3);
    // Read after the jumps, so only the distance walked from here on counts.
    Vec3 from = pos(*w.guide);
    e.input().setSteering(engine::SteerSource::Automation, {0, 1});
    run(e, 1.0);
    EXPECT_GT(pos(*w.guide).z - from.z, 2.0f) << "walks on after landing";
    EXPECT_TRUE(upright(w.fighter.body));
}

// ---- falls out of the arena ----

struct FallOutWatch {
    // The lowest height starts above any real one so that the first frame replaces it. The fall
    // speed is kept as a positive number and stays 0 if the hips never move down.
    float lowest = 1e9f, fastestDown = 0;
};

/// Runs `frames` frames of 1/60 s and notes how the hips went.
FallOutWatch watchHips(engine::Engine& e, const scenes::Fighter& f, int frames) {
    FallOutWatch out;
    for (int i = 0; i < frames; ++i) {
        e.frame(1.0 / 60);
        out.lowest = std::min(out.lowest, pos(f.hips()).y);
        // The hips' body may be switched off once the fall is over; its velocity is then skipped,
        // while the height is still recorded.
        if (auto* rb = f.hips().getComponent<engine::Rigidbody>(); rb && rb->enabled())
            out.fastestDown = std::max(out.fastestDown, -rb->velocity().y);
    }
    return out;
}

TEST_F(ArenaTest, AFighterWhoWalksIntoTheFallZoneDropsLimpAndLosesWithNoErrorAfterwards) {
    auto& e = fresh();
    // Made after the engine whose log it listens to, and gone at the end of the test body, before
    // TearDown destroys that engine.
    engine::MemoryLogSink logs(e.log());
    auto L = flatLevel();
    // The floor ends at z = 12, so the fighter has 2 m to walk before the drop.
    L.fighterSpawn = {0, 0, 10};
    L.enemies.push_back(calmEnemy({-3, 0, -3}));
    LevelWorld w = scenes::buildLevelWorld(e, L, {});
    run(e, 0.5);
    w.controller->Pick();  // holding nothing: the grab simply closes again
    e.input().setSteering(engine::SteerSource::Automation, {0, 1});
    int frames = 0;
    while (logs.count("掉落死亡") == 0 && frames < 400) e.frame(1.0 / 60), ++frames;
    ASSERT_EQ(logs.count("掉落死亡"), 1) << "walked off the edge and into the zone";
    auto seen = watchHips(e, w.fighter, 300);
    EXPECT_EQ(w.fall->Hp, 0);
    EXPECT_TRUE(w.ui.losePan->activeSelf());
    EXPECT_FALSE(w.ui.controls->activeSelf());
    EXPECT_LT(seen.lowest, -6.0f);
    EXPECT_GT(seen.fastestDown, 5.0f) << "it dropped, it did not hang at the zone";
    EXPECT_LT(pos(w.fighter.hips()).y, -6.0f);
    EXPECT_EQ(logs.count("掉落死亡"), 1) << "the fall death runs once";
    EXPECT_FALSE(w.fighter.hips().getComponent<engine::Rigidbody>()->enabled()) << "far below, at rest";
    w.controller->Hit();  // keys and buttons after the loss do nothing harmful
    w.fighter.jump->jump();
    run(e, 1.0);
}

TEST_F(ArenaTest, AFighterKnockedOverTheEdgeRunsTheWholeFallDeath) {
    auto& e = fresh();
    engine::MemoryLogSink logs(e.log());
    auto L = flatLevel();
    // The edge is at z = -12, 0.8 m behind the fighter. It faces +Z with the enemy 0.85 m ahead,
    // so the jab pushes it back over that edge.
    L.fighterSpawn = {0, 0, -11.2f};
    auto jabber = calmEnemy({0, 0, -10.35f});
    jabber.hitCounter = 0.3f;
    jabber.hitIndex = 30;
    L.enemies.push_back(jabber);
    LevelWorld w = scenes::buildLevelWorld(e, L, {});
    int frames = 0;
    while (logs.count("掉落死亡") == 0 && frames < 400) e.frame(1.0 / 60), ++frames;
    ASSERT_EQ(logs.count("玩家被敌人攻击"), 1);
    ASSERT_EQ(logs.count("掉落死亡"), 1) << "limp, with its hit volume off, it still meets the zone";
    watchHips(e, w.fighter, 300);
    EXPECT_EQ(w.fall->Hp, 0);
    EXPECT_TRUE(w.ui.losePan->activeSelf());
    EXPECT_FALSE(w.ui.controls->activeSelf());
    EXPECT_LT(pos(w.fighter.hips()).y, -6.0f) << "the pending stand-up found no guide and stayed quiet";
}

// Each writer adds its own point once per body: out by hit points, then into the fall-out zone, is two.
TEST_F(ArenaTest, AnEnemyOutByHitPointsThatFallsOffAddsASecondPoint) {
    struct Case {
        int hp;
        int score;
    };
    // With 1 hit point the punch takes the enemy out for one point and the zone adds another,
    // making 2. With 3 it still has 2 left after the punch, so only the zone scores.
    for (Case c : {Case{1, 2}, Case{3, 1}}) {  // out by the punch, or only knocked down then falling
        auto& e = fresh();
        auto L = flatLevel();
        L.targetScore = 10;  // no win meanwhile
        L.arena[0] = {scenes::PieceKind::Floor, {0, -0.25f, -10}, {24, 0.5f, 24}};  // the edge 2 m ahead
        L.enemies.push_back(calmEnemy({0, 0, 1.6f}, 180, c.hp));
        LevelWorld w = scenes::buildLevelWorld(e, L, {});
        auto& n = w.enemyRigs[0];
        auto* menu = w.canvas->getComponent<match::Menu>();
        run(e, 0.2);
        n.agent->setEnabled(false);
        // From about z = 1.6 this puts the hips near 2.2, just beyond the edge at 2, so the limp
        // body has no floor under them.
        n.hips().transform().setPosition(pos(n.hips()) + Vec3{0, 0, 0.6f});
        run(e, 0.1);
        // Hands the fist's collider straight to the hit handler, so the knock does not depend on a
        // punch's timing or reach.
        n.fall->onTriggerEnter(*w.fighter.rightFist->getComponent<engine::BoxCollider>());
        // Carry the limp body over the edge.
        n.hips().getComponent<engine::Rigidbody>()->setVelocity({0, 2, 4});
        run(e, 3.0);
        EXPECT_LT(pos(n.hips()).y, -8.0f) << "hp " << c.hp;
        EXPECT_EQ(menu->Score, c.score) << "hp " << c.hp;
        run(e, 3.0);
        EXPECT_EQ(menu->Score, c.score) << "hp " << c.hp << ": each writer once";
    }
    // So a level may ask for twice its enemies: two, out by punches and dropped off, win a target of 4.
    auto& e = fresh();
    auto L = flatLevel();
    L.targetScore = 4;
    L.arena[0] = {scenes::PieceKind::Floor, {0, -0.25f, -10}, {24, 0.5f, 24}};
    // One hit point each, so each enemy brings two points, one for being out and one for the zone:
    // 2 x 2 reaches the target of 4.
    L.enemies.push_back(calmEnemy({-0.6f, 0, 1.6f}, 180, 1));
    L.enemies.push_back(calmEnemy({0.6f, 0, 1.6f}, 180, 1));
    LevelWorld w = scenes::buildLevelWorld(e, L, {});
    auto* menu = w.canvas->getComponent<match::Menu>();
    run(e, 0.2);
    for (auto& n : w.enemyRigs) {
        n.agent->setEnabled(false);
        n.hips().transform().setPosition(pos(n.hips()) + Vec3{0, 0, 0.6f});
    }
    run(e, 0.1);
    for (auto& n : w.enemyRigs) {
        n.fall->onTriggerEnter(*w.fighter.rightFist->getComponent<engine::BoxCollider>());
        n.hips().getComponent<engine::Rigidbody>()->setVelocity({0, 2, 4});
    }
    run(e, 3.0);
    for (auto& n : w.enemyRigs) EXPECT_LT(pos(n.hips()).y, -8.0f);
    EXPECT_EQ(menu->Score, 4);
    EXPECT_TRUE(menu->iswin) << "won at 4 of 4";
}

// ---- grab and throw ----

TEST_F(ArenaTest, ThrownEnemyFliesAnArcOfThreeMetresAndBowlsOverAnother) {
    auto& e = fresh();
    auto L = flatLevel();
    L.enemies.push_back(calmEnemy({0, 0, 0.85f}));
    L.enemies.push_back(calmEnemy({0.3f, 0, 4.2f}));
    LevelWorld w = scenes::buildLevelWorld(e, L, {});
    auto& thrown = w.enemyRigs[0];
    auto& other = w.enemyRigs[1];
    other.agent->setEnabled(false);  // it stands its ground in the path
    run(e, 0.4);
    // The same pair of calls does both jobs: with empty hands it grabs the enemy in reach, and
    // when repeated while holding one it throws.
    w.controller->Pick();
    w.controller->throwEnemy();
    run(e, 0.3);
    ASSERT_TRUE(thrown.grabbed->activeSelf()) << "held after the grab";
    ASSERT_FALSE(thrown.freeForm->activeSelf());
    run(e, 1.0);
    w.controller->Pick();
    w.controller->throwEnemy();
    // No frame runs between the throw and this check, so the free body is back within the call
    // itself, and the position read next is the true launch point.
    ASSERT_TRUE(thrown.freeForm->activeSelf());
    Vec3 from = pos(thrown.hips());
    float peak = from.y;
    for (int i = 0; i < 75; ++i) {
        e.frame(kDt);
        peak = std::max(peak, pos(thrown.hips()).y);
    }
    Vec3 to = pos(thrown.hips());
    EXPECT_GE(flat(from, to), 3.0f);
    EXPECT_GT(peak, from.y + 0.1f) << "an arc, not a shove";
    EXPECT_EQ(thrown.body.part(T::kChest).tag(), "PlayerFists") << "its parts hurt until it rises";
    EXPECT_FALSE(standing(other)) << "bowled over";
    EXPECT_EQ(other.fall->Hp, 2);
    EXPECT_EQ(thrown.fall->Hp, 3) << "a throw costs the thrown nothing";
    // With the 75 frames above this makes 3.5 s since the throw, past the 3 s at which the body
    // rises and its tag is put back.
    run(e, 2.0);
    EXPECT_TRUE(standing(thrown)) << "up 3 s after the throw";
    EXPECT_EQ(thrown.body.part(T::kChest).tag(), "Untagged");
}

TEST_F(ArenaTest, EnemyCarriedAcrossTheArenaIsThrownWholeTheWayTheFighterFaces) {
    auto& e = fresh();
    auto L = flatLevel();
    L.enemies.push_back(calmEnemy({0, 0, 0.85f}));
    LevelWorld w = scenes::buildLevelWorld(e, L, {});
    auto& held = w.enemyRigs[0];
    run(e, 0.4);
    w.controller->Pick();
    w.controller->throwEnemy();
    run(e, 0.3);
    ASSERT_TRUE(held.grabbed->activeSelf());
    e.input().setSteering(engine::SteerSource::Automation, {1, 0});
    run(e, 2.0);
    e.input().setSteering(engine::SteerSource::Automation, {});
    run(e, 0.2);
    EXPECT_LT(flat(pos(*held.grabbed), pos(*w.fighter.player)), 1e-3f) << "the held model rides on the fighter";
    w.controller->Pick();
    w.controller->throwEnemy();
    Vec3 from = pos(held.hips());
    float worst = 0;
    for (int i = 0; i < 60; ++i) {
        e.frame(kDt);
        // Looks through every joint in the scene each frame and keeps those under the thrown body,
        // so strain in the other bodies does not count.
        for (auto* j : e.findObjectsOfType<engine::CharacterJoint>())
            if (j->gameObject().transform().isChildOf(held.freeForm->transform())) worst = std::max(worst, j->pivotError());
    }
    Vec3 to = pos(held.hips());
    EXPECT_GT(to.x - from.x, 3.0f) << "thrown along +X, where the fighter walked and faces";
    EXPECT_LT(std::abs(to.z - from.z), 1.0f);
    EXPECT_LT(worst, 0.25f) << "the body flies in one piece, stretched at the launch and the landing at most";
}

// ---- glass ----

TEST_F(ArenaTest, PunchedPaneShattersAndItsPiecesAreGoneWithinEightPointTwoSeconds) {
    auto& e = fresh();
    auto L = flatLevel();
    L.panes.push_back({scenes::PaneKind::Glass, {0, 1.0f, 0.75f}});
    LevelWorld w = scenes::buildLevelWorld(e, L, {});
    run(e, 0.4);
    w.controller->Hit();
    run(e, 0.6);
    ASSERT_EQ(e.find("Glass"), nullptr) << "the pane broke";
    auto shards = e.findObjectsOfType<breakables::Debris>();
    EXPECT_GE(shards.size(), 12u);
    EXPECT_LE(shards.size(), 30u);
    ASSERT_NE(e.find("crashed glass(Clone)"), nullptr);
    // The 0.6 s already run plus 7.6 s make the 8.2 s.
    run(e, 7.6);  // 8.2 s after the punch
    EXPECT_TRUE(e.findObjectsOfType<breakables::Debris>(true).empty());
    EXPECT_EQ(e.find("crashed glass(Clone)", true), nullptr);
}

// ---- the first arena ----

std::filesystem::path levelFile(int n) {
    // Without the variable the path is relative to the working directory, so the test then has to
    // be started from the source root. Level 1 gives data/levels/level1.json under it.
    const char* src = std::getenv("RAGBRAWL_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / "data" / "levels" / ("level" + std::to_string(n) + ".json");
}

TEST_F(ArenaTest, FirstArenaLoadsAndWiresEverySlotNameAndTag) {
    auto load = scenes::loadLevel(levelFile(1));
    // Stops here on a failed load, because the level is dereferenced when the world is built.
    ASSERT_TRUE(load.level) << load.error;
    auto& e = fresh();
    LevelWorld w = scenes::buildLevelWorld(e, *load.level, {});
    EXPECT_EQ(w.canvas->getComponent<match::Menu>()->targetScore, 2);
    ASSERT_EQ(w.enemies.size(), 2u);
    auto slots = w.controller->slots();
    // There are six slots and two enemies: slots 0 and 1 must match the rigs in the same order,
    // and 2 to 5 must stay empty.
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        if (i < w.enemyRigs.size()) {
            EXPECT_EQ(slots[i].grabbed, w.enemyRigs[i].grabbed);
            EXPECT_EQ(slots[i].enemy, w.enemyRigs[i].freeForm);
            EXPECT_EQ(slots[i].colforhit, &w.enemies[i]->gameObject());
            EXPECT_EQ(w.enemies[i]->throwCols.size(), 11u);
        } else {
            EXPECT_EQ(slots[i].grabbed, nullptr);
        }
    }
    struct Named { const char* name; const char* tag; };
    for (auto [name, tag] : {Named{"RightGrab", "Grabs"}, Named{"LeftGrab", "Grabs"}, Named{"RightThrow", "Untagged"},
                             Named{"LeftThrow", "Untagged"}, Named{"RightFist", "PlayerFists"}, Named{"ColPlayer", "Untagged"},
                             Named{"FallTrigger", "Untagged"}, Named{"TutorTrigger", "Untagged"}, Named{"Main Camera", "MainCamera"},
                             Named{"Wall", "forCrashes"}}) {
        auto* go = e.find(name, true);
        ASSERT_NE(go, nullptr) << name;
        EXPECT_EQ(go->tag(), tag) << name;
    }
    // Two fists for each of the two enemies.
    EXPECT_EQ(e.findWithTag("EnemyFists").size(), 4u);
    // The fighter's own fall-out scores nothing; an enemy's shows no loss panel.
    EXPECT_FALSE(w.fighter.pin->MenuSc);
    EXPECT_EQ(w.fighter.pin->losePan.get(), w.ui.losePan);
    for (auto& n : w.enemyRigs) {
        auto* pin = n.hips().getComponent<bodies::PlayerFixCoords>();
        EXPECT_EQ(pin->MenuSc.get(), w.canvas);
        EXPECT_FALSE(pin->losePan);
    }
    run(e, 2.0);
    EXPECT_TRUE(upright(w.fighter.body));
    // Left alone, the enemies walk up and punch; the fighter goes down and gets up again.
    int hp = w.fall->Hp;
    run(e, 8.0);
    EXPECT_LT(w.fall->Hp, hp);
}

TEST_F(ArenaTest, HeavyAndJabberEnemiesWalkAtTheirOwnPaceAndLookTheirPart) {
    LevelData L = flatLevel();
    for (auto kind : {scenes::EnemyKind::Standard, scenes::EnemyKind::Heavy, scenes::EnemyKind::Jabber}) {
        // The count so far spreads them out: x is -2, 0 and 2. The order of the kinds also fixes
        // the indices used below: 0 standard, 1 heavy, 2 jabber.
        auto spec = calmEnemy({static_cast<float>(L.enemies.size()) * 2 - 2, 0, 5});
        spec.kind = kind;
        L.enemies.push_back(spec);
    }
    auto& e = fresh();
    LevelWorld w = scenes::buildLevelWorld(e, L, {});
    ASSERT_EQ(w.enemyRigs.size(), 3u);
    auto speed = [&](int i) { return w.enemyRigs[i].agent->speed; };
    auto fistSize = [&](int i) { return w.enemyRigs[i].rightFist->getComponent<engine::BoxCollider>()->size().y; };
    // Reads the drawn size, which differs by kind, as opposed to the collider size compared
    // further down, which must not.
    auto chestLook = [&](int i) { return w.enemyRigs[i].body.part(T::kChest).getComponent<engine::MeshRenderer>()->size.y; };
    EXPECT_LT(speed(1), speed(0)) << "the heavy is slower";
    EXPECT_GT(speed(2), speed(0)) << "the jabber quicker";
    EXPECT_GT(fistSize(1), fistSize(0)) << "the heavy reaches further";
    EXPECT_GT(chestLook(1), chestLook(0));
    EXPECT_LT(chestLook(2), chestLook(0));
    // Bodies are the shared ragdoll: the same colliders, so every kind stands and falls alike.
    EXPECT_EQ(w.enemyRigs[1].body.part(T::kChest).getComponent<engine::BoxCollider>()->size(),
              w.enemyRigs[0].body.part(T::kChest).getComponent<engine::BoxCollider>()->size());
    run(e, 3.0);
    for (auto& n : w.enemyRigs) EXPECT_TRUE(upright(n.body));
}

}  // namespace

// Sits after the unnamed namespace closes, yet still sees the fixture and helpers, since their
// names stay visible throughout this source file.
TEST_F(ArenaTest, APunchIsAJabAtChestHeightTowardTheFacingAndTheArmHangsAgainAfter) {
    auto& e = fresh();
    LevelWorld w = scenes::buildLevelWorld(e, flatLevel(), {});
    run(e, 0.5);
    // Measures in the guide's frame, so a step or turn of the fighter does not show up as arm
    // movement.
    auto local = [&](int part) { return w.guide->transform().inverseTransformPoint(pos(w.fighter.body.part(part))); };
    const Vec3 hangL = local(T::kForearmL), hangR = local(T::kForearmR);
    for (int k = 0; k < 4; ++k) {  // alternating fists, one every 0.6 s
        SCOPED_TRACE("punch " + std::to_string(k));
        bool right = k % 2 == 0;
        int hand = right ? T::kForearmR : T::kForearmL, other = right ? T::kForearmL : T::kForearmR;
        w.controller->Hit();
        // Keeps the whole position from the frame where the fist is furthest ahead, so the
        // sideways and height checks below apply to the end of the jab and not to its wind-up.
        // Starting at z = -1 lets the first frame replace it.
        Vec3 peak{0, 0, -1};
        float otherWide = 0;
        for (int f = 0; f < 30; ++f) {
            e.frame(kDt);
            Vec3 a = local(hand);
            if (a.z > peak.z) peak = a;
            otherWide = std::max(otherWide, std::abs(local(other).x));
        }
        EXPECT_GT(peak.z, 0.5f) << "the fist goes out ahead";
        EXPECT_LT(std::abs(peak.x), 0.2f) << "toward the middle, not out to the side";
        EXPECT_LT(peak.y, 0.88f) << "at chest height (the chest's centre is 0.77 over the guide), not swung overhead";
        EXPECT_LT(otherWide, 0.33f) << "the other arm stays by the side";
        // Read after the 30th frame, just before the next punch starts, so it also shows that each
        // jab begins from a hanging arm.
        Vec3 back = local(hand), hang = right ? hangR : hangL;
        EXPECT_LT((back - hang).length(), 0.2f) << "0.6 s later the arm hangs again";
    }
}
