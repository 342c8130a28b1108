// The demo passes only when every level was won; its last line names the others and why.
#include "app/demo_verdict.h"

#include <gtest/gtest.h>

namespace {

// Builds one attempt at a level; refused is left unset, and the case that needs it sets it itself.
app::Bot::LevelResult result(int level, bool won, std::string reason = {}, std::string error = {}) {
    app::Bot::LevelResult r;
    r.level = level;
    r.won = won;
    r.reason = std::move(reason);
    r.error = std::move(error);
    return r;
}

// One run given to judgeDemo, with the status and line expected back. levels is how many had to be
// won and results the attempts made, so a level can appear twice or not at all.
struct VerdictCase {
    const char* name;
    std::vector<app::Bot::LevelResult> results;
    int levels;
    std::string lastError;
    int status;
    std::string summary;
};

TEST(DemoVerdict, ZeroOnlyWhenEveryLevelWasWonElseWhichAndWhy) {
    // Given as the reason for levels that have no result at all.
    const std::string ended = "the run stopped at --frames 900 in scene 2 \"Level1\"";
    const VerdictCase cases[] = {
        {"all won", {result(1, true), result(2, true)}, 2, "", 0, "summary: 2/2 won in 12.5 s"},
        {"won on a later try", {result(1, false, "the lose panel came up"), result(1, true)}, 1, "", 0, "summary: 1/1 won in 12.5 s"},
        {"lost with its error", {result(1, true), result(2, false, "not won within 300 s", "level2.json:1:1: unexpected character 'g'")}, 2, "",
         1, "summary: 1/2 won in 12.5 s; not won: level 2 lost (not won within 300 s; last error: level2.json:1:1: unexpected character 'g')"},
        {"a host that refuses", {result(1, true)}, 6, "Menu.nextLevel on Canvas: no host activity: cannot call ShowStart", 1,
         "summary: 1/6 won in 12.5 s; not won: levels 2-6 not finished (" + ended +
             "; last error: Menu.nextLevel on Canvas: no host activity: cannot call ShowStart)"},
        {"lost and not reached", {result(1, false, "the lose panel came up"), result(2, true)}, 4, "", 1,
         "summary: 1/4 won in 12.5 s; not won: level 1 lost (the lose panel came up), levels 3, 4 not finished (" + ended + ")"},
        {"a level that could not load", {[] { auto r = result(1, false); r.refused = "level1.json:1:1: unexpected character 'g'"; return r; }(),
                                         result(2, true)}, 2, "", 1,
         "summary: 1/2 won in 12.5 s; not won: level 1 could not load (level1.json:1:1: unexpected character 'g')"},
        {"nothing played", {}, 1, "", 1, "summary: 0/1 won in 12.5 s; not won: level 1 not finished (" + ended + ")"},
    };
    // A level counts once however often it was tried: lost then won gives 1/1 and status 0.
    // Missing levels are grouped, so 2 to 6 reads "levels 2-6" while two read "levels 3, 4".
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        // everyLevel turns the count into the levels to be judged, and the fixed 12.5 s keeps the
        // summary's text exact. lastError is reported with unfinished levels; a lost level carries
        // its own error.
        app::DemoVerdict v = app::judgeDemo(c.results, app::everyLevel(c.levels), 12.5, ended, c.lastError);
        EXPECT_EQ(v.status, c.status);
        EXPECT_EQ(v.summary, c.summary);
    }
}

}  // namespace
