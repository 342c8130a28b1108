// What a person or a client reads of the log: a line repeated frame after frame is one line
// and a count, and what is not a repeat is written as it came.
#include "engine/core/log.h"

#include <gtest/gtest.h>

namespace {

using engine::Log;
using engine::LogLevel;

struct FoldCase {
    const char* name;
    std::vector<std::string> in;
    std::vector<std::string> out;  ///< after the run ended (flush)
};

TEST(LogFolding, RepeatsAreOneLineAndACountOtherLinesAsTheyCame) {
    const FoldCase cases[] = {
        {"a line again and again", {"A", "A", "A", "A", "B"}, {"A", "\u2026 (the same 3 times more)", "B"}},
        {"a count at the run's end", {"A", "A"}, {"A", "\u2026 (the same 1 time more)"}},
        {"a pair taking turns", {"x", "tap", "fail", "tap", "fail", "tap", "fail", "y"},
         {"x", "tap", "fail", "\u2026 (the same 2 lines 2 times more)", "y"}},
        {"half a group more is written", {"tap", "fail", "tap", "fail", "tap", "z"},
         {"tap", "fail", "\u2026 (the same 2 lines 1 time more)", "tap", "z"}},
        {"what only looked like a repeat", {"A", "B", "A", "C"}, {"A", "B", "A", "C"}},
        {"after a count the line is news again", {"A", "A", "B", "A"}, {"A", "\u2026 (the same 1 time more)", "B", "A"}},
        {"thousands grouped", std::vector<std::string>(4296, "E"), {"E", "\u2026 (the same 4,295 times more)"}},
    };
    for (const FoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        std::vector<std::string> got;
        int id = log.addSink([&](LogLevel, std::string_view l) { got.emplace_back(l); }, true);
        for (auto& l : c.in) log.error(l);
        log.removeSink(id);  // a sink going says its pending count
        EXPECT_EQ(got, c.out);
    }
}

// Only the lines a sink takes make its runs: a hidden info line between two errors does not
// break the errors' run; and a plain sink (the tests', the game's own) gets every line.
TEST(LogFolding, RunsAreOfTheLinesTheSinkTakes) {
    Log log;
    std::vector<std::string> shown, all;
    log.addSink([&](LogLevel, std::string_view l) { shown.emplace_back(l); }, true, LogLevel::Warning);
    engine::MemoryLogSink plain(log);
    for (int i = 0; i < 3; ++i) {
        log.info("tap");
        log.error("cannot call ShowStart");
    }
    log.flush();
    EXPECT_EQ(shown, (std::vector<std::string>{"cannot call ShowStart", "\u2026 (the same 2 times more)"}));
    EXPECT_EQ(plain.count("cannot call ShowStart"), 3);
}

}  // namespace
