/*
 * Drives the simulated ad host and checks what its overlay puts on the screen. A call on the
 * engine's host reaches the SimTransport, a FrameStart hook ticks that transport with unscaled
 * time, and the overlay's card and video objects show the result. The transport must be handed to
 * the host before calls are made, and the tests keep only a plain pointer or reference to it. Most
 * tests share the small scene fixture; the last builds its own engine on the real resources and
 * walks through the scenes, resetting the framework's statics before and after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "ads/placements.h"
#include "app/sim_overlay.h"
#include "engine/ui/ui.h"
#include "match/levels.h"
#include "scenes/back_key.h"
#include "scenes/scenes.h"
#include "support/framework_reset.h"
#include "support/scene_fixture.h"
#include "uikit/native_test_manager.h"

using namespace engine;

namespace {

class SimOverlayTest : public ::testing::Test, public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SimHostConfig cfg;
        cfg.methods = ads::simHostMethods();
        auto t = std::make_unique<SimTransport>(cfg, SimHostHooks{});
        // The pointer is taken before the move below, which leaves t empty. From then on the host
        // owns the transport, and sim is valid only as long as the host keeps it.
        sim = t.get();
        e.host().setTransport(std::move(t));
        // Ticking with scaled time would freeze the video's countdown as soon as a test sets the
        // time scale to 0.
        e.addHook(Phase::FrameStart, [this] { sim->tick(e.host(), e.time().unscaledDeltaTime); });
        overlay = &app::SimHostOverlay::create(e, *sim);
        step();
    }
    SimTransport* sim = nullptr;
    app::SimHostOverlay* overlay = nullptr;
};

TEST_F(SimOverlayTest, CardsNameTheirPlacementAndTheVideoCountsDown) {
    EXPECT_FALSE(overlay->card->activeSelf());
    e.host().call("ShowADOnPause");
    step();
    EXPECT_TRUE(overlay->card->activeSelf());
    EXPECT_EQ(overlay->cardText->text, "广告：ShowADOnPause");
    step(100);  // 2 s
    EXPECT_FALSE(overlay->card->activeSelf());

    e.host().call("ShowVideo", {"Vorn_RewardManager", "RewardCallBack", ""});
    step();
    EXPECT_TRUE(overlay->video->activeSelf());
    EXPECT_EQ(overlay->videoText->text, "激励视频播放中… 5 秒");
    e.setTimeScale(0);  // the countdown is real time
    // At 0.02 s a step this is 2 s, which takes the countdown from 5 to 3.
    step(100);
    EXPECT_EQ(overlay->videoText->text, "激励视频播放中… 3 秒");
    auto tap = e.service<Ui>().tap("SimHost/Video/CloseButton");
    EXPECT_TRUE(tap.ok) << tap.error;
    // Six seconds, longer than the 3 left on the video, so a countdown still running after the
    // close would have time to send its reward.
    step(300);
    EXPECT_FALSE(overlay->video->activeSelf());
    EXPECT_TRUE(e.host().takeMessages().empty()) << "closed early: no reward";
}

// The stand-in's video is the phone's video activity: back closes it early, as there, and the
// game under it does not hear the press.
TEST_F(SimOverlayTest, TheBackButtonClosesTheVideoWithoutAReward) {
    scenes::addBackKey(e);
    step();
    e.host().call("ShowVideo", {"Vorn_RewardManager", "RewardCallBack", ""});
    step();
    // Without this stop, a video that never opened would pass the closed check below.
    ASSERT_TRUE(overlay->video->activeSelf());
    e.input().queueKeyPress(Key::Back);
    step(3);
    EXPECT_FALSE(overlay->video->activeSelf());
    step(300);
    EXPECT_TRUE(e.host().takeMessages().empty()) << "closed early: no reward";
}

// The stand-in's ad card is an interstitial: it covers the whole screen while the game is away
// under it, in every shipped scene, drawn over everything of the game's (the open touch report,
// a canvas drawn over the panels too, included), and a finger on its 关闭 ends it (the game is back).
TEST(SimOverlayCard, TheCardCoversTheScreenInEverySceneAndItsCloseButtonEndsIt) {
    testing_support::resetFrameworkStatics();
    const char* src = std::getenv("RAGBRAWL_SOURCE_DIR");
    EngineOptions o;
    o.resourceDir = std::filesystem::path(src ? src : ".") / "data" / "resources";
    Engine e(o);
    scenes::registerAll(e);
    SimHostHooks hooks;
    // The change is queued on the engine rather than made inside the hook, so frames must run
    // before e.away() is checked.
    hooks.away = [&e](bool away) { e.queueAway(Engine::AwayBy::Host, away); };
    SimHostConfig cfg;
    cfg.methods = ads::simHostMethods();
    cfg.showEveryAd = true;  // a card in every scene, not one a minute
    auto t = std::make_unique<SimTransport>(cfg, hooks);
    SimTransport& sim = *t;
    e.host().setTransport(std::move(t));
    e.addHook(Phase::FrameStart, [&] { sim.tick(e.host(), e.time().unscaledDeltaTime); });
    auto& overlay = app::SimHostOverlay::create(e, sim);
    // Build indexes run from 0 to the last level, so the scenes before the first level are covered
    // too.
    for (int index = 0; index < match::kFirstLevelScene + match::levelCount(e.scenes()); ++index) {
        SCOPED_TRACE("build index " + std::to_string(index));
        e.scenes().loadNow(index);
        for (int i = 0; i < 3; ++i) e.frame(1.0 / 60.0);
        // Closes any card already up from loading the scene, so the one examined below comes from
        // the explicit call.
        sim.closeCards();
        uikit::NativeTestManager::ShowTestNative(e, std::string("触摸"));
        for (int i = 0; i < 40; ++i) e.frame(1.0 / 60.0);  // the report slides fully open
        e.host().call("ShowADOnPause");
        e.frame(1.0 / 60.0);
        ASSERT_TRUE(overlay.card->activeInHierarchy());
        EXPECT_TRUE(e.away()) << "the game is away under the card";
        auto& ui = e.service<Ui>();
        EXPECT_EQ(*ui.referenceRect(*overlay.card), (Rect{0, 0, 1280, 720})) << "it covers the screen";
        auto list = ui.drawList();
        const Transform& host = overlay.gameObject().transform();
        auto fromHost = [&](const UiDrawItem& d) { return d.graphic->gameObject().transform().isChildOf(host); };
        // The list is in drawing order, later items on top. The first host item splits it: the
        // card must be that item, everything after it must be the host's, and the touch report
        // must lie before it.
        auto firstHost = std::find_if(list.begin(), list.end(), fromHost);
        ASSERT_NE(firstHost, list.end());
        EXPECT_EQ(&firstHost->graphic->gameObject(), overlay.card.get()) << "the card is the host's first, under its poster";
        EXPECT_TRUE(std::all_of(firstHost, list.end(), fromHost)) << "nothing of the game's is drawn over the card";
        EXPECT_TRUE(std::any_of(list.begin(), firstHost, [](const UiDrawItem& d) {
            return d.graphic->gameObject().name() == "InfoText";
        })) << "the touch report is up, under the card";
        Vec2 close = ui.referenceRect(*overlay.cardCloseButton)->center();
        // Press and release go into separate frames, so the button sees one after the other. A
        // further frame then lets the queued return to the game take effect.
        e.input().queueFinger(0, FingerAction::Down, close);
        e.frame(1.0 / 60.0);
        e.input().queueFinger(0, FingerAction::Up, close);
        e.frame(1.0 / 60.0);
        e.frame(1.0 / 60.0);
        EXPECT_FALSE(overlay.card->activeSelf()) << "closed by its button";
        EXPECT_FALSE(e.away()) << "back in the game";
    }
    e.scenes().loadNow(0);
    e.frame(1.0 / 60.0);
    testing_support::resetFrameworkStatics();
}

}  // namespace
