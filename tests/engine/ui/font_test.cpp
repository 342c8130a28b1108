// Fonts and text layout: UTF-8 decoding, widths and wrapping of mixed CJK and Latin lines,
// alignment, truncation, the glyph atlas and the fallback when no CJK font is found.
#include "engine/ui/internal/font.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

// The input is a C string, so a zero byte ends it and no case can hold one inside the text.
struct Utf8Case {
    const char* bytes;
    std::u32string expect;
};

class Utf8Table : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Table, Decodes) { EXPECT_EQ(decodeUtf8(GetParam().bytes), GetParam().expect); }

// Malformed input gives one U+FFFD per byte, not one per broken sequence: E4 B8 lacks its third
// byte and gives two, ED A0 80 gives three. Cases are named by index because gtest allows only
// letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(Bytes, Utf8Table,
                         ::testing::Values(Utf8Case{"a\xE4\xB8\xAD", U"a\u4E2D"}, Utf8Case{"\xF0\x9F\x98\x80!", U"\U0001F600!"},
                                           Utf8Case{"\xFF", U"\uFFFD"}, Utf8Case{"\xE4\xB8", U"\uFFFD\uFFFD"},
                                           Utf8Case{"\xC0\x80", U"\uFFFD\uFFFD"},       // overlong
                                           Utf8Case{"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
                                           Utf8Case{"", U""}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

class Fonts : public ::testing::Test {
protected:
    // One FontSystem serves a whole suite, so atlas glyphs made in one test are still there in the
    // next. The suites derived from this fixture run the same pair of functions, each creating and
    // deleting its own instance through the shared pointer.
    static void SetUpTestSuite() { fonts = new FontSystem(log); }
    static void TearDownTestSuite() {
        delete fonts;
        fonts = nullptr;
    }
    // A fatal failure here keeps the test body from running, so a machine without a CJK font
    // reports failures, not skips.
    void SetUp() override { ASSERT_TRUE(fonts->hasCjk()) << "no CJK font: install the package fonts-noto-cjk"; }

    // Sums plain advances without calling the layout, which gives the wrap tests a box width that
    // does not depend on the code they check.
    static float width(std::string_view s, int px = 20, bool bold = false) {
        float w = 0;
        for (char32_t c : decodeUtf8(s)) w += fonts->advance(c, px, bold);
        return w;
    }
    // The wrap modes stay at the TextStyle defaults, which wrap at the width and drop lines past
    // the height.
    static TextLayout lay(std::string_view s, float w, float h = 1000, TextAnchor a = TextAnchor::UpperLeft) {
        TextStyle st;
        st.px = 20;
        st.width = w;
        st.height = h;
        st.alignment = a;
        return layoutText(*fonts, s, st);
    }
    static inline Log log;
    static inline FontSystem* fonts = nullptr;
};

TEST_F(Fonts, CjkCharactersAreFullWidth) {
    // Every ideograph advances one em; the panel text is eight of them.
    EXPECT_FLOAT_EQ(width("观"), 20);
    auto l = lay("观看视频回满血量", 1000);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_FLOAT_EQ(l.lineWidths[0], 160);
    EXPECT_EQ(l.glyphs.size(), 8u);
    // x is where the glyph's advance cell starts: seven characters of 20 px come before the last
    // one, so 140.
    EXPECT_FLOAT_EQ(l.glyphs[7].x, 140);
}

struct WrapCase {
    const char* text;
    const char* fitsFirst;  // the box is just wide enough for this
    std::vector<std::string> lines;
};

class WrapTable : public Fonts, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapTable, WrapsAtSpacesAndBetweenCjkCharacters) {
    const WrapCase& c = GetParam();
    // The half pixel absorbs float rounding, so text that fits exactly is not wrapped, and it is
    // far too small to let another character in.
    float w = width(c.fitsFirst) + 0.5f;
    auto l = lay(c.text, w);
    EXPECT_EQ(l.lines, c.lines);
    // A space at a break must not count towards the width. In the box made for "Hello 世界", the
    // space before "again" would already exceed it.
    for (float lw : l.lineWidths) EXPECT_LE(lw, w);
}

// In the comma case the box holds two characters, 40.5 px. "你好" would fit, but the comma would
// then open the next line, so 好 moves down with it. The newline case has room for all six
// characters, so only the newline can break it.
INSTANTIATE_TEST_SUITE_P(
    Lines, WrapTable,
    ::testing::Values(
        WrapCase{"观看视频回满血量", "观看视", {"观看视", "频回满", "血量"}},
        WrapCase{"Hello 世界 again", "Hello 世界", {"Hello 世界", "again"}},
        WrapCase{"Hello 世界 again", "Hello 世", {"Hello 世", "界", "again"}},
        WrapCase{"音量：6 volume", "音量：6", {"音量：6", "volume"}},
        WrapCase{"你好，世界", "你好", {"你", "好，", "世界"}},  // a comma never starts a line
        WrapCase{"abcdefgh", "abc", {"abc", "def", "gh"}},        // a word longer than the box is cut
        WrapCase{"第一行\n第二行", "第一行第二行", {"第一行", "第二行"}},
        WrapCase{"好的(3)", "好的(3)", {"好的(3)"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Fonts, ALayoutReusedForAnotherTextIsTheFreshOne) {
    // Long after short and short after long: nothing of the last text stays behind.
    const char* texts[] = {"观看视频回满血量", "Hello 世界 again", "ab", "第一行\n第二行\n第三行 and more", "", "你好，世界"};
    // Both objects live outside the loops so that each call inherits the buffers of the one
    // before. The second round also puts the first text after the last.
    TextLayout kept;
    TextLayoutScratch scratch;
    for (int round = 0; round < 2; ++round)
        for (const char* t : texts) {
            TextStyle st;
            st.px = 20;
            st.width = width("观看视") + 0.5f;
            // The low box of the second round takes the reused buffers through the height limit as
            // well.
            st.height = round ? 45 : 1000;
            layoutText(*fonts, t, st, kept, scratch);
            TextLayout fresh = layoutText(*fonts, t, st);
            SCOPED_TRACE(t);
            EXPECT_EQ(kept.lines, fresh.lines);
            EXPECT_EQ(kept.lineWidths, fresh.lineWidths);
            ASSERT_EQ(kept.glyphs.size(), fresh.glyphs.size());
            for (std::size_t i = 0; i < kept.glyphs.size(); ++i) {
                EXPECT_EQ(kept.glyphs[i].cp, fresh.glyphs[i].cp);
                // Positions are compared exactly, without a tolerance, so both overloads have to
                // do the same float arithmetic in the same order.
                EXPECT_EQ(kept.glyphs[i].x, fresh.glyphs[i].x);
                EXPECT_EQ(kept.glyphs[i].baseline, fresh.glyphs[i].baseline);
            }
            EXPECT_EQ(kept.width, fresh.width);
            EXPECT_EQ(kept.height, fresh.height);
        }
}

TEST_F(Fonts, OverflowKeepsOneLine) {
    TextStyle st;
    st.px = 20;
    st.width = 30;
    st.height = 30;
    st.horizontal = HorizontalWrapMode::Overflow;
    st.vertical = VerticalWrapMode::Overflow;
    auto l = layoutText(*fonts, "客服邮箱：support", st);
    ASSERT_EQ(l.lines.size(), 1u);
    // The reported width is that of the text, not clamped to the box.
    EXPECT_GT(l.width, 30);
}

struct AlignCase {
    TextAnchor a;
    float x, top;  // fractions of the free space
};

class AlignTable : public Fonts, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(AlignTable, PlacesTheBlock) {
    const AlignCase& c = GetParam();
    auto l = lay("取消", 300, 200, c.a);
    ASSERT_EQ(l.glyphs.size(), 2u);
    // Two characters take 40 px, leaving 260 free: x is 0 for left, 130 for centre and 260 for
    // right.
    EXPECT_NEAR(l.glyphs[0].x, (300 - 40) * c.x, 0.01);
    // Subtracting the ascender from the first baseline gives the top edge of the block. Y grows
    // downwards, so a lower anchor has the fraction 1.
    float top = l.glyphs[0].baseline - fonts->ascender(20);
    EXPECT_NEAR(top, (200 - l.height) * c.top, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Anchors, AlignTable,
                         ::testing::Values(AlignCase{TextAnchor::UpperLeft, 0, 0}, AlignCase{TextAnchor::MiddleCenter, 0.5f, 0.5f},
                                           AlignCase{TextAnchor::LowerRight, 1, 1}, AlignCase{TextAnchor::UpperCenter, 0.5f, 0},
                                           AlignCase{TextAnchor::MiddleLeft, 0, 0.5f}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Fonts, TruncateDropsLinesThatDoNotFit) {
    float lh = fonts->lineHeight(20);
    auto l = lay("一二三四五六", 45, lh * 2 + 1);  // two per line, room for two lines
    EXPECT_EQ(l.lines, (std::vector<std::string>{"一二", "三四"}));
    // The same box with vertical overflow keeps the third line, which shows that the height limit
    // dropped it and not the wrapping.
    TextStyle st;
    st.px = 20;
    st.width = 45;
    st.height = lh * 2 + 1;
    st.vertical = VerticalWrapMode::Overflow;
    EXPECT_EQ(layoutText(*fonts, "一二三四五六", st).lines.size(), 3u);
}

TEST_F(Fonts, BoldIsWiderAndHasItsOwnGlyphs) {
    EXPECT_GE(width("Bold text", 20, true), width("Bold text", 20, false));
    // The first reference is still read after the second lookup, so adding a glyph must not move
    // the entries already stored.
    const AtlasGlyph& a = fonts->glyph(U'量', 24, false);
    const AtlasGlyph& b = fonts->glyph(U'量', 24, true);
    EXPECT_NE(&a, &b);
    EXPECT_GE(a.page, 0);
    EXPECT_GE(b.page, 0);
}

TEST_F(Fonts, AtlasIsFilledOnDemandOnce) {
    // The count is taken relative to what earlier tests left in the shared atlas. The +1 holds
    // only while no other test in this suite asks for this character at 33 px.
    std::size_t before = fonts->glyphCount();
    const AtlasGlyph& g = fonts->glyph(U'血', 33, false);
    EXPECT_EQ(fonts->glyphCount(), before + 1);
    fonts->glyph(U'血', 33, false);
    EXPECT_EQ(fonts->glyphCount(), before + 1);
    // Page -1 means no atlas image, so this must stop the test before the page is used as an
    // index.
    ASSERT_GE(g.page, 0);
    ASSERT_GT(g.w, 10);
    ASSERT_GT(g.h, 10);
    const auto& page = *fonts->pages()[g.page];
    int inked = 0;
    for (int y = g.y; y < g.y + g.h; ++y)
        for (int x = g.x; x < g.x + g.w; ++x) inked += page.pixels[y * AtlasPage::kSize + x] > 128;
    // An eighth of the box is a loose floor that catches an empty or misplaced rectangle. A 32 by
    // 32 glyph needs more than 128 inked pixels.
    EXPECT_GT(inked, g.w * g.h / 8);
    EXPECT_EQ(fonts->glyph(U' ', 33, false).page, -1);  // spaces take room but no atlas
}

TEST(FontFallback, MissingCjkFontStillRendersAndNamesThePackage) {
    Log log;
    // The sink has to be attached before the FontSystem is built, since the missing font is
    // reported during construction.
    MemoryLogSink lines(log);
    FontSystem f(log, "NoSuchFamilyForThisTest");
    if (f.hasCjk()) GTEST_SKIP() << "fontconfig substitutes a CJK font for unknown families here";
    EXPECT_EQ(lines.count("fonts-noto-cjk"), 1);
    EXPECT_GT(f.advance('A', 20, false), 0);
    TextStyle st;
    st.px = 20;
    st.width = 500;
    st.height = 100;
    auto l = layoutText(f, "Score 3 分", st);
    EXPECT_EQ(l.lines, (std::vector<std::string>{"Score 3 分"}));
    EXPECT_GE(f.glyph('S', 20, false).page, 0);
}

}  // namespace

namespace {

// A font file the player names: a collection gives its simplified-Chinese face, the one
// fontconfig picks for the game; a file that is no font, or not there, is one line and the
// default font.
std::vector<std::uint8_t> inkOf(FontSystem& f, char32_t cp) {
    // The glyph's rows are copied out without its atlas position, so two font systems that filled
    // their pages in different orders can still be compared. A glyph without a page gives an empty
    // vector.
    const AtlasGlyph& g = f.glyph(cp, 40, false);
    std::vector<std::uint8_t> out;
    if (g.page < 0) return out;
    const auto& page = *f.pages()[static_cast<std::size_t>(g.page)];
    for (int y = g.y; y < g.y + g.h; ++y)
        for (int x = g.x; x < g.x + g.w; ++x) out.push_back(page.pixels[static_cast<std::size_t>(y) * AtlasPage::kSize + x]);
    return out;
}

TEST(FontFile, ACollectionGivesItsSimplifiedChineseFace) {
    Log log;
    FontSystem byName(log);
    // The length test must come first: for a path under four characters the unsigned subtraction
    // would wrap and substr would throw.
    if (!byName.hasCjk() || byName.fontFile().size() < 4 || byName.fontFile().substr(byName.fontFile().size() - 4) != ".ttc")
        GTEST_SKIP() << "the CJK font here is not a collection";
    // Attached only after the first system is built, so the count covers the one loaded from the
    // file.
    MemoryLogSink lines(log);
    FontSystem byFile(log, "no family needed", byName.fontFile());
    EXPECT_EQ(byFile.fontFile(), byName.fontFile());
    EXPECT_TRUE(byFile.hasCjk());
    EXPECT_EQ(lines.count("text:"), 0);
    // 骨 and 直 are drawn differently in the Japanese and the Chinese faces of one collection.
    for (char32_t cp : {U'骨', U'直'}) EXPECT_EQ(inkOf(byFile, cp), inkOf(byName, cp)) << "the same face as fontconfig's";
}

TEST(FontFile, ABadFileIsOneLineAndTheDefaultFont) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("ragbrawl-fontfile-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "notes.ttf") << "not a font";
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here,
    // so a plain open would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe.ttf").c_str(), 0600), 0);
    for (fs::path bad : {dir / "missing.ttf", dir / "notes.ttf", dir / "pipe.ttf", dir}) {
        SCOPED_TRACE(bad.string());
        // A fresh log for each path makes the expected count of one apply to that path alone.
        Log log;
        MemoryLogSink lines(log);
        FontSystem f(log, "Noto Sans CJK SC", bad.string());  // a pipe must not be waited on
        EXPECT_EQ(lines.count("cannot open the font file"), 1);
        // fontFile() names the font really in use, so after the fallback it must differ from the
        // path asked for.
        EXPECT_NE(f.fontFile(), bad.string());
        EXPECT_GT(f.advance('A', 20, false), 0) << "texts still show";
    }
    fs::remove_all(dir);
}

}  // namespace
