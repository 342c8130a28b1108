// The engine log: one line per entry, fanned out to sinks (stderr, automation events, tests).
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// "… (the same 4,294 times more)" (a group of `lines` lines: "the same 2 lines ..."): what
/// stands for `times` repeats of what came before.
std::string repeatCountLine(long long times, std::size_t lines = 1);

/// Passes lines on, except that a line (or a group of up to kGroup lines) written again right
/// after itself, as a failure frame after frame, is passed once and then counted; the count
/// goes out as its own line when another line comes, or on flush().
class RepeatFolder {
public:
    using Out = std::function<void(LogLevel, std::string_view)>;
    static constexpr std::size_t kGroup = 4;
    explicit RepeatFolder(Out out) : out(std::move(out)) {}
    void write(LogLevel level, std::string_view line);
    /// Says a pending count; the lines after are news again.
    void flush();

private:
    struct Line {
        LogLevel level;
        std::string text;
        bool operator==(const Line&) const = default;
    };
    void pass(Line line);
    Out out;
    std::deque<Line> recent;  // the last lines passed on, newest last
    // While folding: the group is the last `period` lines of `recent`, `at` the next one due.
    std::size_t period = 0, at = 0;
    long long held = 0;  // lines counted instead of passed
};

/// Multi-sink line log. Lines are UTF-8 and carry no trailing newline.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;
    Log() = default;
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    /// Adds a sink of lines of at least `minLevel`; the returned id removes it. A folding sink
    /// gets a repeated line once and then its count (RepeatFolder): for a person or a client.
    int addSink(Sink sink, bool foldRepeats = false, LogLevel minLevel = LogLevel::Info);
    /// Removes a sink (a folding one says its pending count first).
    void removeSink(int id);
    /// The folding sinks (or only sink `id`) say their pending counts now, and take the next
    /// line as news even when it repeats the last ones (before a run's last line, a reply).
    void flush(int id = 0);
    void info(std::string_view line) { write(LogLevel::Info, line); }
    void warning(std::string_view line) { write(LogLevel::Warning, line); }
    void error(std::string_view line) { write(LogLevel::Error, line); }
    void write(LogLevel level, std::string_view line);

    /// A sink that writes "[level] line" to stderr, for lines of at least `minLevel`. The
    /// engine adds it folding, so a line repeated frame after frame is one line and a count.
    static Sink stderrSink(LogLevel minLevel = LogLevel::Info);

private:
    struct Entry { int id; Sink sink; std::shared_ptr<RepeatFolder> folder; LogLevel minLevel; };
    std::vector<Entry> sinks;
    int nextId = 1;
    int depth = 0;  // a sink that logs must not recurse forever
};

/// Keeps every line in memory, for tests.
class MemoryLogSink {
public:
    explicit MemoryLogSink(Log& log);
    ~MemoryLogSink();
    MemoryLogSink(const MemoryLogSink&) = delete;
    MemoryLogSink& operator=(const MemoryLogSink&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    /// Lines that contain `needle`.
    int count(std::string_view needle) const;
    bool contains(std::string_view needle) const { return count(needle) > 0; }
    void clear() { lines_.clear(); }

private:
    Log& log;
    int id;
    std::vector<std::string> lines_;
};

}  // namespace engine
