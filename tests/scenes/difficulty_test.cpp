// The shipped levels fight back: enemies that reach a fighter who stands still keep punching
// until it is out, and the last level does it well within a minute and a half.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "scenes/level_world.h"
#include "support/framework_reset.h"

namespace {

using engine::Vec3;

std::filesystem::path levelFile(int n) {
    const char* src = std::getenv("RAGBRAWL_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / "data" / "levels" / ("level" + std::to_string(n) + ".json");
}

TEST(Difficulty, AFighterWhoStandsStillIsKnockedOutInTime) {
    struct Case {
        int level;
        double within;  // seconds of game time
    };
    for (Case c : {Case{1, 60}, Case{6, 90}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        testing_support::resetFrameworkStatics();
        auto load = scenes::loadLevel(levelFile(c.level));
        ASSERT_TRUE(load.level) << load.error;
        engine::Engine e;
        scenes::LevelWorld w = scenes::buildLevelWorld(e, *load.level, {});
        const int start = w.fall->Hp;
        double t = 0;
        while (w.fall->Hp > 0 && t < c.within) e.frame(1.0 / 50), t += 1.0 / 50;
        EXPECT_LE(w.fall->Hp, 0) << "still " << w.fall->Hp << " of " << start << " HP after " << c.within << " s";
    }
}

// Level 4's bridges: a heavy's blow at the fighter standing by the edge, towards the drop,
// leaves it on the bridge (its rail catches it), on both sides of both bridges.
TEST(Difficulty, AHeavysBlowOnLevelFoursBridgesDoesNotKnockTheFighterOff) {
    auto load = scenes::loadLevel(levelFile(4));
    ASSERT_TRUE(load.level) << load.error;
    struct Case {
        float x, z;
    };
    for (Case c : {Case{1.15f, 1}, Case{-1.15f, 1}, Case{1.15f, 13}, Case{-1.15f, 13}}) {
        SCOPED_TRACE("fighter at x " + std::to_string(c.x) + ", z " + std::to_string(c.z));
        testing_support::resetFrameworkStatics();
        scenes::LevelData L = *load.level;
        const float out = c.x > 0 ? 1.0f : -1.0f;
        L.fighterSpawn = {c.x, 0, c.z};
        L.fighterYaw = out > 0 ? 270 : 90;  // facing the heavy, its back to the drop
        scenes::EnemySpec heavy;
        heavy.kind = scenes::EnemyKind::Heavy;
        heavy.spawn = {c.x - out, 0, c.z};
        heavy.yaw = out > 0 ? 90 : 270;
        heavy.hp = 50;
        heavy.hitCounter = 0;
        heavy.hitIndex = 1.0f;
        L.enemies = {heavy};
        engine::Engine e;
        scenes::LevelWorld w = scenes::buildLevelWorld(e, L, {});
        w.fall->Hp = 100;  // the blows keep coming; the test is where they leave it
        const int start = w.fall->Hp;
        double lowest = 10;
        for (double t = 0; t < 8; t += 1.0 / 50) {
            e.frame(1.0 / 50);
            if (w.fighter.root) lowest = std::min<double>(lowest, w.fighter.hips().transform().position().y);
        }
        EXPECT_LT(w.fall->Hp, start) << "no blow landed";
        EXPECT_GT(lowest, -0.5) << "the fighter went over the edge";  // lying on the bridge, its hips are about 0.1 up
    }
}

}  // namespace
