// The `pipe` host transport: JSON lines to and from an external host process, for hosts
// written outside the game (test harnesses, other-language stand-ins for the activity).
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host/host.h"

namespace engine {

/// How long a call waits for the host's reply (writing the call included) before it counts as failed.
inline constexpr std::chrono::milliseconds kPipeReplyTimeout{250};

/// Starts the host program from `argv` (no shell; argv[0] is looked up in PATH) and returns a
/// transport speaking the JSON-lines protocol with it; null with a one-line `error` (if given)
/// when the program cannot be started.
///
/// The host's `send` messages are posted to `bridge`, which must outlive the transport (drop the
/// transport, e.g. `bridge.setTransport(nullptr)`, before the bridge goes away). `logLine` gets
/// one sanitised line per skipped host line and when the host exits; it is called on the
/// transport's reader thread, so it must be safe to call from there.
std::unique_ptr<HostTransport> makePipeTransport(HostBridge& bridge, std::vector<std::string> argv, std::string* error,
                                                 std::function<void(std::string)> logLine = {});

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
