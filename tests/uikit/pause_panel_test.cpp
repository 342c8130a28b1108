// The pause panel manager as our scenes build it: the timed reminder, host and game tips, the
// promotional pause panel with its continue lock, and call-back requests.
#include <gtest/gtest.h>

#include "scenes/framework_ui.h"
#include "scenes/paths.h"
#include "support/scene_fixture.h"
#include "uikit/uikit.h"
#include "uikit_rig.h"

using namespace engine;
using uikit::Vorn_PausePanelManager;
namespace paths = scenes::paths;

namespace {

constexpr int kTips = 90;

/// The real manager in a scene of its own, with a given reminder set-up and a receiver "Asker".
class PausePanelTest : public ::testing::Test {
protected:
    void build(bool timed, int delay) { m = buildIn(rig, timed, delay); }
    // Takes the rig as a parameter so that a test can build managers in several engines, one after
    // another. The returned pointer belongs to the scene's object and is good only while that rig
    // and object live. ASSERT cannot be used in a function that returns a value, so a missing
    // manager is only recorded here and the caller may receive null.
    static Vorn_PausePanelManager* buildIn(uikit_rig::Rig& rig, bool timed, int delay) {
        rig.e->scenes().add(kTips, "Tips", [timed, delay](Engine& e) {
            auto& m = scenes::ui::pausePanelManager(e);
            // Both fields are set while the scene is being built, before rig.frames(1) runs its
            // first frame, so the first reminder is already timed by them.
            m.定时提示 = timed;
            m.TipDelay = delay;
            e.createObject("Asker").addComponent<testing_support::Probe>();
        });
        rig.e->scenes().loadNow(kTips);
        rig.frames(1);
        EXPECT_NE(Vorn_PausePanelManager::instance.get(), nullptr);
        return Vorn_PausePanelManager::instance.get();
    }
    bool tipShown() { return rig.shown(paths::kReminderPanel); }
    // ASSERT leaves only this helper, not the test that calls it. After a refused tap the test
    // carries on with the panel still up.
    void acknowledge() { ASSERT_TRUE(rig.tap(paths::kReminderOkButton).delivered); }
    void continueWhenUnlocked() {
        // Just past the two-second lock on the button. The lock counts real time, so this wait
        // works although the pause holds the game clock at zero.
        rig.run(2.05);
        ASSERT_TRUE(rig.tap(paths::kPromoContinueButton).delivered);
    }
    uikit_rig::Rig rig;
    Vorn_PausePanelManager* m = nullptr;
};

// With a period of 30 s the first reminder is due at 1.5 × 30 = 45 s and the next ones at 75 s and
// 105 s. The checks sit 0.2 s on either side of a due time, which leaves room for the 0.02 s
// frames.
TEST_F(PausePanelTest, TheReminderComesAfterOneAndAHalfPeriodsThenEveryPeriodOfGameTime) {
    // The times in shownAt must rise, because one run moves forward from check to check and never
    // goes back.
    struct Case { const char* name; bool timed; double pauseFrom, pauseFor; std::vector<std::pair<double, bool>> shownAt; };
    // Times are real seconds since the scene started; the pause stops the game clock.
    const Case cases[] = {
        {"defaults", true, 0, 0, {{44.8, false}, {45.2, true}, {74.8, false}, {75.2, true}, {105.2, true}}},
        {"paused for 100 s at 10 s", true, 10, 100, {{144.8, false}, {145.2, true}}},
        {"timed tip off", false, 0, 0, {{45.2, false}, {200, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uikit_rig::Rig run;
        auto* mgr = buildIn(run, c.timed, 30);
        ASSERT_NE(mgr, nullptr);
        // buildIn has already run one frame of 0.02 s, so the count starts there.
        double now = 0.02;
        for (auto [at, expected] : c.shownAt) {
            while (now < at) {
                // The window is one frame wide, so the clock is stopped once and not again on each
                // frame of the pause.
                if (c.pauseFor > 0 && now >= c.pauseFrom && now < c.pauseFrom + 0.02) run.e->setTimeScale(0);
                // In the paused case the clock stops at 10 s and resumes at 110 s. The 35 s still
                // missing from the first 45 then end at 145 s. Testing for scale 0 keeps this from
                // being repeated on later frames.
                if (c.pauseFor > 0 && now >= c.pauseFrom + c.pauseFor && run.timeScale() == 0) run.e->setTimeScale(1);
                run.frames(1);
                now += 0.02;
            }
            bool up = run.shown(paths::kReminderPanel);
            EXPECT_EQ(up, expected) << "at " << at << " s";
            if (up) {
                EXPECT_EQ(mgr->TipPanelText->text, "健康游戏提醒：请合理安排游戏时间。");
                // Without this the panel would stay up, and the check at 74.8 s would see the
                // reminder from 45 s.
                run.object(paths::kReminderPanel).setActive(false);  // dismissed before the next one falls due
            }
        }
    }
}

TEST_F(PausePanelTest, AHostTipShowsAndItsOkPausesBehindAPictureAndAsksForBothPlacements) {
    build(false, 30);
    EXPECT_EQ(rig.e->sendMessage("Vorn_PausePanelManager", "ShowTip", "主机提示"), 1);
    EXPECT_TRUE(tipShown());
    EXPECT_EQ(m->TipPanelText->text, "主机提示");
    // Empties the record of host calls, so that the check after the tap sees only what the tap
    // caused.
    rig.takeCalls();
    acknowledge();
    EXPECT_FALSE(tipShown());
    EXPECT_TRUE(rig.shown(paths::kPromoPausePanel));
    EXPECT_EQ(rig.takeCalls(), (std::vector<std::string>{"ShowOPPO", "ShowVIVO"}));
    EXPECT_EQ(rig.timeScale(), 0);
    EXPECT_NE(rig.get<Image>(paths::kPromoPausePanel).sprite, nullptr) << "one of the promotional pictures";
    // Locked for two real seconds, though the game stands still.
    rig.run(1.9);
    // Refused after 1.9 s and accepted after 1.9 + 0.2 = 2.1 s, so the lock ends between the two.
    EXPECT_FALSE(rig.tap(paths::kPromoContinueButton).delivered);
    EXPECT_TRUE(rig.shown(paths::kPromoPausePanel));
    rig.run(0.2);
    EXPECT_TRUE(rig.tap(paths::kPromoContinueButton).delivered);
    EXPECT_FALSE(rig.shown(paths::kPromoPausePanel));
    EXPECT_EQ(rig.timeScale(), 1);
}

TEST_F(PausePanelTest, APendingCallBackSuppressesTipsAndIsDeliveredATenthOfAGameSecondAfterContinue) {
    build(true, 30);
    // The reference is taken before the request, because ShowTip renames the object and a later
    // lookup by "Asker" would no longer match its name.
    auto& asker = rig.object("Asker");
    auto& probe = asker.requireComponent<testing_support::Probe>();
    m->ShowTip(asker, "Ping", "42", "看完提示再继续");
    EXPECT_EQ(asker.name(), "Asker_Tesk");
    EXPECT_EQ(Vorn_PausePanelManager::preTargetName, "Asker");
    EXPECT_TRUE(tipShown());
    // Hides the panel directly instead of tapping OK, so the request stays pending and the next
    // checks start from a hidden panel.
    rig.object(paths::kReminderPanel).setActive(false);
    m->ShowTip(std::string("别的提示"));
    EXPECT_FALSE(tipShown()) << "a plain tip waits while a request is pending";
    // 46 s passes the first due time of 45 s while the request is still pending.
    rig.run(46);
    EXPECT_FALSE(tipShown()) << "the reminder reschedules but shows nothing";
    EXPECT_TRUE(m->isInvoking("ShowTip"));

    m->ShowTip(std::string("再看一次"), 0);  // shows nothing either, but the panel is still needed for the tap
    // Shown by hand, since a button under a hidden panel cannot take the tap that follows.
    rig.object(paths::kReminderPanel).setActive(true);
    acknowledge();
    continueWhenUnlocked();
    EXPECT_EQ(probe.lastPing, "") << "delivered later, not at the tap";
    // Two runs of 0.06 s put the checks on either side of the 0.1 s delay: nothing at 0.06 s,
    // delivered by 0.12 s.
    rig.run(0.06);
    EXPECT_EQ(probe.lastPing, "");
    rig.run(0.06);
    EXPECT_EQ(probe.lastPing, "42");
    EXPECT_EQ(asker.name(), "Asker") << "the requester gets its name back";
    EXPECT_TRUE(Vorn_PausePanelManager::preTargetName.empty());
    EXPECT_FALSE(Vorn_PausePanelManager::TargetObject);
    // The pause adds no game time, so the clock now stands near 46 + 0.12 + 30 = 76 s, past the
    // reminder due at 75 s.
    rig.run(30);
    EXPECT_TRUE(tipShown()) << "a later reminder shows normally";
}

TEST_F(PausePanelTest, ARequesterDestroyedBeforeItsDeliveryNoLongerBlocksTips) {
    build(true, 30);
    auto& asker = rig.object("Asker");
    m->ShowTip(asker, "Ping", "42", "看完提示再继续");
    // Hidden first, so that a visible panel further down can only come from the new tip.
    rig.object(paths::kReminderPanel).setActive(false);
    rig.e->destroy(asker);
    rig.frames(1);
    m->ShowTip(std::string("别的提示"));
    EXPECT_TRUE(tipShown()) << "the request went with its object";
    EXPECT_EQ(m->TipPanelText->text, "别的提示");
    EXPECT_TRUE(Vorn_PausePanelManager::preTargetName.empty());
    rig.object(paths::kReminderPanel).setActive(false);
    rig.run(46);
    EXPECT_TRUE(tipShown()) << "and the reminder shows again";
}

TEST_F(PausePanelTest, TheDeliveryWaitsWhileTheRecordedTimeScaleIsZero) {
    build(false, 30);
    auto& asker = rig.object("Asker");
    auto& probe = asker.requireComponent<testing_support::Probe>();
    rig.e->setTimeScale(0);
    // Comes before the request, because a plain tip is held back once a request is pending.
    m->ShowTip(std::string("先记下暂停的时间"));  // records time scale 0
    m->ShowTip(asker, "Ping", "v", "提示");
    acknowledge();
    continueWhenUnlocked();
    // Five real seconds at scale 0 add no game time, so the 0.1 s delay does not advance. At scale
    // 1 the 0.2 s run below is enough.
    rig.run(5);
    EXPECT_EQ(probe.lastPing, "") << "0.1 s of game time never passes at time scale 0";
    rig.e->setTimeScale(1);
    rig.run(0.2);
    EXPECT_EQ(probe.lastPing, "v");
}

TEST_F(PausePanelTest, ATipWithADelayCountsItsButtonDownInRealSecondsAlsoWhilePaused) {
    build(false, 30);
    rig.e->setTimeScale(0);
    m->ShowTip("稍等", 3);
    auto& label = rig.get<Text>(std::string(paths::kReminderOkButton) + "/Text");
    std::vector<std::string> seen;
    // Reads the label at 0, 1, 2 and 3 s. The tap is tried only on the first three readings, where
    // it must be refused, as a tap on the unlocked button would dismiss the tip.
    for (int i = 0; i < 4; ++i) {
        seen.push_back(label.text);
        if (i < 3) {
            EXPECT_FALSE(rig.tap(paths::kReminderOkButton).delivered) << "locked at " << label.text;
        }
        rig.run(1.0);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"好的(3)", "好的(2)", "好的(1)", "好的"}));
    EXPECT_TRUE(rig.get<Button>(paths::kReminderOkButton).interactable());
    EXPECT_TRUE(rig.tap(paths::kReminderOkButton).delivered);
}

TEST_F(PausePanelTest, TheShippedReminderWaitsMinutesAndASecondManagerRemovesItself) {
    rig.e->prefs().set("isFirst", 1);
    rig.e->scenes().loadNow(scenes::kMenu);
    m = Vorn_PausePanelManager::instance.get();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->定时提示);
    EXPECT_EQ(m->TipDelay, scenes::ui::kReminderPeriod);
    // A manager arriving with a later scene goes; the first keeps serving.
    rig.e->scenes().add(kTips, "Tips", [](Engine& e) { scenes::ui::pausePanelManager(e); });
    rig.e->scenes().load(kTips);
    // load, unlike loadNow, is followed by frames here: they give the scene change and the second
    // manager's removal time to happen.
    rig.frames(2);
    EXPECT_EQ(rig.e->findAll("Vorn_PausePanelManager", true).size(), 1u);
    EXPECT_EQ(Vorn_PausePanelManager::instance.get(), m);
    // Stops one second short of 1.5 periods, and the next run ends half a second past it. Steps of
    // 0.1 s keep the number of frames down over such a long wait.
    rig.run(scenes::ui::kReminderPeriod * 1.5 - 1, 0.1);
    EXPECT_FALSE(tipShown());
    rig.run(1.5, 0.1);
    EXPECT_TRUE(tipShown());
}

}  // namespace
