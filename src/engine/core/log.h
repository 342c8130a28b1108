// The engine log: one line per entry, fanned out to sinks (stderr, automation events, tests).
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// Multi-sink line log. Lines are UTF-8 and carry no trailing newline.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;
    /// Adds a sink; the returned id removes it.
    int addSink(Sink sink);
    void removeSink(int id);
    void info(std::string_view line) { write(LogLevel::Info, line); }
    void warning(std::string_view line) { write(LogLevel::Warning, line); }
    void error(std::string_view line) { write(LogLevel::Error, line); }
    void write(LogLevel level, std::string_view line);

    /// A sink that writes "[level] line" to stderr, for lines of at least `minLevel`.
    static Sink stderrSink(LogLevel minLevel = LogLevel::Info);

private:
    struct Entry { int id; Sink sink; };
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
