// Strict UTF-8 reading for text that crosses to and from the host.
#pragma once
#include <cstddef>
#include <string_view>

namespace engine {

/// Length of the well-formed UTF-8 sequence at `s[i]`, or 0 when it is broken (a stray byte,
/// cut short, an overlong form, a UTF-16 surrogate or past U+10FFFF).
inline std::size_t utf8SequenceAt(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    if (len > 1) {
        const auto c1 = static_cast<unsigned char>(s[i + 1]);
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F)) return 0;
    }
    return len;
}

}  // namespace engine
