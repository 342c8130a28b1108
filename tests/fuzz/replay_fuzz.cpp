// Replay files: the reader either gives a run to play (to its end line, or to the last complete
// frame of one that was cut) or one line naming file and line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    app::ReplayPlayer player;
    std::string error;
    bool ok = player.parse(text, "bug.replay", error);
    if (ok != error.empty() || error.find('\n') != std::string::npos) std::abort();
    if (ok && player.recordedFrames() < 0) std::abort();
    return 0;
}
