// The grab as a player uses it, through a finger on 抓/投: a standing enemy in front within
// arm's reach is caught, and a grab that catches nothing lets the arms down and the button
// turns back, so the miss shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "automation_client.h"
#include "scenes/paths.h"
#include "startup_steps.h"
#include "support/one_level_more.h"

namespace {

namespace fs = std::filesystem;
using engine::Value;

/// A data folder whose only level has the fighter at the origin facing +Z and, when `enemy`,
/// one standing enemy `distance` m away at `bearing` degrees off the fighter's facing, facing it.
/// Its counter is long: no punch gets in the way.
fs::path oneEnemyLevel(const std::string& tag, bool enemy, float distance, float bearing) {
    fs::path dir = fs::temp_directory_path() / ("ragbrawl-grab-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "levels");
    fs::copy(testing_support::sourceDir() / "data" / "resources", dir / "resources", fs::copy_options::recursive);
    const float rad = bearing * 3.14159265f / 180;
    std::ofstream(dir / "levels" / "level1.json")
        << R"({"targetScore": 1, "fighter": {"spawn": [0, 0, 0], "yaw": 0},
              "arena": [{"kind": "floor", "center": [0, -0.25, 0], "size": [20, 0.5, 20]}],
              "enemies": [{"spawn": [)"
        << (enemy ? distance * std::sin(rad) : 8.0f) << ", 0, " << (enemy ? distance * std::cos(rad) : 8.0f) << R"(], "yaw": )"
        << bearing + 180 << R"(, "hitCounter": 60, "hitIndex": 60}],
              "zones": [{"kind": "fall", "center": [0, -8, 0], "size": [80, 2, 80]}]})";
    return dir;
}

struct Game {
    fs::path dir;
    std::unique_ptr<e2e::AutomationClient> c;
    explicit Game(const fs::path& d) : dir(d) {
        setenv("RAGBRAWL_DATA", dir.c_str(), 1);
        c = std::make_unique<e2e::AutomationClient>(std::vector<std::string>{"--scene", "2"});
        unsetenv("RAGBRAWL_DATA");
        c->request(R"({"cmd":"step","frames":3})");
        e2e::waitWhileAway(*c);
        c->request(R"({"cmd":"advance","seconds":0.5})");  // the enemy has stopped in front
    }
    ~Game() {
        c.reset();
        fs::remove_all(dir);
    }
    bool caught() { return e2e::shown(*c, "Enemy1/Grabbed"); }
    int pickIndex() { return static_cast<int>(e2e::readField(*c, "Fighter", "PlayerController", "pickIndex").asInt()); }
    double buttonGreen() {
        return e2e::readField(*c, scenes::paths::kGrabButton, "Image", "color").asArray()[1].asNumber();
    }
};

TEST(Grab, AStandingEnemyInFrontWithinArmsReachIsCaught) {
    for (float bearing : {0.0f, 15.0f, -15.0f, 30.0f, -30.0f}) {
        SCOPED_TRACE("enemy 0.8 m away at " + std::to_string(bearing) + " degrees");
        Game g(oneEnemyLevel("reach", true, 0.8f, bearing));
        ASSERT_FALSE(g.caught());
        e2e::fingerTap(*g.c, scenes::paths::kGrabButton);
        g.c->request(R"({"cmd":"advance","seconds":0.8})");
        EXPECT_TRUE(g.caught()) << "the grab caught nothing";
        EXPECT_EQ(g.pickIndex(), 1) << "holding";
        EXPECT_EQ(g.c->closeAndWait(), 0);
    }
}

TEST(Grab, AGrabThatCatchesNothingLetsTheArmsDownAndTheButtonTurnsBack) {
    Game g(oneEnemyLevel("miss", false, 0, 0));
    const double free = g.buttonGreen();
    e2e::fingerTap(*g.c, scenes::paths::kGrabButton);
    g.c->request(R"({"cmd":"advance","seconds":0.2})");
    EXPECT_EQ(g.pickIndex(), 1) << "the arms went up for the grab";
    EXPECT_GT(g.buttonGreen(), free) << "and the button lit up";
    g.c->request(R"({"cmd":"advance","seconds":0.7})");
    EXPECT_FALSE(g.caught());
    EXPECT_EQ(g.pickIndex(), 0) << "the reach closed on nothing: the hands are free again";
    EXPECT_DOUBLE_EQ(g.buttonGreen(), free) << "the button no longer says holding";
    Value lift = e2e::readField(*g.c, "Fighter/Body/ForearmR", "ConstantForce", "force");
    EXPECT_DOUBLE_EQ(lift.asArray()[1].asNumber(), 0) << "the arms are let down";
    // The next press grabs anew rather than throwing nothing.
    e2e::fingerTap(*g.c, scenes::paths::kGrabButton);
    EXPECT_EQ(g.pickIndex(), 1);
    EXPECT_EQ(g.c->closeAndWait(), 0);
}

}  // namespace
