// The first-run consent screen in the start-up scene: it waits for consent, gates play on the
// check box, opens the privacy page through the host, and later runs go straight on.
#include <gtest/gtest.h>

#include "match/first.h"
#include "scenes/paths.h"
#include "scenes/framework_ui.h"
#include "uikit/uikit_rig.h"

using namespace engine;
namespace paths = scenes::paths;

namespace {

TEST(First, TheScreenWaitsForConsentAndAsksForNoPlacementMeanwhile) {
    uikit_rig::Rig rig;
    rig.e->scenes().loadNow(scenes::kStartup);
    rig.frames(1);
    EXPECT_TRUE(rig.shown(paths::kConsentCard));
    EXPECT_EQ(rig.timeScale(), 0) << "nothing behind the screen runs";
    auto& play = rig.get<Button>(paths::kConsentPlayButton);
    EXPECT_FALSE(play.interactable());
    EXPECT_FALSE(rig.tap(paths::kConsentPlayButton).delivered);
    // Long past the reminder's first due time: still here, still no host call.
    rig.run(900, 0.25);
    EXPECT_TRUE(rig.shown(paths::kConsentCard));
    EXPECT_EQ(rig.e->scenes().active().buildIndex, scenes::kStartup);
    EXPECT_TRUE(rig.takeCalls().empty());
    EXPECT_FALSE(rig.e->prefs().has("isFirst"));

    ASSERT_TRUE(rig.tap(paths::kConsentPrivacyButton).delivered);
    EXPECT_TRUE(rig.takeCalls().empty()) << "the privacy page opens without the host";
    // Ticked and unticked: the button follows in the same frame.
    for (bool on : {true, false, true}) {
        ASSERT_TRUE(rig.tap(paths::kConsentToggle).delivered);
        rig.frames(1);
        EXPECT_EQ(play.interactable(), on);
    }
    ASSERT_TRUE(rig.tap(paths::kConsentPlayButton).delivered);
    EXPECT_EQ(rig.e->prefs().get("isFirst"), 1);
    EXPECT_FALSE(rig.e->prefs().dirty()) << "written at once, not only when the game exits";
    EXPECT_FALSE(rig.shown(paths::kConsentCard));
    EXPECT_TRUE(rig.shown(paths::kHomePanel)) << "the home canvas takes over";
    EXPECT_EQ(rig.timeScale(), 1);
    rig.frames(3);
    EXPECT_EQ(rig.e->scenes().active().buildIndex, scenes::kStartup) << "the title waits for the home canvas's start";
}

TEST(First, WithConsentStoredTheStartUpGoesStraightOn) {
    uikit_rig::Rig rig;
    rig.e->prefs().set("isFirst", 1);
    rig.e->scenes().loadNow(scenes::kStartup);
    rig.frames(1);
    EXPECT_FALSE(rig.shown(paths::kConsentCard));
    EXPECT_TRUE(rig.shown(paths::kHomePanel));
    EXPECT_EQ(rig.timeScale(), 1);
}

TEST(First, WithoutAHomeCanvasPlayLoadsTheTitleAndPressingTwiceChangesNothingMore) {
    uikit_rig::Rig rig;
    rig.e->scenes().add(93, "Consent", [](Engine& e) { scenes::ui::consentScreen(e); });
    rig.e->scenes().loadNow(93);
    rig.frames(1);
    auto& f = rig.get<match::First>("First");
    f.toggle->setIsOn(true);
    f.PlayClick();
    f.PlayClick();
    EXPECT_EQ(rig.e->prefs().get("isFirst"), 1);
    rig.frames(2);
    EXPECT_EQ(rig.e->scenes().active().buildIndex, scenes::kMenu);
}

}  // namespace
