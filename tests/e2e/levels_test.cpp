// The game binary counts its levels from the level files: `--levels` says how many, and the
// demo plays a level file put after the shipped ones (today the seventh) and counts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "automation_client.h"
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

}  // namespace
