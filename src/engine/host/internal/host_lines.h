// The pipe host's line reader: cutting the host's byte stream into lines and reading each
// one, and the text sanitiser the host transports log with. The transports' own sources and
// their tests use it; the game does not.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/host/host.h"

namespace engine {

namespace detail {

/// Longest host line taken, in bytes before its newline; a longer one is skipped whole.
inline constexpr std::size_t kMaxHostLine = std::size_t{1} << 20;

/// Cuts the host's byte stream into lines, skipping (and reporting once) each line over kMaxHostLine.
class HostLineSplitter {
public:
    /// Feeds received bytes: `line(text)` for each complete line, `tooLong(start)` once per skipped one.
    void feed(std::string_view data, const std::function<void(std::string_view)>& line,
              const std::function<void(std::string_view)>& tooLong);
    /// A last line without its newline, if any.
    void finish(const std::function<void(std::string_view)>& line);

private:
    std::string partial;
    bool skipping = false;
};

/// What one host line says: a reply to call `id`, a message for the bridge, or why it is skipped.
struct HostLine {
    enum class Kind { Blank, Skip, Reply, Send } kind = Kind::Blank;
    std::string why;  ///< for Skip
    std::uint64_t id = 0;
    bool ok = false;
    std::string error;
    HostMessage message;
};
HostLine parseHostLine(std::string_view raw);

}  // namespace detail

/// A host's text made safe for one log line: at most 200 bytes (cut on a character boundary,
/// "..." marks the cut), control characters and invalid UTF-8 replaced by '?'.
std::string sanitizeHostText(std::string_view text);

}  // namespace engine
