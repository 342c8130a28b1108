// services.json: each setting is the file's text within its length, or the fallback with one
// line naming file, line and column.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ads/email_manager.h"
#include "engine/core/value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = engine::parseJson(text);
    if (!parsed.value) return 0;
    struct Setting {
        const char* key;
        std::size_t max;
    };
    for (Setting s : {Setting{"mailSuffix", ads::kMaxMailSuffix}, Setting{"policyUrl", ads::kMaxServiceSetting},
                      Setting{"moreGamesUrl", ads::kMaxServiceSetting}}) {
        std::string warning;
        std::string v = ads::serviceSetting(&*parsed.value, s.key, "fallback", s.max, &warning);
        if (v.size() > s.max) std::abort();
        if (!warning.empty() && (v != "fallback" || warning.find('\n') != std::string::npos || warning.rfind("services.json:", 0) != 0))
            std::abort();
    }
    return 0;
}
