// Whether the demo passed: the one rule for its exit status and its last line.
#pragma once
#include <string>
#include <vector>

#include "app/bot.h"

namespace app {

/// What the demo's run says as it ends.
struct DemoVerdict {
    int status = 0;       ///< 0 only when every level asked for was won, else 1
    std::string summary;  ///< the last line: "summary: 5/6 won in 99.1 s; not won: ..."
};

/// The demo's verdict over `levels` (the level numbers it was to win, 1 for the first):
/// a level counts as won once any of its tries was; the others are named with why they were
/// not won (each lost try's reason, or how the run ended before the level was reached).
/// `ended` says how the run stopped ("the run ran out of frames in scene 2 \"Level1\"");
/// `lastError` is the last error line the game logged, if any.
DemoVerdict judgeDemo(const std::vector<Bot::LevelResult>& results, const std::vector<int>& levels, double seconds,
                      const std::string& ended, const std::string& lastError);

/// Levels 1 to `count`: a whole demo.
std::vector<int> everyLevel(int count);

}  // namespace app
