#include <gtest/gtest.h>

#include "app/sim_overlay.h"
#include "engine/ui/ui.h"
#include "scenes/back_key.h"
#include "support/scene_fixture.h"

using namespace engine;

namespace {

class SimOverlayTest : public ::testing::Test, public testing_support::SceneFixture {
protected:
    void SetUp() override {
        auto t = std::make_unique<SimTransport>(SimHostConfig{}, SimHostHooks{});
        sim = t.get();
        e.host().setTransport(std::move(t));
        // Ticked with unscaled time, so a video keeps counting down while the game's time scale is
        // 0.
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
    // 100 frames of 0.02 s are 2 s, so the count goes from 5 to 3 although game time stands still.
    step(100);
    EXPECT_EQ(overlay->videoText->text, "激励视频播放中… 3 秒");
    auto tap = e.service<Ui>().tap("SimHost/Video/CloseButton");
    EXPECT_TRUE(tap.ok) << tap.error;
    // 300 frames are 6 s, longer than the whole 5 s video, so a reward that was merely late would
    // have arrived by now.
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

}  // namespace
