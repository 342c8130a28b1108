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

}  // namespace
