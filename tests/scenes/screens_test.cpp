// Pictures of the start-up and framework screens as a player reaches them: consent, home,
// loading, the "进入游戏" pause panel, the settings panel and the reminder tip. Each must be drawn
// at all (many colours) and its CJK label must leave ink. RAGBRAWL_KEEP_SHOTS=DIR keeps them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "support/shot_dir.h"
#include "engine/platform/platform.h"
#include "scenes/paths.h"
#include "uikit/uikit_rig.h"

#include "support/png_image.h"

using namespace engine;
namespace paths = scenes::paths;

namespace {

using testing_support::Png;

float diff(std::uint32_t a, std::uint32_t b) {
    float d = 0;
    for (int s = 0; s < 24; s += 8) d += std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255)) / 255.0f;
    return d;
}

class Screens : public ::testing::Test {
protected:
    /// Shoots the screen and checks it is drawn and that the label at `textPath` left ink.
    void shoot(uikit_rig::Rig& rig, const std::string& name, const std::string& textPath) {
        SCOPED_TRACE(name);
        rig.frames(1);
        std::string path = (dir / (name + ".png")).string();
        std::string err = takeScreenshot(*rig.e, path);
        ASSERT_EQ(err, "") << "an offscreen GL context is needed for this test";
        Png png;
        ASSERT_TRUE(png.load(path));
        std::set<std::uint32_t> colours;
        for (int y = 0; y < png.h; y += 7)
            for (int x = 0; x < png.w; x += 7) colours.insert(png.rgb(x, y));
        EXPECT_GT(colours.size(), 20u) << "drawn at all";
        // The label: the commonest colour of its box is the background, the rest is ink.
        Rect r = rig.get<RectTransform>(textPath).screenRect();
        std::map<std::uint32_t, int> count;
        for (int y = int(r.y); y < int(r.y + r.h); ++y)
            for (int x = int(r.x); x < int(r.x + r.w); ++x) ++count[png.rgb(x, y)];
        std::uint32_t bg = 0;
        int most = 0;
        for (auto [c, n] : count)
            if (n > most) { most = n; bg = c; }
        int ink = 0;
        for (auto [c, n] : count)
            if (diff(c, bg) > 0.6f) ink += n;
        EXPECT_GT(ink, 300) << rig.text(textPath) << " is drawn";
    }
    testing_support::ShotDir shots{"screens"};
    const std::filesystem::path& dir = shots.path;
};

TEST_F(Screens, EachStartUpAndFrameworkScreenIsDrawnWithItsChineseText) {
    {
        uikit_rig::Rig rig;
        rig.e->scenes().loadNow(scenes::kStartup);
        rig.frames(1);
        shoot(rig, "consent", std::string(paths::kConsentCard) + "/Heading");
    }
    uikit_rig::Rig rig;
    rig.e->prefs().set("isFirst", 1);
    rig.e->scenes().loadNow(scenes::kStartup);
    rig.frames(1);
    shoot(rig, "home", std::string(paths::kHomePanel) + "/Subtitle");
    ASSERT_TRUE(rig.tap(paths::kHomeStartButton).delivered);
    rig.run(0.14);
    shoot(rig, "loading", std::string(paths::kHomeLoadingPanel) + "/LoadingText");
    rig.run(2.2);
    ASSERT_TRUE(rig.shown(paths::kHomePausePanel));
    shoot(rig, "pause_panel", paths::kHomePauseInfoText);
    rig.run(2.05);
    ASSERT_TRUE(rig.tap(paths::kHomeContinueButton).delivered);
    ASSERT_TRUE(rig.tap(paths::kTitleSettingButton).delivered);
    rig.frames(1);  // the panel reads the stored settings before its first frame
    rig.get<Slider>(std::string(paths::kTitleSettingPanel) + "/Card/VolumeSlider").setValue(8);
    shoot(rig, "settings", std::string(paths::kTitleSettingPanel) + "/Card/VolumeText");
    ASSERT_TRUE(rig.tap(std::string(paths::kTitleSettingPanel) + "/Card/CloseButton").delivered);
    rig.e->sendMessage("Vorn_PausePanelManager", "ShowTip", "健康游戏提醒：请合理安排游戏时间。");
    shoot(rig, "reminder", paths::kReminderText);
    ASSERT_TRUE(rig.tap(paths::kReminderOkButton).delivered);
    shoot(rig, "promo_pause", std::string(paths::kPromoContinueButton) + "/Text");
}

}  // namespace
