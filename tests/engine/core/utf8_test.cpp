// UTF-8: outside text quoted on one line (cut on a character boundary, never left invalid) and
// characters encoded at every length.
#include "engine/core/utf8.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Moves from one sequence to the next by the length found at each position. A length of 0 means no
// valid sequence starts there, and returning at once also keeps the loop from standing still.
bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t len = utf8SequenceAt(s, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string times(std::string_view piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

TEST(OneLine, QuotesOutsideTextShortOnOneLineAndAlwaysValid) {
    struct Case { const char* what; std::string in; std::size_t max; std::string out; };
    // The limit counts bytes and includes the three dots. Thirty three-byte characters are 90
    // bytes; 60 less 3 leaves 57, which is 19 characters. In the four-byte row 12 less 3 leaves 9:
    // "ab" and one character take 6, and a second would end at 10, so the result is 9 bytes, below
    // the limit. Each invalid byte gets its own question mark.
    const Case cases[] = {
        {"short text stays", "level1.json", 60, "level1.json"},
        {"Chinese stays", "进入游戏", 60, "进入游戏"},
        {"line ends, tabs and DEL", "a\nb\r\tc\x7f", 60, "a?b??c?"},
        {"a C1 control (NEL)", "x\xC2\x85y", 60, "x?y"},
        {"a no-break space is no control", "x\xC2\xA0y", 60, "x\xC2\xA0y"},
        {"stray and cut-short bytes, each", "a\xFF\xE5\x85z", 60, "a???z"},
        {"an overlong slash", "\xC0\xAF", 60, "??"},
        {"exactly the room", times("关", 20), 60, times("关", 20)},
        {"cut between characters", times("关", 30), 60, times("关", 19) + "..."},
        {"a four-byte character is not split", "ab" + times("\xF0\x9F\x98\x80", 3), 12, "ab\xF0\x9F\x98\x80..."},
        {"ASCII cut", times("x", 100), 80, times("x", 77) + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string got = oneLine(c.in, c.max);
        EXPECT_EQ(got, c.out);
        EXPECT_LE(got.size(), c.max);
        EXPECT_TRUE(validUtf8(got));
        EXPECT_EQ(got.find('\n'), std::string::npos);
    }
}

TEST(Utf8Encoding, EveryLengthRoundTripsAndSurrogatesBecomeReplacements) {
    struct Case { char32_t cp; std::size_t bytes; };
    // The values sit on both sides of each length change, such as 0x7F in one byte and 0x80 in
    // two, so a boundary that is off by one shows up.
    for (Case c : {Case{0, 1}, Case{0x7F, 1}, Case{0x80, 2}, Case{0x7FF, 2}, Case{0x800, 3}, Case{0xFFFF, 3},
                   Case{0x10000, 4}, Case{0x10FFFF, 4}, Case{U'关', 3}}) {
        SCOPED_TRACE(static_cast<unsigned>(c.cp));
        std::string s;
        appendUtf8(s, c.cp);
        EXPECT_EQ(s.size(), c.bytes);
        EXPECT_EQ(decodeUtf8(s), std::u32string(1, c.cp));
    }
    // The first and last surrogate, and the first value past the Unicode range. Each becomes
    // U+FFFD, three bytes long.
    for (char32_t bad : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
        std::string s;
        appendUtf8(s, bad);
        EXPECT_EQ(s, "\xEF\xBF\xBD");
    }
}

}  // namespace
