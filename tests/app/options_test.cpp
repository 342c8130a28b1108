// The options a screen shape or a font comes from: their values, and one line for a bad one.
#include "app/options.h"

#include <gtest/gtest.h>

namespace {

// One command line with its expected outcome. The size and font are compared only when the row is
// accepted.
struct OptionCase {
    std::vector<std::string> args;
    std::string error;  ///< part of the one line; empty: accepted
    int width = 1280, height = 720;
    std::string font;
};

TEST(WindowAndFontOptions, TakenOrRefusedWithOneLine) {
    // A word starting with two dashes is not taken as a separate value: --window --data-dir x
    // reports a missing value and names --data-dir. A single dash is: -1440x1080 is read as a
    // value and refused as a size. The equals form leaves no such doubt, so --font=--odd.ttf
    // yields the file --odd.ttf, while --font= with nothing behind it counts as missing. Sizes are
    // bounded at both ends: 10x10 and 100000x1080 are well formed and still refused.
    const OptionCase cases[] = {
        {{}, "", 1280, 720, ""},
        {{"--window", "1440x1080"}, "", 1440, 1080, ""},
        {{"--window=2520x1080"}, "", 2520, 1080, ""},
        {{"--window", "1080x1920", "--font", "/system/fonts/NotoSansCJK-Regular.ttc"}, "", 1080, 1920,
         "/system/fonts/NotoSansCJK-Regular.ttc"},
        {{"--window"}, "option --window needs a size", 1280, 720, ""},
        {{"--window", "1440"}, "is not a size", 1280, 720, ""},
        {{"--window", "1440x"}, "is not a size", 1280, 720, ""},
        {{"--window", "x1080"}, "is not a size", 1280, 720, ""},
        {{"--window", "10x10"}, "is not a size", 1280, 720, ""},
        {{"--window", "100000x1080"}, "is not a size", 1280, 720, ""},
        {{"--window", "-1440x1080"}, "is not a size", 1280, 720, ""},
        {{"--font"}, "option --font needs a font file", 1280, 720, ""},
        {{"--window", "--data-dir", "x"}, "option --window needs a size, WIDTHxHEIGHT: its value is missing ('--data-dir' is the next option)", 1280, 720, ""},
        {{"--font", "--headless"}, "option --font needs a font file: its value is missing ('--headless' is the next option)", 1280, 720, ""},
        {{"--font=--odd.ttf"}, "", 1280, 720, "--odd.ttf"},
        {{"--font="}, "option --font needs a font file", 1280, 720, ""},
    };
    for (const OptionCase& c : cases) {
        std::string line;
        for (auto& a : c.args) line += a + " ";
        // Set before parsing, so a failure in any check of this row shows its whole command line,
        // such as --window 1440x.
        SCOPED_TRACE(line);
        app::ParsedOptions p = app::parseOptions(c.args);
        if (c.error.empty()) {
            EXPECT_EQ(p.error, "");
            EXPECT_EQ(p.options.windowWidth, c.width);
            EXPECT_EQ(p.options.windowHeight, c.height);
            EXPECT_EQ(p.options.fontFile, c.font);
        } else {
            EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
            EXPECT_EQ(p.error.find('\n'), std::string::npos);
        }
    }
    EXPECT_NE(app::usage().find("--window WxH"), std::string::npos);
    EXPECT_NE(app::usage().find("--fps N"), std::string::npos);
    EXPECT_NE(app::usage().find("RAGBRAWL_SAFE_AREA"), std::string::npos);
}

TEST(FpsOption, ACapOrNoneAndOneLineForAnythingElse) {
    // Whole numbers pass, 0 included, but 1001 is already too high, and 60.5 is refused rather
    // than cut to 60. With no option given the value is 120.
    const struct {
        std::vector<std::string> args;
        std::string error;
        int fps;
    } cases[] = {
        {{}, "", 120},
        {{"--fps", "60"}, "", 60},
        {{"--fps=0"}, "", 0},
        {{"--fps"}, "option --fps needs a number", 120},
        {{"--fps", "-1"}, "is not a frame rate", 120},
        {{"--fps", "1001"}, "is not a frame rate", 120},
        {{"--fps", "fast"}, "is not a frame rate", 120},
        {{"--fps", "60.5"}, "is not a frame rate", 120},
    };
    for (const auto& c : cases) {
        app::ParsedOptions p = app::parseOptions(c.args);
        // Calling back() on an empty vector is undefined, so the row without arguments gets a
        // label of its own.
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.back());
        if (c.error.empty()) {
            EXPECT_EQ(p.error, "");
            EXPECT_EQ(p.options.fps, c.fps);
        } else {
            EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
        }
    }
}

}  // namespace
