// The button list asset: either nine lists or one line naming the file and position, and a
// failed parse leaves the list as it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ads/ad_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ads::ADList list;
    std::string error;
    bool ok = list.parse(text, "btnManager.json", &error);
    if (ok != error.empty() || error.find('\n') != std::string::npos) std::abort();
    if (list.按钮列表.size() != static_cast<std::size_t>(ads::kADTypeCount)) std::abort();
    return 0;
}
