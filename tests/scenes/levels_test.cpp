// How many levels there are comes from the level files: the level files a data dir holds in a
// row, and a data dir with one more than the game ships plays it after the last, with no
// change to the code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "match/levels.h"
#include "match/menu.h"
#include "match/hud_status.h"
#include "scenes/paths.h"
#include "scenes/scenes.h"
#include "scenes/templates/enemy.h"
#include "support/framework_reset.h"
#include "support/one_level_more.h"

namespace {

namespace fs = std::filesystem;
namespace paths = scenes::paths;

TEST(LevelFiles, TheLevelsAreTheFilesInARowFromLevelOneAndAFileLeftOutIsNamed) {
    struct Case {
        const char* what;
        std::vector<std::string> files;  // "name/" makes a folder
        int levels;
        std::string warning;  // a part of it; empty: none
        int assets = -1;      // found through the asset reader (a phone), when not `levels`
    };
    std::vector<std::string> hundred;
    for (int i = 1; i <= 100; ++i) hundred.push_back("level" + std::to_string(i) + ".json");
    const std::vector<Case> cases = {
        {"three", {"level1.json", "level2.json", "level3.json"}, 3, ""},
        {"none", {}, 0, ""},
        {"a gap", {"level1.json", "level2.json", "level4.json", "level6.json"}, 2, "level4.json is left out: level3.json is missing"},
        {"no first", {"level2.json"}, 0, "level2.json is left out: level1.json is missing"},
        {"other names", {"level1.json", "level01.json", "level2.json.bak", "levelx.json", "Level2.json", "level-2.json"}, 1, ""},
        {"a folder", {"level1.json", "level2.json/"}, 1, "", 2},  // packaged assets hold no folders
        {"past the cap", hundred, scenes::kMaxLevels, "level100.json is left out: at most 99 levels"},
    };
    const fs::path dir = fs::temp_directory_path() / ("ragbrawl-levelfiles-" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const std::string& f : c.files) {
            if (f.back() == '/') fs::create_directories(dir / f.substr(0, f.size() - 1));
            else std::ofstream(dir / f) << "{}";
        }
        // A phone's reader cannot list: it asks for each name in turn and sees no gap.
        scenes::LevelFiles asked = scenes::findLevelFiles(dir, engine::LevelLookup::AskAssetReader);
        EXPECT_EQ(static_cast<int>(asked.files.size()), c.assets < 0 ? c.levels : c.assets);
        EXPECT_EQ(asked.warning, "");
        scenes::LevelFiles found = scenes::findLevelFiles(dir, engine::LevelLookup::ListFolder);
        ASSERT_EQ(static_cast<int>(found.files.size()), c.levels);
        for (int i = 0; i < c.levels; ++i) EXPECT_EQ(found.files[i], dir / ("level" + std::to_string(i + 1) + ".json"));
        if (c.warning.empty()) {
            EXPECT_EQ(found.warning, "");
        } else {
            EXPECT_NE(found.warning.find(c.warning), std::string::npos) << found.warning;
            EXPECT_EQ(found.warning.find('\n'), std::string::npos);
        }
    }
    fs::remove_all(dir);
    EXPECT_TRUE(scenes::findLevelFiles(dir).files.empty()) << "a folder that is not there holds no level";
}

/// The game on a data dir with a level after the shipped ones.
class OneLevelMore : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::resetFrameworkStatics();
        data = testing_support::oneLevelMore("levels-test");
        engine::EngineOptions o;
        o.resourceDir = data.dir / "resources";
        e = std::make_unique<engine::Engine>(o);
        e->log().addSink([this](engine::LogLevel level, std::string_view line) {
            if (level != engine::LogLevel::Info) problems.emplace_back(line);
        });
        testing_support::useScriptHost(*e, calls);
        registered = scenes::registerAll(*e);
    }
    void TearDown() override {
        e.reset();
        testing_support::resetFrameworkStatics();
        fs::remove_all(data.dir);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e->frame(1.0 / 60.0);
    }
    void load(int index) {
        e->scenes().loadNow(index);
        frames(2);
    }
    // A level that did not build has no controller: the test fails on it, it does not crash.
    match::Menu& menu() {
        auto* canvas = e->find(paths::kCanvas);
        auto* m = canvas ? canvas->getComponent<match::Menu>() : nullptr;
        if (!m) throw std::runtime_error("no level controller in scene " + std::to_string(scene()) + ": " + e->scenes().active().refused);
        return *m;
    }
    int scene() const { return e->scenes().active().buildIndex; }
    int lastLevelScene() const { return scenes::kFirstLevel + data.levels - 1; }

    testing_support::OneLevelMore data;
    std::unique_ptr<engine::Engine> e;
    std::vector<std::string> calls, problems;
    int registered = 0;
};

TEST_F(OneLevelMore, TheLevelAfterTheShippedOnesBuildsWithItsEnemiesFinishAndNumber) {
    ASSERT_EQ(registered, data.levels);
    EXPECT_EQ(match::levelCount(e->scenes()), data.levels);
    load(lastLevelScene());
    ASSERT_EQ(scene(), lastLevelScene());
    EXPECT_EQ(e->scenes().active().name, "Level" + std::to_string(data.levels));
    for (auto& line : problems) ADD_FAILURE() << line;
    // As the fixture has them: a standard enemy, a jabber and a heavy; the win at the finish.
    EXPECT_EQ(e->findObjectsOfType<enemies::EnemyFall>().size(), 3u);
    EXPECT_EQ(e->findObjectsOfType<enemies::HeavyBlow>().size(), 2u) << "the heavy's two fists";
    EXPECT_NE(e->find(paths::kWinTrigger), nullptr);
    EXPECT_EQ(menu().targetScore, 8);
    auto* status = e->findObjectOfType<match::HudStatus>();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->levelNumber, data.levels);
    EXPECT_TRUE(status->finishGoal);
}

TEST_F(OneLevelMore, NextLevelGoesFromTheShippedLastToTheNewOneAndFromItToLevel1) {
    struct Case {
        int from;            // build index
        int stored;          // "levelmanager" before
        bool next;           // nextLevel, else the title's start
        int loads;           // build index after
        int storedAfter;
    };
    const int last = lastLevelScene(), n = data.levels;
    const std::vector<Case> cases = {
        {last - 1, n - 2, true, last, n - 1},               // the shipped last level: on to the new one
        {last, n - 1, true, scenes::kFirstLevel, 0},        // the new last level: level 1 again, and saved
        {scenes::kMenu, n - 1, false, last, n - 1},         // a saved new level opens from the title
        {scenes::kMenu, n, false, scenes::kFirstLevel, 0},  // one past it is a broken store: level 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + ", stored " + std::to_string(c.stored));
        e->prefs().set("levelmanager", c.stored);
        load(c.from);
        problems.clear();
        if (c.next) menu().nextLevel();
        else menu().cliclStart();
        frames(30);
        EXPECT_EQ(scene(), c.loads);
        EXPECT_EQ(menu().levelmanager, c.storedAfter);
        if (c.next) {
            EXPECT_EQ(e->prefs().get("levelmanager", -1), c.storedAfter);
        }
        // A broken store is said by each scene's controller that reads it, and nothing else is.
        const std::string said = "stored levelmanager " + std::to_string(n) + " is not a level index 0 to " + std::to_string(n - 1) + "; using 0";
        int saying = 0;
        for (auto& line : problems) {
            if (line.find(said) != std::string::npos) ++saying;
            else ADD_FAILURE() << line;
        }
        EXPECT_EQ(saying > 0, c.stored >= n);
    }
}

// A broken last level: the shipped last level's next leads to its refused screen (no dead
// scene, no level controller to reach into), whose button leads back to the title.
TEST_F(OneLevelMore, ABrokenLevelAfterTheShippedOnesIsRefusedOnScreen) {
    std::ofstream(data.dir / "levels" / ("level" + std::to_string(data.levels) + ".json"), std::ios::trunc) << "{\"name\": 7,}";
    load(lastLevelScene() - 1);
    menu().nextLevel();
    frames(30);
    ASSERT_EQ(scene(), lastLevelScene());
    EXPECT_NE(e->scenes().active().refused.find(":1:"), std::string::npos) << e->scenes().active().refused;
    EXPECT_THROW(menu(), std::runtime_error);
    auto* back = e->find(paths::kRefusedBackButton);
    ASSERT_NE(back, nullptr);
    back->getComponent<engine::Button>()->press();
    frames(3);
    EXPECT_EQ(scene(), scenes::kMenu);
    EXPECT_TRUE(e->scenes().active().refused.empty());
}

}  // namespace
