// The word file: any bytes split into entries, none empty, none holding a separator.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "uikit/bad_word_test.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& w : uikit::BadWordTest::split(text)) {
        if (w.empty() || w.find('\n') != std::string::npos || w.find(',') != std::string::npos ||
            w.find("、") != std::string::npos)
            std::abort();
    }
    return 0;
}
