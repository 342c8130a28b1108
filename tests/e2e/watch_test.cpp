// The designer's loop: a level file edited while its level plays. Under --watch a saved edit
// reloads the level, a refused one leaves the last good level playing with the reader's line
// over it; without it the next load (the pause panel's 重新开始) reads the file again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "automation_client.h"
#include "scenes/paths.h"
#include "startup_steps.h"
#include "support/one_level_more.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()};
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

void save(const fs::path& f, const std::string& text) { std::ofstream(f, std::ios::binary | std::ios::trunc) << text; }

int loadsOf(e2e::AutomationClient& c, int index) {
    int n = 0;
    for (auto& ev : c.eventsOf("scene_loaded")) n += ev.find("index")->asInt() == index;
    return n;
}

constexpr const char* kWatchError = "WatchCanvas/Error/Text";
constexpr const char* kTopView = "WatchCanvas/TopView";

TEST(Watch, ARefusedEditKeepsTheLastGoodLevelAndSaysWhyAMendedOneReloads) {
    auto more = testing_support::oneLevelMore("watch");
    const fs::path file = more.dir / "levels" / ("level" + std::to_string(more.levels) + ".json");
    const std::string good = slurp(file);
    const int index = more.levels + 1;
    setenv("RAGBRAWL_DATA", more.dir.c_str(), 1);
    e2e::AutomationClient c({"--watch", "--scene", std::to_string(index)});
    unsetenv("RAGBRAWL_DATA");
    c.request(R"({"cmd":"step","frames":2})");
    ASSERT_EQ(loadsOf(c, index), 1);
    EXPECT_EQ(e2e::readField(c, "Canvas", "Menu", "targetScore").asInt(), 8);
    // Tab: the level from above beside the fight.
    EXPECT_FALSE(e2e::shown(c, kTopView));
    c.request(R"({"cmd":"key","key":"Tab"})");
    c.request(R"({"cmd":"step","frames":2})");
    ASSERT_TRUE(e2e::shown(c, kTopView));
    EXPECT_EQ(e2e::readField(c, kTopView, "Image", "sprite").asString(), "TopView");

    // Broken: the level plays on, the reader's line over it.
    save(file, replaced(good, "\"kind\": \"jabber\"", "\"kind\": \"ninja\""));
    c.request(R"({"cmd":"step","frames":40})");
    EXPECT_EQ(loadsOf(c, index), 1) << "not loaded again";
    auto scene = c.request(R"({"cmd":"scene"})");
    EXPECT_EQ(scene.find("index")->asInt(), index);
    EXPECT_EQ(scene.find("refused"), nullptr) << scene.dump();
    EXPECT_TRUE(c.request(R"({"cmd":"find","component":"PlayerController"})").find("found")->asBool()) << "the last good level";
    ASSERT_TRUE(e2e::shown(c, kWatchError));
    EXPECT_NE(e2e::readField(c, kWatchError, "Text", "text").asString().find(":16:14: enemies[1].kind: unknown kind 'ninja'"),
              std::string::npos);

    // Mended, and changed: the level is loaded again as the file now says, the line gone.
    save(file, replaced(good, "\"targetScore\": 8", "\"targetScore\": 5"));
    c.request(R"({"cmd":"step","frames":40})");
    EXPECT_EQ(loadsOf(c, index), 2);
    EXPECT_EQ(e2e::readField(c, "Canvas", "Menu", "targetScore").asInt(), 5);
    EXPECT_FALSE(e2e::shown(c, kWatchError));
    EXPECT_TRUE(e2e::shown(c, kTopView)) << "drawn again over the reloaded level";
    c.request(R"({"cmd":"key","key":"Tab"})");
    c.request(R"({"cmd":"step","frames":2})");
    EXPECT_FALSE(e2e::shown(c, kTopView));
    EXPECT_EQ(c.closeAndWait(), 0);
    fs::remove_all(more.dir);
}

// Without --watch nothing reloads by itself, and 重新开始 plays the file as it is now.
TEST(Watch, WithoutItTheRestartOfThePausePanelReadsTheFileAgain) {
    auto more = testing_support::oneLevelMore("restart");
    const fs::path file = more.dir / "levels" / ("level" + std::to_string(more.levels) + ".json");
    setenv("RAGBRAWL_DATA", more.dir.c_str(), 1);
    e2e::AutomationClient c({"--scene", std::to_string(more.levels + 1)});
    unsetenv("RAGBRAWL_DATA");
    c.request(R"({"cmd":"step","frames":2})");
    save(file, replaced(slurp(file), "\"targetScore\": 8", "\"targetScore\": 5"));
    c.request(R"({"cmd":"step","frames":40})");
    EXPECT_EQ(e2e::readField(c, "Canvas", "Menu", "targetScore").asInt(), 8);
    e2e::fingerTap(c, scenes::paths::kPauseButton);
    c.request(R"({"cmd":"advance","seconds":2.5})");
    e2e::fingerTap(c, "Canvas/PausePanel/Card/RestartButton");
    c.request(R"({"cmd":"advance","seconds":4})");  // its loading screen stays 2.5 s
    EXPECT_EQ(e2e::readField(c, "Canvas", "Menu", "targetScore").asInt(), 5);
    EXPECT_EQ(c.closeAndWait(), 0);
    fs::remove_all(more.dir);
}

}  // namespace
