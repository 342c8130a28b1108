// The level from above (`--screenshot FILE --view top`): its bones in their colours.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "automation_client.h"
#include "support/png_image.h"

namespace {

namespace fs = std::filesystem;

/// How many pixels are near `rgb` (each channel within 40).
int near(const testing_support::Png& png, int r, int g, int b) {
    int n = 0;
    for (int y = 0; y < png.h; ++y)
        for (int x = 0; x < png.w; ++x) {
            std::uint32_t c = png.rgb(x, y);
            int cr = static_cast<int>(c >> 16), cg = static_cast<int>((c >> 8) & 255), cb = static_cast<int>(c & 255);
            n += std::abs(cr - r) < 40 && std::abs(cg - g) < 40 && std::abs(cb - b) < 40;
        }
    return n;
}

TEST(TopView, ALevelFromAboveShowsItsMeshSpawnsZonesAndReach) {
    const fs::path out = fs::temp_directory_path() / ("ragbrawl-top-" + std::to_string(getpid()) + ".png");
    // Level 4: a finish zone, a heavy and a jabber among its enemies.
    auto r = e2e::run({"--headless", "--scene", "5", "--frames", "2", "--screenshot", out.string(), "--view", "top"});
    ASSERT_EQ(r.status, 0) << r.err;
    testing_support::Png png;
    ASSERT_TRUE(png.load(out.string()));
    EXPECT_EQ(png.w, 1024);
    struct Part { const char* what; int r, g, b, atLeast; };
    for (const Part& p : {Part{"navigation mesh", 100, 175, 120, 20000}, Part{"fighter", 51, 115, 255, 100},
                          Part{"standard enemy", 230, 38, 38, 200}, Part{"heavy", 140, 13, 13, 200}, Part{"jabber", 255, 140, 26, 50},
                          Part{"finish", 255, 204, 25, 300}, Part{"reach", 255, 115, 89, 300}})
        EXPECT_GE(near(png, p.r, p.g, p.b), p.atLeast) << p.what;
    fs::remove(out);
    // Only a level has bones to show, and only as a screenshot.
    auto title = e2e::run({"--headless", "--scene", "1", "--frames", "2", "--screenshot", out.string(), "--view", "top"});
    EXPECT_EQ(title.status, 1);
    EXPECT_NE(title.err.find("--view top needs a level"), std::string::npos) << title.err;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(e2e::run({"--view", "top"}).status, 2);
    EXPECT_EQ(e2e::run({"--screenshot", out.string(), "--view", "side"}).status, 2);
}

}  // namespace
