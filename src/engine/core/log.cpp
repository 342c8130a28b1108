#include "log.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/utf8.h"

namespace engine {

int Log::addSink(Sink sink) {
    sinks.push_back({nextId, std::move(sink)});
    return nextId++;
}

void Log::removeSink(int id) {
    std::erase_if(sinks, [id](const Entry& e) { return e.id == id; });
}

void Log::write(LogLevel level, std::string_view line) {
    if (depth > 2) return;
    ++depth;
    // Copy: a sink may add or remove sinks.
    auto snapshot = sinks;
    for (auto& e : snapshot) e.sink(level, line);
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
    id = log.addSink([this](LogLevel, std::string_view line) { lines_.emplace_back(line); });
}

MemoryLogSink::~MemoryLogSink() { log.removeSink(id); }

int MemoryLogSink::count(std::string_view needle) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
}

}  // namespace engine
