// A crowd takes turns: in the shipped levels with a crowd, a fighter who gets up gets a moment
// on its feet, no more enemies swing at once than the level allows, and nobody's fists stay live
// after the punch they belong to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/physics/physics.h"
#include "scenes/level_world.h"
#include "support/framework_reset.h"

namespace {

constexpr double kDt = 1.0 / 50.0;

std::filesystem::path levelFile(int n) {
    const char* src = std::getenv("RAGBRAWL_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / "data" / "levels" / ("level" + std::to_string(n) + ".json");
}

bool live(engine::GameObject* fist) { return fist && fist->getComponent<engine::BoxCollider>()->enabled(); }

TEST(Crowd, AFighterWhoStandsStillInACrowdGetsItsMomentAfterEveryRiseAndTheCrowdTakesTurns) {
    for (int level : {4, 5, 6}) {
        SCOPED_TRACE("level " + std::to_string(level));
        testing_support::resetFrameworkStatics();
        auto load = scenes::loadLevel(levelFile(level));
        ASSERT_TRUE(load.level) << load.error;
        engine::Engine e;
        scenes::LevelWorld w = scenes::buildLevelWorld(e, *load.level, {});
        ASSERT_NE(w.crowd, nullptr);
        ASSERT_TRUE(load.level->crowd);
        const int swingers = load.level->crowd->swingersAtOnce;
        const double grace = load.level->crowd->riseGrace;
        auto& hitVolume = *w.fall->gameObject().getComponent<engine::CapsuleCollider>();
        double t = 0, rose = -1;
        bool up = true;
        int rises = 0, falls = 0, mostPunching = 0, mostTurns = 0;
        while (w.fall->Hp > 0 && t < 90) {
            e.frame(kDt);
            t += kDt;
            bool nowUp = hitVolume.enabled();
            if (nowUp && !up) rose = t, ++rises;
            if (!nowUp && up) {
                ++falls;
                if (rose >= 0) {
                    EXPECT_GE(t - rose, grace - 1e-6) << "knocked down again " << t - rose << " s after rising at " << rose;
                }
                rose = -1;
            }
            up = nowUp;
            int punching = 0;
            for (auto& n : w.enemyRigs) punching += live(n.rightFist) || live(n.leftFist);
            mostPunching = std::max(mostPunching, punching);
            mostTurns = std::max(mostTurns, w.crowd->turnsTaken());
        }
        EXPECT_LE(w.fall->Hp, 0) << "the crowd still wins against a fighter who stands still";
        EXPECT_GE(rises, 3);
        EXPECT_EQ(falls, rises + 1) << "every rise ended in one more knock-down, the last one for good";
        EXPECT_LE(mostTurns, swingers);
        EXPECT_GE(mostTurns, 1);
        EXPECT_LE(mostPunching, swingers) << "more enemies punched at once than take turns";
    }
}

TEST(Crowd, AnEnemyKnockedDownMidPunchTakesItsLiveFistsDownWithIt) {
    testing_support::resetFrameworkStatics();
    scenes::LevelData L;
    L.name = "test";
    L.fighterHp = 5;
    L.arena.push_back({scenes::PieceKind::Floor, {0, -0.25f, 0}, {24, 0.5f, 24}});
    L.zones.push_back({scenes::ZoneKind::Fall, {0, -8, 0}, {80, 2, 80}});
    scenes::EnemySpec spec;
    spec.spawn = {0, 0, 0.85f};
    spec.hitCounter = 0.3f;
    spec.hitIndex = 30;
    L.enemies.push_back(spec);
    engine::Engine e;
    scenes::LevelWorld w = scenes::buildLevelWorld(e, L, {});
    // Keep the fighter out of the punch's way: only the fist's own state is under test.
    w.fall->gameObject().getComponent<engine::CapsuleCollider>()->setEnabled(false);
    EXPECT_EQ(w.crowd, nullptr) << "no crowd block, no turns";
    scenes::Enemy& n = w.enemyRigs[0];
    int frames = 0;
    while (!live(n.rightFist) && frames < 100) e.frame(kDt), ++frames;
    ASSERT_TRUE(live(n.rightFist)) << "the enemy never punched";
    auto& stick = e.createObject("Stick");
    stick.setTag("PlayerFists");
    n.fall->onTriggerEnter(stick.addComponent<engine::BoxCollider>());
    EXPECT_FALSE(n.colforStop->activeSelf()) << "knocked down";
    for (int i = 0; i < 50; ++i) e.frame(kDt);
    EXPECT_FALSE(live(n.rightFist)) << "the right fist stayed live after its enemy went down";
    EXPECT_FALSE(live(n.leftFist));
}

TEST(Crowd, WithoutACrowdBlockEachEnemyCountsDownAndPunchesOnItsOwnCounterThroughAPause) {
    testing_support::resetFrameworkStatics();
    // A level file without "crowd": two enemies in reach of a fighter who stands still.
    auto load = scenes::parseLevel(R"({
      "fighter": {"hp": 5, "spawn": [0, 0, 0]},
      "arena": [{"kind": "floor", "center": [0, -0.25, 0], "size": [24, 0.5, 24]}],
      "enemies": [{"spawn": [0, 0, 0.85], "hitIndex": 1.0, "hitCounter": 0.3},
                  {"spawn": [0.85, 0, 0], "yaw": 270, "hitIndex": 1.0, "hitCounter": 0.3}],
      "zones": [{"kind": "fall", "center": [0, -8, 0], "size": [80, 2, 80]}]
    })",
                                   "plain.json");
    ASSERT_TRUE(load.level) << load.error;
    ASSERT_FALSE(load.level->crowd);
    engine::Engine e;
    scenes::LevelWorld w = scenes::buildLevelWorld(e, *load.level, {});
    EXPECT_EQ(w.crowd, nullptr);
    EXPECT_EQ(e.find("Crowd"), nullptr) << "no component holds the timers";
    // Blows do not knock this fighter down: the counters alone are under test.
    w.fall->gameObject().getComponent<engine::CapsuleCollider>()->setEnabled(false);
    const float step = engine::Time::fixedDeltaTime;
    auto counters = [&] {
        std::vector<float> c;
        for (auto& n : w.enemyRigs) c.push_back(n.pursuit->hitCounter);
        return c;
    };
    // Both come into reach together and count down one physics step at a time, side by side.
    int frames = 0;
    while (counters()[0] >= 0.3f && frames < 50) e.frame(kDt), ++frames;
    ASSERT_LT(frames, 50) << "the fighter never came into reach";
    std::vector<float> before = counters();
    for (int f = 0; f < 5; ++f) {
        e.frame(kDt);
        std::vector<float> now = counters();
        for (std::size_t i = 0; i < now.size(); ++i) EXPECT_NEAR(before[i] - now[i], step, 1e-4f) << "enemy " << i;
        before = now;
    }
    // A pause stops the countdown; it resumes where it stopped.
    e.setTimeScale(0);
    for (int f = 0; f < 10; ++f) e.frame(kDt);
    EXPECT_EQ(counters(), before) << "the counters ran on in a pause";
    e.setTimeScale(1);
    e.frame(kDt);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(before[i] - counters()[i], step, 1e-4f);
    // At 0 each punches in the next step it sees the fighter, at once, both together, and starts over.
    for (int f = 0; f < 15 && !(live(w.enemyRigs[0].rightFist) && live(w.enemyRigs[1].rightFist)); ++f) {
        e.frame(kDt);
        for (auto& n : w.enemyRigs) {
            if (live(n.rightFist)) EXPECT_FLOAT_EQ(n.pursuit->hitCounter, 1.0f) << "the punch resets the counter";
            else EXPECT_GT(n.pursuit->hitCounter, -step - 1e-4f) << "at 0 it punches in the next step";
        }
    }
    EXPECT_TRUE(live(w.enemyRigs[0].rightFist) && live(w.enemyRigs[1].rightFist)) << "both punched, nobody waited a turn";
}

}  // namespace
