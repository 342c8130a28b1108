/*
 * Sends each log line to the registered sinks, either directly or through a per-sink folder that
 * collapses repeated groups of lines. The folder passes new lines on at once, holds back lines
 * that continue a repeat, and writes a count when the repeat breaks or a flush is asked for. Held
 * lines therefore reach the sink only after a differing line, a flush or the sink's removal.
 */
#include "log.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <utility>

#include "engine/core/utf8.h"

namespace engine {

std::string repeatCountLine(long long times, std::size_t lines) {
    std::string digits = std::to_string(times), grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 1234567 gets one at i = 1
        // (6 left) and i = 4 (3 left), giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    std::string what = lines == 1 ? "the same " : "the same " + std::to_string(lines) + " lines ";
    return "\u2026 (" + what + grouped + (times == 1 ? " time" : " times") + " more)";
}

void RepeatFolder::pass(Line line) {
    out(line.level, line.text);
    recent.push_back(std::move(line));
    if (recent.size() > kGroup) recent.pop_front();
}

void RepeatFolder::write(LogLevel level, std::string_view text) {
    Line line{level, std::string(text)};
    if (period > 0) {
        // Held lines are not added to `recent`, so its last `period` entries stay the group and
        // `at` is the entry expected next.
        if (recent[recent.size() - period + at] == line) {
            at = (at + 1) % period;
            ++held;
            return;
        }
        flush();
    }
    // The line is one seen `p` lines ago: the group of the last `p` lines may be starting again.
    for (std::size_t p = 1; p <= recent.size(); ++p)
        if (recent[recent.size() - p] == line) {
            // The shortest match wins, so A A A folds as one line, not two. This line is already
            // the group's first, hence held = 1 and `at` on the second entry (0 when p is 1).
            period = p;
            at = 1 % p;
            held = 1;
            return;
        }
    pass(std::move(line));
}

void RepeatFolder::flush() {
    if (period == 0) {
        recent.clear();
        return;
    }
    const std::size_t p = std::exchange(period, 0);
    const long long n = std::exchange(held, 0);
    at = 0;
    // Copied because pass() below appends to `recent` and may drop its front.
    std::vector<Line> group(recent.end() - static_cast<std::ptrdiff_t>(p), recent.end());
    // With A B C A B C A and then X, p is 3 and n is 4: one whole group is counted, then the
    // leftover A is written before X.
    if (n >= static_cast<long long>(p)) {
        LogLevel worst = LogLevel::Info;
        for (auto& l : group) worst = std::max(worst, l.level);
        out(worst, repeatCountLine(n / static_cast<long long>(p), p));
    }
    // Less than a whole group more (a line that only looked like a repeat's start) is written.
    for (std::size_t i = 0; i < static_cast<std::size_t>(n) % p; ++i) pass(group[i]);
    recent.clear();
}

int Log::addSink(Sink sink, bool foldRepeats, LogLevel minLevel) {
    std::shared_ptr<RepeatFolder> folder;
    // Snapshots of the sink list share this folder by pointer, so its repeat state carries over
    // between writes.
    if (foldRepeats) folder = std::make_shared<RepeatFolder>(sink);
    sinks.push_back({nextId, std::move(sink), std::move(folder), minLevel});
    return nextId++;
}

void Log::removeSink(int id) {
    for (auto& e : sinks)
        if (e.id == id && e.folder) e.folder->flush();
    std::erase_if(sinks, [id](const Entry& e) { return e.id == id; });
}

void Log::flush(int id) {
    auto snapshot = sinks;
    for (auto& e : snapshot)
        if (e.folder && (id == 0 || e.id == id)) e.folder->flush();
}

void Log::write(LogLevel level, std::string_view line) {
    // A sink may itself log, up to three writes deep; a deeper line is dropped, which ends the
    // recursion.
    if (depth > 2) return;
    ++depth;
    // Copy: a sink may add or remove sinks.
    auto snapshot = sinks;
    for (auto& e : snapshot) {
        // Checked before folding, so a line below the sink's level does not break a repeat.
        if (level < e.minLevel) continue;
        if (e.folder) e.folder->write(level, line);
        else e.sink(level, line);
    }
    --depth;
}

namespace {
constexpr std::size_t kMaxStderrLine = 8192;
}  // namespace

Log::Sink Log::stderrSink(LogLevel minLevel) {
    return [minLevel](LogLevel level, std::string_view line) {
        if (level < minLevel) return;
        const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warn" : "error";
        // One entry, one line: a line break in quoted outside text never starts a line of its own.
        std::string shown = oneLine(line, kMaxStderrLine);
        std::fprintf(stderr, "[%s] %s\n", tag, shown.c_str());
    };
}

MemoryLogSink::MemoryLogSink(Log& l) : log(l) {
    // The sink captures `this`, so the destructor must remove it, and the log has to outlive this
    // object.
    id = log.addSink([this](LogLevel, std::string_view line) { lines_.emplace_back(line); });
}

MemoryLogSink::~MemoryLogSink() { log.removeSink(id); }

int MemoryLogSink::count(std::string_view needle) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
}

}  // namespace engine
