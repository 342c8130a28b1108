// UTF-8 for the whole engine: strict reading of a sequence, decoding and encoding, and outside
// text made fit to quote in a one-line message. Header-only: the lowest engine library uses it.
#pragma once
#include <cstddef>
#include <string>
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

/// The character of the well-formed sequence of `len` bytes at `s[i]` (see utf8SequenceAt).
inline char32_t utf8CharAt(std::string_view s, std::size_t i, std::size_t len) {
    const auto c = static_cast<unsigned char>(s[i]);
    char32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

/// Every character of `s` into `out` (its room kept); each byte of a broken sequence becomes U+FFFD.
inline void decodeUtf8(std::string_view s, std::u32string& out) {
    out.clear();
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = utf8SequenceAt(s, i);
        out.push_back(len ? utf8CharAt(s, i, len) : U'\uFFFD');
        i += len ? len : 1;
    }
}

/// Every character of `s`; each byte of a broken sequence becomes U+FFFD.
inline std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    decodeUtf8(s, out);
    return out;
}

/// Appends `cp` as UTF-8; a surrogate or a value past U+10FFFF is written as U+FFFD.
inline void appendUtf8(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

/// Outside text (an option, a file's key, a host's line) as a one-line message quotes it: at most
/// `maxBytes` bytes, cut on a character boundary with "..." marking the cut; control characters
/// (C0, DEL, C1) and each byte of invalid UTF-8 become '?'. The result is always valid UTF-8.
inline std::string oneLine(std::string_view s, std::size_t maxBytes) {
    std::string out;
    std::size_t cut = 0;  // the last character boundary that leaves room for "..."
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = utf8SequenceAt(s, i);
        const bool valid = len != 0;
        if (!valid) len = 1;
        const bool control = valid && ((len == 1 && (c < 0x20 || c == 0x7F)) ||
                                        (len == 2 && c == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0));
        const std::string_view piece = valid && !control ? s.substr(i, len) : std::string_view("?");
        if (out.size() + piece.size() > maxBytes) {
            out.resize(cut);
            return out + "...";
        }
        out += piece;
        if (out.size() + 3 <= maxBytes) cut = out.size();
        i += len;
    }
    return out;
}

}  // namespace engine
