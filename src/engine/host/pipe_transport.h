// The `pipe` host transport: JSON lines to and from an external host process, for hosts
// written outside the game (test harnesses, other-language stand-ins for the activity).
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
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

}  // namespace engine
