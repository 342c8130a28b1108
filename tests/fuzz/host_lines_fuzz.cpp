// The pipe host's output: any bytes, cut into lines (at most 1 MiB each) and read as replies
// or messages; whatever a line says, it lands in a bounded queue.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/host/internal/host_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    engine::HostBridge bridge;
    engine::detail::HostLineSplitter split;
    auto onLine = [&](std::string_view l) {
        if (l.size() > engine::detail::kMaxHostLine) std::abort();
        auto parsed = engine::detail::parseHostLine(l);
        if (parsed.kind == engine::detail::HostLine::Kind::Send) bridge.postMessage(parsed.message);
        if (parsed.kind == engine::detail::HostLine::Kind::Skip) (void)engine::sanitizeHostText(l);
    };
    // Fed in two pieces, as reads of a pipe come.
    std::size_t cut = size ? data[0] % (size + 1) : 0;
    split.feed(bytes.substr(0, cut), onLine, [](std::string_view) {});
    split.feed(bytes.substr(cut), onLine, [](std::string_view) {});
    split.finish(onLine);
    if (bridge.takeMessages().size() > engine::HostBridge::kMaxQueued) std::abort();
    return 0;
}
