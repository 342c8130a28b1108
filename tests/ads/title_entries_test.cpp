// The service entries as a player meets them: on the title's side panel, answered by the
// desktop stand-in host.
#include <gtest/gtest.h>

#include "ads/placements.h"
#include "engine/host/sim_transport.h"
#include "engine/ui/ui.h"
#include "scenes/paths.h"
#include "scenes/scenes.h"
#include "support/framework_reset.h"
#include "uikit/native_test_manager.h"
#include "uikit/pop_out_controller.h"

using namespace engine;
namespace paths = scenes::paths;

namespace {

std::filesystem::path sourceDir() {
    const char* s = std::getenv("RAGBRAWL_SOURCE_DIR");
    return s ? s : ".";
}

// A fresh engine on the title scene, which keeps the host calls made, the sim host's log lines and
// a count of data clearings. The hooks hold this object's pointer, so a Title must stay where it
// was built.
struct Title {
    /// The sim host as the game runs it: the answers given, the game's list of methods.
    explicit Title(const ads::SimHostAnswers& answers = {}) {
        SimHostConfig cfg;
        cfg.methods = ads::simHostMethods(answers);
        // Statics outlive an Engine, so they are reset before this one is built, and again in the
        // destructor for the next test.
        testing_support::resetFrameworkStatics();
        EngineOptions o;
        o.resourceDir = sourceDir() / "data" / "resources";
        e = std::make_unique<Engine>(o);
        SimHostHooks hooks;
        hooks.log = [this](const std::string& l) { simLog.push_back(l); };
        hooks.clearData = [this] { ++cleared; };
        // Transport and observer go in before the menu loads, so that entries which ask the host
        // as they are enabled get this host's answers.
        e->host().setTransport(std::make_unique<SimTransport>(cfg, hooks));
        e->host().addCallObserver([this](const HostCallRecord& r) { calls.push_back(r.method); });
        scenes::registerAll(*e, sourceDir() / "data" / "levels");
        e->scenes().loadNow(scenes::kMenu);
        frames(3);
    }
    ~Title() { testing_support::resetFrameworkStatics(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e->frame(0.02);
    }
    bool shown(const char* path) {
        auto* go = e->find(path, true);
        return go && go->activeInHierarchy();
    }
    /// Opens the side panel and taps `path` there.
    TapResult tapOnPanel(const char* path) {
        // The button is tapped just when the panel is closed; 30 frames of 0.02 s then give it 0.6
        // s to open.
        if (!e->find(paths::kSidePanel)->requireComponent<uikit::PopOutController>()._openPanel) {
            e->service<Ui>().tap(paths::kSidePanelButton);
            frames(30);
        }
        // Cleared after the opening, so the list holds what the tap on path caused.
        calls.clear();
        return e->service<Ui>().tap(path);
    }
    std::unique_ptr<Engine> e;
    std::vector<std::string> calls, simLog;
    int cleared = 0;
};

TEST(TitleEntries, TheSimHostsAnswersShowOrHideThem) {
    {
        // This block ends before the second Title starts, since the destructor resets statics that
        // both would share.
        Title t;
        ASSERT_TRUE(t.shown(paths::kTitleMail));
        EXPECT_EQ(t.e->find(paths::kTitleMailText)->requireComponent<Text>().text, "客服邮箱：ragbrawl.support@ragbrawl.example.com");
        EXPECT_TRUE(t.shown(paths::kSideMoreGame));
        EXPECT_TRUE(t.shown(paths::kSidePolicy));

        auto tap = t.tapOnPanel(paths::kSideMoreGame);
        ASSERT_TRUE(tap.ok) << tap.error;
        EXPECT_EQ(std::count(t.calls.begin(), t.calls.end(), "MoreGame"), 1);
        EXPECT_EQ(t.simLog.back(), "would open https://www.example.com/ragbrawl/more-games in the browser");
        tap = t.tapOnPanel(paths::kSideLogOut);
        ASSERT_TRUE(tap.ok) << tap.error;
        // The log-out tap reaches the clearData hook, which here just counts.
        EXPECT_EQ(t.cleared, 1);
    }
    ads::SimHostAnswers hide;
    // The answer -1 is what hides an entry; log-out has no answer set here and stays.
    hide.email = hide.moreGame = hide.policy = "-1";
    Title t(hide);
    EXPECT_FALSE(t.shown(paths::kTitleMail));
    EXPECT_FALSE(t.shown(paths::kSideMoreGame));
    EXPECT_FALSE(t.shown(paths::kSidePolicy));
    EXPECT_TRUE(t.shown(paths::kSideLogOut));
}

TEST(TitleEntries, TheTouchReportOverTheTitleLeavesItsButtonsTappable) {
    Title t;
    t.e->input().queueTouch({900, 380});  // a finger on the title, over nothing 3D
    t.frames(40);
    auto* report = uikit::NativeTestManager::instance.get();
    ASSERT_TRUE(report && report->_openPanel);
    // The leading 1 is the touch count; no object name follows, since the ray hit nothing.
    EXPECT_EQ(report->_infoText->text, "1你点击到了这些按钮：\n");
    // The open report keeps clear of every control of the title, and below its mail line.
    Rect panel = report->_rect->screenRect();
    EXPECT_GE(panel.y, 35.0f);
    // Strict comparisons, so rectangles that merely share an edge do not overlap: x 0 with width
    // 10 against x 10 fails on 10 < 10.
    auto overlaps = [](const Rect& a, const Rect& b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; };
    for (const char* path : {paths::kStartButton, paths::kMoreGameButton, paths::kExitButton, paths::kTitleSettingButton,
                             paths::kSidePanelButton, paths::kTitleMail}) {
        GameObject* go = t.e->find(path);
        ASSERT_NE(go, nullptr) << path;
        EXPECT_FALSE(overlaps(panel, go->requireComponent<RectTransform>().screenRect())) << "the report covers " << path;
    }
}

}  // namespace
