// Level files: the reader either gives a level or one line naming file and position.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scenes/level_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto r = scenes::parseLevel(text, "level.json");
    if (r.level.has_value() == !r.error.empty()) std::abort();
    if (r.error.find('\n') != std::string::npos) std::abort();
    return 0;
}
