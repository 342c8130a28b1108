// A lost GL context, forced through automation: every GPU object is made again on the new
// context, and the picture drawn after it is the one drawn before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "automation_client.h"
#include "support/shot_dir.h"

#define STB_IMAGE_IMPLEMENTATION
#include "support/png_image.h"

using e2e::AutomationClient;
using engine::Value;
using testing_support::Png;

namespace {

Value ok(AutomationClient& c, Value::Object req) {
    Value r = c.request(std::move(req));
    EXPECT_TRUE(r.find("ok") && r.find("ok")->asBool()) << r.dump();
    return r;
}

std::vector<std::string> glErrors(const Value& status) {
    std::vector<std::string> out;
    if (const Value* e = status.find("gl_errors"))
        for (auto& v : e->asArray()) out.push_back(v.asString());
    return out;
}

/// Pixels where any channel differs by more than `tolerance` levels.
int differing(const Png& a, const Png& b, int tolerance) {
    int n = 0;
    for (std::size_t i = 0; i < a.px.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(a.px[i + c] - b.px[i + c]) > tolerance) {
                ++n;
                break;
            }
    return n;
}

TEST(GlContext, AResetInLevelThreeRedrawsTheSamePictureWithoutGlErrors) {
    testing_support::ShotDir shots("glreset");
    AutomationClient c({"--scene", "4"});
    // The level settles (enemies walk up, the tip shows), then holds still for both pictures.
    ok(c, {{"cmd", "step"}, {"frames", 120}});
    ok(c, {{"cmd", "time_scale"}, {"value", 0}});
    ok(c, {{"cmd", "step"}, {"frames", 2}});
    std::string before = (shots.path / "before.png").string(), after = (shots.path / "after.png").string();
    ok(c, {{"cmd", "screenshot"}, {"path", before}});
    Value first = ok(c, {{"cmd", "gl_status"}});
    EXPECT_EQ(first.find("generation")->asInt(), 1);
    EXPECT_EQ(glErrors(first), std::vector<std::string>{});

    Value reset = ok(c, {{"cmd", "gl_reset"}});
    EXPECT_EQ(reset.find("generation")->asInt(), 2) << "a new context, not the old one kept";
    EXPECT_EQ(glErrors(reset), std::vector<std::string>{}) << "after the rebuild";
    ok(c, {{"cmd", "screenshot"}, {"path", after}});
    // The first picture on the new context made the lazy objects again: glyph pages, meshes.
    EXPECT_EQ(glErrors(ok(c, {{"cmd", "gl_status"}})), std::vector<std::string>{}) << "drawing on the new context";

    Png a, b;
    ASSERT_TRUE(a.load(before));
    ASSERT_TRUE(b.load(after));
    ASSERT_EQ(a.w, b.w);
    ASSERT_EQ(a.h, b.h);
    // Not an empty frame compared with an empty frame: the level, its HUD and its text.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < a.h; y += 7)
        for (int x = 0; x < a.w; x += 7) colours.insert(a.rgb(x, y));
    EXPECT_GT(colours.size(), 100u);
    // Time stands still, so nothing moved between the two: the same pixels everywhere.
    EXPECT_EQ(differing(a, b, 1), 0) << "of " << a.w * a.h << " pixels";
    EXPECT_EQ(c.closeAndWait(), 0);
}

TEST(GlContext, AResetBeforeAnyPictureMakesTheContextFirst) {
    testing_support::ShotDir shots("glreset_first");
    AutomationClient c({"--scene", "4"});
    EXPECT_EQ(ok(c, {{"cmd", "gl_status"}}).find("context")->asString(), "") << "headless: no context until asked";
    Value reset = ok(c, {{"cmd", "gl_reset"}});
    EXPECT_NE(reset.find("context")->asString(), "");
    EXPECT_EQ(reset.find("generation")->asInt(), 2);
    ok(c, {{"cmd", "step"}, {"frames", 3}});
    std::string path = (shots.path / "level.png").string();
    ok(c, {{"cmd", "screenshot"}, {"path", path}});
    EXPECT_EQ(glErrors(ok(c, {{"cmd", "gl_status"}})), std::vector<std::string>{});
    Png png;
    EXPECT_TRUE(png.load(path));
    EXPECT_EQ(c.closeAndWait(), 0);
}

}  // namespace
