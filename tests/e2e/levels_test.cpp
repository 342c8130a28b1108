// The game binary counts its levels from the level files: `--levels` says how many, and the
// demo plays a level file put after the shipped ones (today the seventh) and counts it.
#include <gtest/gtest.h>

#include <algorithm>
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

/// The game run with RAGBRAWL_DATA pointing at `dir`.
e2e::RunResult runOn(const fs::path& dir, const std::vector<std::string>& args) {
    setenv("RAGBRAWL_DATA", dir.c_str(), 1);
    e2e::RunResult r = e2e::run(args);
    unsetenv("RAGBRAWL_DATA");
    return r;
}

TEST(Levels, TheGameSaysHowManyLevelFilesItFound) {
    auto more = testing_support::oneLevelMore("levels-count");
    EXPECT_EQ(runOn(more.dir, {"--levels"}).out, std::to_string(more.levels) + "\n");
    EXPECT_EQ(e2e::levelCount(), more.levels - 1) << "the shipped data, as every test that plays each level counts them";
    // Without a single level file there is no game: one line, status 2, for --levels and a run.
    fs::remove_all(more.dir / "levels");
    fs::create_directories(more.dir / "levels");
    for (auto args : {std::vector<std::string>{"--levels"}, std::vector<std::string>{"--headless", "--frames", "1"}}) {
        SCOPED_TRACE(args[0]);
        auto r = runOn(more.dir, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find("no level files in"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    fs::remove_all(more.dir);
}

TEST(Levels, TheDemoPlaysALevelFileAfterTheShippedOnesAndCountsIt) {
    auto more = testing_support::oneLevelMore("levels-demo");
    const std::string n = std::to_string(more.levels), before = std::to_string(more.levels - 1);
    auto r = runOn(more.dir, {"--headless", "--bot"});
    EXPECT_EQ(r.status, 0) << r.err;
    auto last = r.out.find("level " + n + ": won in ");
    EXPECT_NE(last, std::string::npos) << r.out;
    EXPECT_LT(r.out.find("level " + before + ": won in "), last) << "played after the shipped last one\n" << r.out;
    EXPECT_NE(r.out.find("summary: " + n + "/" + n + " won in "), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
    fs::remove_all(more.dir);
}

// A designer's new level played alone: its figures, status 0 when won; a level the game does
// not have is an error.
TEST(Levels, TheBotPlaysOneLevelAloneAndSaysHowItWent) {
    auto more = testing_support::oneLevelMore("levels-one");
    const std::string n = std::to_string(more.levels);
    auto r = runOn(more.dir, {"--bot", "--level", n, "--seed", "3"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("level " + n + ": won in "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" HP lost, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("level " + n + ": won after 1 try in "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("level 1:"), std::string::npos) << "no other level\n" << r.out;
    auto none = runOn(more.dir, {"--bot", "--level", std::to_string(more.levels + 1)});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("option --level: no level " + std::to_string(more.levels + 1)), std::string::npos) << none.err;
    EXPECT_EQ(runOn(more.dir, {"--level", n}).status, 2) << "only for the bot";
    fs::remove_all(more.dir);
}

/// Level `n` of `dir` with `from` replaced by `to` (once, where it must be).
void breakLevel(const fs::path& dir, int n, const std::string& from, const std::string& to) {
    const fs::path file = dir / "levels" / ("level" + std::to_string(n) + ".json");
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::trunc) << text;
}

// A level that cannot be read is no level: --levels gives no count, the demo says "could not
// load" with the reader's line and fails, automation hears scene_refused, and the screen says
// so with a way back to the title. An enemy off the navigation mesh, found once the world
// stands, is refused the same way.
TEST(Levels, ALevelTheReaderRefusesIsSaidEverywhereAndLeadsBackToTheTitle) {
    struct Case {
        const char* what;
        std::string from, to, said;
    };
    const std::vector<Case> cases = {
        {"a typo", "\"kind\": \"jabber\"", "\"kind\": \"ninja\"", ":16:14: enemies[1].kind: unknown kind 'ninja'"},
        {"off the mesh", "\"spawn\": [-2, 0, 3]", "\"spawn\": [-2, 0, 30]", ":15:15: enemies[0]: spawn (-2, 0, 30) is not on the navigation mesh"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto more = testing_support::oneLevelMore("levels-refused");
        breakLevel(more.dir, more.levels, k.from, k.to);
        const std::string n = std::to_string(more.levels);
        auto count = runOn(more.dir, {"--levels"});
        if (k.what == cases[0].what) {
            EXPECT_EQ(count.status, 1);
            EXPECT_TRUE(count.out.empty()) << count.out;
            EXPECT_NE(count.err.find("level " + n + " could not load: "), std::string::npos) << count.err;
            EXPECT_NE(count.err.find("level" + n + ".json" + k.said), std::string::npos) << count.err;
        }
        auto demo = runOn(more.dir, {"--bot", "--level", n});
        EXPECT_NE(demo.status, 0);
        EXPECT_NE(demo.out.find("level " + n + ": could not load: "), std::string::npos) << demo.out;
        EXPECT_NE(demo.out.find(k.said), std::string::npos) << demo.out;

        setenv("RAGBRAWL_DATA", more.dir.c_str(), 1);
        e2e::AutomationClient c({"--scene", std::to_string(more.levels + 1)});
        unsetenv("RAGBRAWL_DATA");
        auto scene = c.request(R"({"cmd":"scene"})");
        ASSERT_NE(scene.find("refused"), nullptr) << scene.dump();
        EXPECT_NE(scene.find("refused")->asString().find(k.said), std::string::npos) << scene.dump();
        bool heard = false;
        for (auto& ev : c.events) {
            EXPECT_FALSE(ev.find("event")->asString() == "scene_loaded" && ev.find("index")->asInt() == more.levels + 1) << ev.dump();
            heard = heard || (ev.find("event")->asString() == "scene_refused" && ev.find("error")->asString().find(k.said) != std::string::npos);
        }
        EXPECT_TRUE(heard);
        EXPECT_TRUE(e2e::shown(c, scenes::paths::kRefusedPanel));
        EXPECT_NE(e2e::readField(c, scenes::paths::kRefusedError, "Text", "text").asString().find(k.said), std::string::npos);
        e2e::fingerTap(c, scenes::paths::kRefusedBackButton);
        c.request(R"({"cmd":"advance","seconds":1})");
        EXPECT_EQ(e2e::currentScene(c), 1) << "the title";
        fs::remove_all(more.dir);
    }
}

/// Level `level` won through its score; what its win panel says.
struct WinPanel {
    std::string heading, summary, next;
};
WinPanel winLevel(e2e::AutomationClient& c) {
    using engine::Value;
    c.request(R"({"cmd":"step","frames":3})");
    int target = static_cast<int>(e2e::readField(c, "Canvas", "Menu", "targetScore").asInt());
    c.request(Value::Object{{"cmd", "set"}, {"object", "Canvas"}, {"component", "Menu"}, {"field", "Score"}, {"value", target}});
    for (int i = 0; i < 40 && !e2e::shown(c, scenes::paths::kWinPanel); ++i) c.request(R"({"cmd":"advance","seconds":0.25})");
    EXPECT_TRUE(e2e::shown(c, scenes::paths::kWinPanel));
    auto text = [&](const std::string& path) { return e2e::readField(c, path, "Text", "text").asString(); };
    return {text("Canvas/WinPanel/Card/Heading"), text("Canvas/WinPanel/Card/Summary"), text("Canvas/WinPanel/Card/NextButton/Text")};
}

// After the last level the game is over: its win panel says so and its next button says where
// it leads (level 1 again). The last level is the last level file, whatever
// their number: with one file more the shipped last level is an ordinary win.
TEST(Levels, TheLastLevelsWinPanelSaysTheGameIsCleared) {
    auto more = testing_support::oneLevelMore("levels-cleared");
    for (bool extra : {false, true}) {
        SCOPED_TRACE(extra ? "one level more" : "the shipped levels");
        int levels = extra ? more.levels : more.levels - 1;
        if (extra) setenv("RAGBRAWL_DATA", more.dir.c_str(), 1);
        {
            e2e::AutomationClient before({"--scene", std::to_string(levels)});  // the one before the last
            WinPanel w = winLevel(before);
            EXPECT_EQ(w.heading, "胜利！");
            EXPECT_EQ(w.next, "下一关");
        }
        // Reached as a player does: the saved level is the last one.
        e2e::AutomationClient c;
        if (extra) unsetenv("RAGBRAWL_DATA");
        c.request(engine::Value::Object{{"cmd", "prefs_set"}, {"key", "levelmanager"}, {"value", levels - 1}});
        c.request(engine::Value::Object{{"cmd", "load_scene"}, {"index", levels + 1}});
        WinPanel w = winLevel(c);
        EXPECT_EQ(w.heading, "全部通关！");
        EXPECT_NE(w.summary.find(std::to_string(levels) + " 关全部通过"), std::string::npos) << w.summary;
        EXPECT_EQ(w.next, "回到第一关");
        e2e::fingerTap(c, scenes::paths::kWinNextButton);
        c.request(R"({"cmd":"advance","seconds":1})");
        EXPECT_EQ(e2e::currentScene(c), 2) << "where the button says: level 1";
        EXPECT_EQ(e2e::prefs(c, "levelmanager"), 0) << "progress starts again at level 1";
    }
    fs::remove_all(more.dir);
}

}  // namespace

namespace {

// A level opened by its scene on an empty data folder (`--scene`): its win's next button saves
// the level after the one played, and the last level's 回到第一关 leads to level 1.
TEST(Levels, ALevelOpenedByItsSceneSavesTheLevelAfterTheOnePlayed) {
    int last = e2e::levelCount() + 1;
    for (int scene : {4, last}) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        e2e::AutomationClient c({"--scene", std::to_string(scene)});
        winLevel(c);
        e2e::fingerTap(c, scenes::paths::kWinNextButton);
        c.request(R"({"cmd":"advance","seconds":1})");
        bool wraps = scene == last;
        EXPECT_EQ(e2e::currentScene(c), wraps ? 2 : scene + 1);
        EXPECT_EQ(e2e::prefs(c, "levelmanager"), wraps ? 0 : scene - 1);
    }
}

}  // namespace
