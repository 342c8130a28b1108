#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/sim_overlay.h"
#include "engine/ui/ui.h"
#include "match/levels.h"
#include "scenes/back_key.h"
#include "scenes/scenes.h"
#include "support/framework_reset.h"
#include "support/scene_fixture.h"

using namespace engine;

namespace {

class SimOverlayTest : public ::testing::Test, public testing_support::SceneFixture {
protected:
    void SetUp() override {
        auto t = std::make_unique<SimTransport>(SimHostConfig{}, SimHostHooks{});
        sim = t.get();
        e.host().setTransport(std::move(t));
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
    step(100);
    EXPECT_EQ(overlay->videoText->text, "激励视频播放中… 3 秒");
    auto tap = e.service<Ui>().tap("SimHost/Video/CloseButton");
    EXPECT_TRUE(tap.ok) << tap.error;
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
    ASSERT_TRUE(overlay->video->activeSelf());
    e.input().queueKeyPress(Key::Back);
    step(3);
    EXPECT_FALSE(overlay->video->activeSelf());
    step(300);
    EXPECT_TRUE(e.host().takeMessages().empty()) << "closed early: no reward";
}

// The stand-in's ad card comes at any moment, also as a scene changes under it: wherever it
// is up it covers no control of any shipped scene and stays off the middle of the screen.
TEST(SimOverlayLayout, TheCardCoversNoControlInAnyScene) {
    testing_support::resetFrameworkStatics();
    const char* src = std::getenv("RAGBRAWL_SOURCE_DIR");
    EngineOptions o;
    o.resourceDir = std::filesystem::path(src ? src : ".") / "data" / "resources";
    Engine e(o);
    std::vector<std::string> calls;
    testing_support::useScriptHost(e, calls);
    scenes::registerAll(e);
    SimTransport sim(SimHostConfig{}, SimHostHooks{});
    auto& overlay = app::SimHostOverlay::create(e, sim);
    auto overlaps = [](Rect a, Rect b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; };
    const Rect middle{280, 150, 720, 400};
    for (int index = 0; index < match::kFirstLevelScene + match::levelCount(e.scenes()); ++index) {
        SCOPED_TRACE("build index " + std::to_string(index));
        e.scenes().loadNow(index);
        for (int i = 0; i < 3; ++i) e.frame(1.0 / 60.0);
        auto& ui = e.service<Ui>();
        Rect card = *ui.referenceRect(*overlay.card);
        EXPECT_FALSE(overlaps(card, middle));
        int buttons = 0;
        for (auto* b : e.findObjectsOfType<Button>()) {
            GameObject& go = b->gameObject();
            if (!go.activeInHierarchy() || go.transform().isChildOf(overlay.gameObject().transform())) continue;
            ++buttons;
            EXPECT_FALSE(overlaps(card, *ui.referenceRect(go))) << go.path();
        }
        EXPECT_GT(buttons, 0);
    }
    testing_support::resetFrameworkStatics();
}

}  // namespace
