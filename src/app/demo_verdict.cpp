/*
 * Turns the bot's results into a one-line summary and an exit status. Results are first folded per
 * level, then each requested level is sorted into won, lost or not played. One win settles a
 * level; otherwise its last result gives the account.
 */
#include "app/demo_verdict.h"

#include <cstdio>
#include <map>

namespace app {

namespace {

// "level 3" or "levels 2-6" or "levels 2, 4": the numbers given, in order.
std::string levelList(const std::vector<int>& numbers) {
    std::string out = numbers.size() == 1 ? "level " : "levels ";
    bool contiguous = true;
    for (std::size_t i = 1; i < numbers.size(); ++i) contiguous &= numbers[i] == numbers[i - 1] + 1;
    // Three or more in a row become a range: 2, 3, 4 gives "levels 2-4", while 2, 3 gives "levels
    // 2, 3".
    if (numbers.size() > 2 && contiguous) return out + std::to_string(numbers.front()) + "-" + std::to_string(numbers.back());
    for (std::size_t i = 0; i < numbers.size(); ++i) out += (i ? ", " : "") + std::to_string(numbers[i]);
    return out;
}

}  // namespace

std::vector<int> everyLevel(int count) {
    std::vector<int> v;
    for (int i = 1; i <= count; ++i) v.push_back(i);
    return v;
}

DemoVerdict judgeDemo(const std::vector<Bot::LevelResult>& results, const std::vector<int>& levels, double seconds,
                      const std::string& ended, const std::string& lastError) {
    // Per level: won once is won; else the last try's account of the loss.
    std::map<int, const Bot::LevelResult*> last;
    std::map<int, bool> won;
    for (const auto& r : results) {
        // Later results overwrite earlier ones, so they must come in the order played. The
        // pointers lead into results, which outlives them.
        last[r.level] = &r;
        // A loss after a win does not undo the win.
        won[r.level] = won[r.level] || r.won;
    }
    int wonCount = 0;
    std::vector<std::string> lost;
    std::vector<int> notPlayed;
    for (int level : levels) {
        if (won[level]) {
            ++wonCount;
            continue;
        }
        // find adds no entry, so a level without any result can be told from a lost one.
        auto it = last.find(level);
        if (it == last.end()) {
            notPlayed.push_back(level);
            continue;
        }
        const Bot::LevelResult& r = *it->second;
        // Tested before the reason, which would otherwise make a level that never ran read as
        // "lost".
        if (!r.refused.empty()) {
            lost.push_back("level " + std::to_string(level) + " could not load (" + r.refused + ")");
            continue;
        }
        std::string why = r.reason.empty() ? "lost" : r.reason;
        if (!r.error.empty()) why += "; last error: " + r.error;
        lost.push_back("level " + std::to_string(level) + " lost (" + why + ")");
    }
    char head[96];
    std::snprintf(head, sizeof head, "summary: %d/%zu won in %.1f s", wonCount, levels.size(), seconds);
    DemoVerdict v;
    v.summary = head;
    if (lost.empty() && notPlayed.empty()) return v;
    v.status = 1;
    v.summary += "; not won: ";
    for (std::size_t i = 0; i < lost.size(); ++i) v.summary += (i ? ", " : "") + lost[i];
    if (!notPlayed.empty()) {
        std::string why = ended;
        // The run's ending and last error explain only unplayed levels; a lost one carries its
        // own.
        if (!lastError.empty()) why += (why.empty() ? "" : "; ") + std::string("last error: ") + lastError;
        v.summary += (lost.empty() ? "" : ", ") + levelList(notPlayed) + " not finished";
        if (!why.empty()) v.summary += " (" + why + ")";
    }
    return v;
}

}  // namespace app
