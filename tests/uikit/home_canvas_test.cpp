// The start-up scene's home canvas: start, the loading bar, the minimum loading time in real
// time with the game frozen, the "进入游戏" pause panel, and the countdown tip that hands over to it.
#include <gtest/gtest.h>

#include "match/menu.h"
#include "scenes/paths.h"
#include "uikit/uikit.h"
#include "scenes/framework_ui.h"
#include "uikit_rig.h"

using namespace engine;
using uikit::Vorn_CanvasController;
namespace paths = scenes::paths;

namespace {

/// Host calls without the title's service entries asking for their answers (no placements).
std::vector<std::string> placements(std::vector<std::string> calls) {
    std::erase_if(calls, [](const std::string& m) { return m == "SetEmail" || m == "SetMoreGame" || m == "SetPolicy"; });
    return calls;
}

/// A start-up scene on a store that already holds consent.
struct Home : uikit_rig::Rig {
    Home() {
        e->prefs().set("isFirst", 1);
        e->scenes().loadNow(scenes::kStartup);
        frames(1);
    }
    Vorn_CanvasController& canvas() { return *Vorn_CanvasController::instance; }
    /// Start, loading, "进入游戏", continue: the title runs.
    void toTitle() {
        EXPECT_TRUE(tap(paths::kHomeStartButton).delivered);
        run(2.3);
        run(2.05);
        EXPECT_TRUE(tap(paths::kHomeContinueButton).delivered);
        EXPECT_EQ(e->scenes().active().buildIndex, scenes::kMenu);
    }
};

TEST(HomeCanvas, TheLoadingScreenStaysItsMinimumInRealTimeWithTheGameFrozen) {
    struct Case { double loadSeconds; double upAt, downAt; };
    // A 0.5 s load holds 1.5 s more; a 3 s load no more than its own time.
    for (Case c : {Case{0.5, 1.9, 2.1}, Case{3.0, 2.9, 3.15}}) {
        SCOPED_TRACE(c.loadSeconds);
        Home h;
        h.e->scenes().setAsyncLoadTime(c.loadSeconds);
        EXPECT_TRUE(h.shown(paths::kHomePanel));
        h.takeCalls();
        ASSERT_TRUE(h.tap(paths::kHomeStartButton).delivered);
        EXPECT_TRUE(h.takeCalls().empty()) << "start asks for nothing: \"进入游戏\" asks for its placements";
        EXPECT_FALSE(h.shown(paths::kHomePanel));
        EXPECT_TRUE(h.shown(paths::kHomeLoadingPanel));
        bool froze = false;
        double t = 0;
        while (t < c.upAt) {
            h.frames(1);
            t += 0.02;
            if (h.e->scenes().active().buildIndex == scenes::kMenu && h.timeScale() == 0) froze = true;
        }
        EXPECT_TRUE(h.shown(paths::kHomeLoadingPanel)) << "still loading at " << c.upAt;
        EXPECT_EQ(froze, c.loadSeconds < 2) << "the hold freezes the loaded title";
        EXPECT_TRUE(placements(h.takeCalls()).empty());
        h.run(c.downAt - c.upAt);
        EXPECT_EQ(h.e->scenes().active().buildIndex, scenes::kMenu);
        EXPECT_FALSE(h.shown(paths::kHomeLoadingPanel));
        EXPECT_TRUE(h.shown(paths::kHomePausePanel));
        EXPECT_EQ(h.text(paths::kHomePauseInfoText), "进入游戏");
        EXPECT_EQ(placements(h.takeCalls()), (std::vector<std::string>{"ShowOPPO", "ShowVIVO"}));
        // Its pause controller holds the game until continue, which is locked for 2 real seconds.
        EXPECT_EQ(h.timeScale(), 0);
        EXPECT_FALSE(h.tap(paths::kHomeContinueButton).delivered);
        h.run(2.05);
        EXPECT_TRUE(h.tap(paths::kHomeContinueButton).delivered);
        EXPECT_FALSE(h.shown(paths::kHomePausePanel));
        EXPECT_EQ(h.timeScale(), 1);
    }
}

TEST(HomeCanvas, TheBarFollowsTheLoadBelowNineTenthsAndShowsFullFromThere) {
    Home h;
    h.e->scenes().setAsyncLoadTime(1.0);
    auto& bar = *h.canvas().LoadingSlider;
    EXPECT_FALSE(bar.interactable()) << "display only";
    ASSERT_TRUE(h.tap(paths::kHomeStartButton).delivered);
    h.run(0.5);
    EXPECT_NEAR(bar.value(), h.canvas().async->progress, 1e-6);
    EXPECT_NEAR(bar.value(), 0.45f, 0.03f);
    // Held at 0.9: the bar shows full.
    h.canvas().async->allowSceneActivation = false;
    h.run(1.0);
    EXPECT_FLOAT_EQ(h.canvas().async->progress, 0.9f);
    EXPECT_EQ(bar.value(), 1.0f);
    EXPECT_EQ(h.canvas().progressValue, 1.0f);
}

TEST(HomeCanvas, AnyScenesShowPausePanelOpensItWithItsTextAndBothPlacementsEachTime) {
    Home h;
    h.toTitle();  // the canvas is kept; the title has none of its own
    ASSERT_EQ(h.e->findAll("Vorn_Canvas", true).size(), 1u);
    for (int i = 0; i < 2; ++i) {
        h.takeCalls();
        Vorn_CanvasController::ShowPausePanel.raise("继续游戏");
        EXPECT_TRUE(h.shown(paths::kHomePausePanel));
        EXPECT_EQ(h.text(paths::kHomePauseInfoText), "继续游戏");
        EXPECT_EQ(h.takeCalls(), (std::vector<std::string>{"ShowOPPO", "ShowVIVO"}));
        h.run(2.05);
        ASSERT_TRUE(h.tap(paths::kHomeContinueButton).delivered);
    }
}

TEST(HomeCanvas, ASecondCanvasHidesThePanelsOfTheFirstAndRemovesItself) {
    Home h;
    auto* first = &h.canvas();
    h.e->scenes().add(91, "Again", [](Engine& e) { scenes::ui::homeCanvas(e); });
    h.e->scenes().load(91);
    h.frames(2);
    EXPECT_EQ(Vorn_CanvasController::instance.get(), first);
    EXPECT_EQ(h.e->findAll("Vorn_Canvas", true).size(), 1u);
    EXPECT_FALSE(first->HomePanel->activeSelf()) << "its start-up raise closed every panel";
    EXPECT_EQ(Vorn_CanvasController::ALL_Vorn_Panel_Close.count(), 1) << "the copy's subscriptions went with it";
}

TEST(CountdownTip, TheTitlesTipComesAt60Then108And156AndItsConfirmOpensThePausePanel) {
    Home h;
    h.toTitle();
    const double t0 = h.e->time().time;  // the tip's schedule starts with the title
    const std::string tip = paths::kCountdownTipPanel, ok = paths::kCountdownConfirmButton;
    const std::string label = ok + "/Text";
    h.run(59.8 - (h.e->time().time - t0), 0.1);
    EXPECT_FALSE(h.shown(tip));
    h.run(0.3, 0.1);
    ASSERT_TRUE(h.shown(tip));
    EXPECT_EQ(h.text(label), "3");
    EXPECT_FALSE(h.tap(ok).delivered) << "locked during the countdown";
    // A pause freezes the label.
    h.e->setTimeScale(0);
    h.run(5);
    EXPECT_EQ(h.text(label), "3");
    h.e->setTimeScale(1);
    std::vector<std::string> seen{h.text(label)};
    for (int i = 0; i < 3; ++i) {
        h.run(1.0, 0.1);
        seen.push_back(h.text(label));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1", "确认"}));
    h.takeCalls();
    auto r = h.tap(ok);
    ASSERT_TRUE(r.delivered) << r.hit << " " << r.error << " " << h.get<Button>(ok).isInteractable();
    EXPECT_FALSE(h.shown(tip));
    EXPECT_TRUE(h.shown(paths::kHomePausePanel));
    EXPECT_EQ(h.text(paths::kHomePauseInfoText), "继续游戏");
    EXPECT_EQ(h.takeCalls(), (std::vector<std::string>{"ShowOPPO", "ShowVIVO"}));
    h.run(2.05);
    ASSERT_TRUE(h.tap(paths::kHomeContinueButton).delivered);
    // Next ones on the 48 s schedule of game time (the 5 s pause did not count).
    auto shownBetween = [&](double from, double to) {
        bool before = false;
        while (h.e->time().time - t0 < from) {
            h.frames(1);
            before = before || h.shown(tip);
        }
        EXPECT_FALSE(before) << "early, before " << from;
        h.run(to - from, 0.1);
        return h.shown(tip);
    };
    EXPECT_TRUE(shownBetween(107.9, 108.2));
    h.object(tip).setActive(false);
    EXPECT_TRUE(shownBetween(155.9, 156.2));
}

}  // namespace
