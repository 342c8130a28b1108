/*
 * Tests the button that offers double damage for a watched video, and its pulsing label. Pressing
 * it pauses the game and opens a dialog; cancel resumes, while confirm resumes and asks for the
 * video. The damage changes only when the reward message arrives, and a second dialog then pauses
 * the game again to show the new value.
 */
#include <gtest/gtest.h>

#include <climits>

#include "ads/ads.h"
#include "breakables/breakables.h"
#include "enemies/enemy_fall.h"
#include "support/dialog_rig.h"
#include "support/framework_reset.h"
#include "support/scene_fixture.h"

using namespace engine;
using breakables::PowerUpButton;
using enemies::EnemyFall;

namespace {

class PowerUpTest : public ::testing::Test, public testing_support::SceneFixture {
protected:
    void SetUp() override {
        testing_support::resetFrameworkStatics();
        testing_support::useScriptHost(e, calls);
        dialog = &testing_support::makeDialog(e);
        auto& go = spawn("PowerUp");
        button = &go.addComponent<PowerUpButton>();
        button->Text = &spawn("Label", &go);
        button->AniCurve = AnimationCurve::linear(0, 0, 1, 1);
    }
    // Plays the host's part by sending the message that reports a watched video.
    void reward() { e.sendMessage("Vorn_RewardManager", "RewardCallBack", ""); }
    uikit::VornTipeManager* dialog = nullptr;
    PowerUpButton* button = nullptr;
    std::vector<std::string> calls;
};

TEST_F(PowerUpTest, CancelResumesAndConfirmWithAVideoDoubles) {
    button->OnPowerUpButton();
    EXPECT_EQ(e.time().timeScale, 0.0f);
    EXPECT_EQ(dialog->InfoText->text, "是否观看视频使攻击力翻倍？");
    dialog->CancelButton->press();
    EXPECT_EQ(e.time().timeScale, 1.0f);
    EXPECT_EQ(EnemyFall::PlayerDamage, 1);

    MemoryLogSink logs(e.log());
    // The damage is static and carries over between rounds, so 1 becomes 2 and then 4; expected /
    // 2 is the value before each reward.
    for (int expected : {2, 4}) {
        button->OnPowerUpButton();
        dialog->ConfirmButton->press();
        EXPECT_EQ(e.time().timeScale, 1.0f) << "the game runs during the video request";
        EXPECT_EQ(EnemyFall::PlayerDamage, expected / 2) << "not before the video is watched";
        reward();
        EXPECT_EQ(EnemyFall::PlayerDamage, expected);
        EXPECT_EQ(e.time().timeScale, 0.0f);
        EXPECT_EQ(dialog->InfoText->text, "您的攻击力已经提升至 " + std::to_string(expected) + " !");
        EXPECT_EQ(dialog->ConfirmText->text, "确定");
        dialog->CancelButton->press();
        EXPECT_EQ(e.time().timeScale, 1.0f);
    }
    EXPECT_EQ(logs.count("玩家伤害翻倍"), 2);

    // INT_MAX / 2 + 1 is 1073741824, the smallest value whose double, 2147483648, no longer fits
    // an int.
    EnemyFall::PlayerDamage = INT_MAX / 2 + 1;
    button->OnPowerUpButton();
    dialog->ConfirmButton->press();
    reward();
    EXPECT_EQ(EnemyFall::PlayerDamage, INT_MAX) << "stops at the largest int";
}

TEST_F(PowerUpTest, LabelPulsesInGameTimeAndRestartsWhenThePeriodIsPassed) {
    button->aniTime = 2;
    // Halfway through the period of 2 the linear curve gives 0.5, which shows as a scale of 1.05.
    step(50);  // 1 s
    EXPECT_NEAR(button->Text->transform().localScale().x, 1.05f, 1e-3);
    step(50);  // exactly 2 s: not past the period yet
    EXPECT_NEAR(button->timer, 2.0f, 1e-3);
    // Frame 101 reaches 2.02 s, and the timer goes back to 0 rather than to 0.02.
    step();
    EXPECT_EQ(button->timer, 0.0f) << "the overshoot is dropped";
    e.setTimeScale(0);
    step(20);
    EXPECT_EQ(button->timer, 0.0f);
}

}  // namespace
