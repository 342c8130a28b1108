// The title's level choice: a level reached can be played again, the saved level stays the
// furthest reached, and the start button still opens that one.
#include <gtest/gtest.h>

#include <string>

#include "automation_client.h"
#include "scenes/paths.h"
#include "startup_steps.h"

using e2e::AutomationClient;
using engine::Value;
namespace paths = scenes::paths;

namespace {

constexpr const char* kChoose = "Canvas/ChooseLevelButton";
constexpr const char* kPanel = "Canvas/LevelChoicePanel";

std::string pick(int level) { return std::string(kPanel) + "/Card/Level" + std::to_string(level) + "/PickButton"; }

/// The level on screen won as a knock-out would win it, and its next-level button pressed.
void winAndGoOn(AutomationClient& c) {
    int target = static_cast<int>(e2e::readField(c, "Canvas", "Menu", "targetScore").asInt());
    c.request(R"({"cmd":"set","object":"Canvas","component":"Menu","field":"Score","value":)" + std::to_string(target) + "}");
    c.request(R"({"cmd":"advance","seconds":3.3})");
    e2e::fingerTap(c, paths::kWinNextButton);
    c.request(R"({"cmd":"advance","seconds":0.5})");
}

// Reached level 4 (saved index 3): levels 1 to 4 open from the title, 5 and 6 locked. Level 2
// picked and won twice over leaves the saved level at 3; level 4 won moves it on to 4, and the
// start button then opens level 5.
TEST(LevelChoice, APickedLevelLoadsAndTheSavedLevelStaysTheFurthestReached) {
    AutomationClient c({"--scene", "1", "--host", "script"});
    c.request(R"({"cmd":"prefs_set","key":"levelmanager","value":3})");
    c.request(R"({"cmd":"load_scene","index":1})");
    c.request(R"({"cmd":"advance","seconds":0.5})");
    EXPECT_FALSE(e2e::shown(c, kPanel));
    e2e::fingerTap(c, kChoose);
    ASSERT_TRUE(e2e::shown(c, kPanel)) << "one tap from the start button";
    for (int level = 1; level <= 6; ++level)
        EXPECT_EQ(e2e::readField(c, pick(level), "Button", "interactable").asBool(), level <= 4) << "level " << level;
    // A locked level does nothing.
    e2e::fingerTap(c, pick(5));
    c.request(R"({"cmd":"advance","seconds":0.5})");
    EXPECT_EQ(e2e::currentScene(c), 1);
    c.events.clear();
    e2e::fingerTap(c, pick(2));
    c.request(R"({"cmd":"advance","seconds":0.5})");
    EXPECT_EQ(e2e::currentScene(c), 3) << "level 2";
    EXPECT_EQ(c.hostMethods().front(), "ShowADOnStart") << "the start button's placement";
    EXPECT_EQ(e2e::prefs(c, "levelmanager"), 3);
    winAndGoOn(c);
    EXPECT_EQ(e2e::currentScene(c), 4) << "level 3 follows";
    EXPECT_EQ(e2e::prefs(c, "levelmanager"), 3) << "the furthest stays saved";
    winAndGoOn(c);
    EXPECT_EQ(e2e::currentScene(c), 5) << "level 4, the furthest";
    EXPECT_EQ(e2e::prefs(c, "levelmanager"), 3);
    winAndGoOn(c);
    EXPECT_EQ(e2e::currentScene(c), 6);
    EXPECT_EQ(e2e::prefs(c, "levelmanager"), 4) << "past the furthest: it moves on";
    EXPECT_EQ(c.closeAndWait(), 0);
}

// Played from the choice and lost, 回到第一关 goes to the title but keeps the choice of every
// level reached; played from 开始游戏 it is the old button: back to level 1.
TEST(LevelChoice, BackToLevelOneFromAReplayKeepsTheFurthestLevel) {
    for (bool replay : {true, false}) {
        SCOPED_TRACE(replay ? "picked" : "started");
        AutomationClient c({"--scene", "1", "--host", "script"});
        c.request(R"({"cmd":"prefs_set","key":"levelmanager","value":2})");
        c.request(R"({"cmd":"load_scene","index":1})");
        c.request(R"({"cmd":"advance","seconds":0.5})");
        if (replay) {
            e2e::fingerTap(c, kChoose);
            e2e::fingerTap(c, pick(1));
        } else {
            e2e::fingerTap(c, paths::kStartButton);
        }
        c.request(R"({"cmd":"advance","seconds":0.5})");
        EXPECT_EQ(e2e::currentScene(c), replay ? 2 : 4);
        c.request(R"({"cmd":"call","object":"Canvas","component":"Menu","method":"Level1"})");
        c.request(R"({"cmd":"advance","seconds":0.5})");
        EXPECT_EQ(e2e::currentScene(c), 1);
        EXPECT_EQ(e2e::prefs(c, "levelmanager"), replay ? 2 : 0);
        EXPECT_EQ(c.closeAndWait(), 0);
    }
}

}  // namespace
