// The back button on every screen of the shipped scenes: which screen takes the press, and what
// it does there, one case per screen the player can have up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "match/menu.h"
#include "scenes/back_key.h"
#include "scenes/paths.h"
#include "scenes/scenes.h"
#include "support/framework_reset.h"
#include "uikit/uikit.h"

namespace {

namespace paths = scenes::paths;
using engine::Key;

// Without the variable the path is relative, so the tests must then be started from the source
// root.
std::filesystem::path dataDir() {
    const char* src = std::getenv("RAGBRAWL_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / "data";
}

// The game runs here from its shipped resources, with the host replaced by a recorder. The screen
// that answers a press is learned from the log: a line such as "back: pause" puts "pause" in
// taken. Error lines are gathered too, and the table test turns each into a failure.
struct BackKey : ::testing::Test {
    void SetUp() override { fresh(); }
    void TearDown() override { testing_support::resetFrameworkStatics(); }
    /// A new run of the game, every screen down.
    void fresh() {
        // The old engine goes before the class-wide state is reset and before the lists are
        // emptied, so nothing it does while closing reaches the new run. Host and scenes are set
        // on the new engine before any scene loads.
        e.reset();
        testing_support::resetFrameworkStatics();
        calls.clear();
        errors.clear();
        taken.clear();
        engine::EngineOptions o;
        o.resourceDir = dataDir() / "resources";
        e = std::make_unique<engine::Engine>(o);
        e->log().addSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors.emplace_back(line);
            if (line.rfind("back: ", 0) == 0) taken.emplace_back(line.substr(6));
        });
        testing_support::useScriptHost(*e, calls);
        scenes::registerAll(*e);
    }

    void load(int index) {
        e->scenes().loadNow(index);
        frames(30);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e->frame(1.0 / 60.0);
    }
    // Counts as shown only what find returns without its second argument; the loss case passes
    // true to reach a panel that is still hidden.
    bool shown(const char* path) { return e->find(path) != nullptr; }
    // Presses the button directly, without a pointer event. A failed assertion leaves only this
    // helper, so the caller goes on.
    void tap(const char* path) {
        auto* go = e->find(path);
        ASSERT_NE(go, nullptr) << path << " is not shown";
        go->getComponent<engine::Button>()->press();
        frames(1);
    }
    /// One press of the back button, as the platform sends it; the screen that took it.
    std::string back(Key k = Key::Back) {
        // Both lists are emptied first, so taken and called() speak of this press alone; a second
        // back() in a check wipes the first one's calls. An empty result means no screen took it.
        taken.clear();
        calls.clear();
        e->input().queueKeyPress(k);
        frames(2);
        EXPECT_LE(taken.size(), 1u) << "one press, one answer";
        return taken.empty() ? "" : taken.front();
    }
    bool called(const char* method) { return std::find(calls.begin(), calls.end(), method) != calls.end(); }
    float timeScale() { return e->time().timeScale; }
    match::Menu& menu() { return *e->findObjectOfType<match::Menu>(); }

    std::vector<std::string> calls, errors, taken;
    // Declared last so that it is destroyed first: its log sink writes into the lists above.
    std::unique_ptr<engine::Engine> e;
};

// One row of the table: the scene is loaded, open runs, back is pressed once, and the answer is
// compared with screen before check runs.
struct Case {
    const char* screen;  ///< the layer that must take the press
    int scene;
    std::function<void(BackKey&)> open;   ///< puts the screen up
    std::function<void(BackKey&)> check;  ///< what the press did (and may press again)
};

// A name may occur more than once, as tip does with and without a countdown. In several rows the
// press is taken yet changes nothing, which is different from passing to the screen beneath.
std::vector<Case> cases() {
    using F = BackKey;
    const int level = scenes::kFirstLevel, title = scenes::kMenu, startup = scenes::kStartup;
    return {
        {"level", level, [](F&) {}, [](F& f) {
             EXPECT_TRUE(f.shown(paths::kPausePanel)) << "nothing open: back pauses";
             EXPECT_EQ(f.timeScale(), 0.0f);
             EXPECT_TRUE(f.called("ShowADOnPause")) << "as the pause button does";
         }},
        {"pause", level, [](F& f) { f.tap(paths::kPauseButton); }, [](F& f) {
             EXPECT_FALSE(f.shown(paths::kPausePanel));
             EXPECT_TRUE(f.shown(paths::kControls));
             EXPECT_EQ(f.timeScale(), 1.0f) << "resumed";
         }},
        {"pause settings", level, [](F& f) { f.tap(paths::kPauseButton); f.tap(paths::kPauseSettingButton); }, [](F& f) {
             EXPECT_FALSE(f.shown(paths::kPauseSettingPanel));
             EXPECT_TRUE(f.shown(paths::kPausePanel)) << "only the settings close";
             // A second press goes one layer down, to the pause panel that stayed open.
             EXPECT_EQ(f.back(), "pause");
         }},
        {"confirm dialog", level, [](F& f) { f.menu().Help(); f.frames(1); }, [](F& f) {
             EXPECT_FALSE(f.shown(paths::kTipPanel));
             // Help stops time, so a scale of 1 shows that the cancel action ran and the dialog
             // was not merely hidden.
             EXPECT_EQ(f.timeScale(), 1.0f) << "the offer's cancel ran";
             EXPECT_FALSE(f.shown(paths::kPausePanel));
         }},
        {"win", level, [](F& f) { f.menu().winPan->setActive(true); }, [](F& f) {
             EXPECT_TRUE(f.shown(paths::kWinPanel)) << "the win waits for next level, the only way it is saved";
             EXPECT_FALSE(f.shown(paths::kPausePanel));
         }},
        {"loss", level, [](F& f) { f.e->find(paths::kLosePanel, true)->setActive(true); }, [](F& f) {
             EXPECT_TRUE(f.shown(paths::kLosePanel));
             EXPECT_FALSE(f.shown(paths::kPausePanel));
         }},
        {"tutorial", level, [](F& f) { f.menu().Tutor->setActive(true); }, [](F& f) {
             EXPECT_FALSE(f.shown(paths::kTutor));
             // The same press must not close the tutorial and also pause the level.
             EXPECT_FALSE(f.shown(paths::kPausePanel));
         }},
        {"loading", level, [](F& f) { f.menu().Restart(); }, [](F& f) {
             EXPECT_TRUE(f.shown(paths::kLoading));
             EXPECT_FALSE(f.shown(paths::kPausePanel)) << "no pause over a scene change";
         }},
        {"tip", level, [](F& f) { f.e->sendMessage("Vorn_PausePanelManager", "ShowTip", "休息一下"); f.frames(1); }, [](F& f) {
             EXPECT_FALSE(f.shown(paths::kReminderPanel));
             EXPECT_TRUE(f.shown(paths::kPromoPausePanel)) << "back is the tip's OK: the pause picture follows";
             EXPECT_TRUE(f.called("ShowOPPO"));
             EXPECT_TRUE(f.called("ShowVIVO"));
         }},
        {"tip", level, [](F& f) { uikit::Vorn_PausePanelManager::instance->ShowTip("休息一下", 3); f.frames(1); }, [](F& f) {
             EXPECT_TRUE(f.shown(paths::kReminderPanel)) << "its OK counts down: back cannot skip it";
             // No host call either: the press is used up without the OK action running.
             EXPECT_TRUE(f.calls.empty());
         }},
        {"promotional pause", level, [](F& f) {
             f.e->sendMessage("Vorn_PausePanelManager", "ShowTip", "休息一下");
             f.frames(1);
             f.tap(paths::kReminderOkButton);
         }, [](F& f) {
             // The first press came inside the lock: the panel took it and stayed. After 120 more
             // frames, 2 s, the next one closes it.
             EXPECT_TRUE(f.shown(paths::kPromoPausePanel)) << "its continue is locked for 2 s";
             f.frames(120);
             EXPECT_EQ(f.back(), "promotional pause");
             EXPECT_FALSE(f.shown(paths::kPromoPausePanel));
             EXPECT_EQ(f.timeScale(), 1.0f);
         }},
        {"level", level, [](F& f) {
             uikit::NativeTestManager::ShowTestNative(*f.e, std::string("测试"));
             f.frames(60);
             ASSERT_TRUE(uikit::NativeTestManager::instance->_openPanel);
         }, [](F& f) {
             // The row expects level as the answer because one press does both: it closes the
             // overlay and reaches the level, which pauses.
             EXPECT_TRUE(uikit::NativeTestManager::instance->PanelInCloseAnimal) << "the overlay goes with the press";
             EXPECT_TRUE(f.shown(paths::kPausePanel)) << "and takes none of its own";
         }},
        {"title", title, [](F&) {}, [](F& f) {
             ASSERT_TRUE(f.shown(paths::kTipPanel));
             EXPECT_EQ(uikit::VornTipeManager::instance->InfoText->text, scenes::kQuitQuestion);
             EXPECT_EQ(f.back(), "confirm dialog");
             EXPECT_FALSE(f.shown(paths::kTipPanel));
             EXPECT_FALSE(f.called("VelmoExit")) << "cancel stays";
             f.back();
             f.tap(paths::kTipConfirmButton);
             EXPECT_TRUE(f.called("VelmoExit")) << "confirm quits as the exit button does";
         }},
        {"title settings", title, [](F& f) { f.tap(paths::kTitleSettingButton); }, [](F& f) {
             EXPECT_FALSE(f.shown(paths::kTitleSettingPanel));
             EXPECT_FALSE(f.shown(paths::kTipPanel));
         }},
        {"side panel", title, [](F& f) { f.tap(paths::kSidePanelButton); f.frames(30); }, [](F& f) {
             f.frames(30);
             auto* side = f.e->find(paths::kSidePanel)->getComponent<uikit::PopOutController>();
             EXPECT_FALSE(side->_openPanel) << "closed";
             EXPECT_EQ(f.back(), "title") << "closing: it is down for back";
         }},
        {"countdown tip", title, [](F& f) { f.e->findObjectOfType<uikit::TipTimer>()->ShowTip(); f.frames(1); }, [](F& f) {
             EXPECT_TRUE(f.shown(paths::kCountdownTipPanel)) << "its confirm counts 3, 2, 1 first";
             // 200 frames are about 3.3 s, just past the three-second count.
             f.frames(200);
             EXPECT_EQ(f.back(), "countdown tip");
             EXPECT_FALSE(f.shown(paths::kCountdownTipPanel));
         }},
        {"consent", startup, [](F&) {}, [](F& f) {
             EXPECT_TRUE(f.called("VelmoExit")) << "leaving is the answer to the privacy question";
             // Exactly one call: the game leaves without a quit question in between.
             EXPECT_EQ(f.calls.size(), 1u);
         }},
        {"home", startup, [](F&) {}, [](F& f) {
             EXPECT_EQ(uikit::VornTipeManager::instance->InfoText->text, scenes::kQuitQuestion);
             f.tap(paths::kTipConfirmButton);
             EXPECT_TRUE(f.called("VelmoExit"));
         }},
        {"home loading", startup, [](F& f) { f.tap(paths::kHomeStartButton); }, [](F& f) {
             EXPECT_TRUE(f.shown(paths::kHomeLoadingPanel));
             EXPECT_FALSE(f.shown(paths::kTipPanel));
         }},
        {"enter game", startup, [](F& f) {
             f.tap(paths::kHomeStartButton);
             // The panel comes up some time after the start button; the limit of 300 frames, 5 s,
             // keeps a panel that never comes from hanging the test.
             for (int i = 0; i < 300 && !f.shown(paths::kHomePausePanel); ++i) f.frames(1);
             f.frames(130);  // past its 2-second lock
         }, [](F& f) {
             EXPECT_FALSE(f.shown(paths::kHomePausePanel));
             EXPECT_EQ(f.back(), "title") << "the title behind it";
         }},
    };
}

TEST_F(BackKey, EachScreenTakesThePressAndAnswersAsItsOwnButtonWould) {
    for (auto& c : cases()) {
        SCOPED_TRACE(c.screen);
        fresh();
        // Stored before the load, because the start-up scene goes by it to choose between consent
        // and home; the consent row must find it absent.
        if (c.scene == scenes::kStartup && std::string(c.screen) != "consent") e->prefs().set("isFirst", 1);
        load(c.scene);
        c.open(*this);
        EXPECT_EQ(back(), c.screen);
        c.check(*this);
        // An error logged while loading, opening, pressing or checking fails the row, even when
        // its expectations hold.
        for (auto& line : errors) ADD_FAILURE() << line;
    }
}

// Escape and a phone's back button are the same press.
TEST_F(BackKey, EscapeIsTheBackButton) {
    load(scenes::kFirstLevel);
    EXPECT_EQ(back(Key::Escape), "level");
    EXPECT_EQ(back(Key::Back), "pause");
    EXPECT_FALSE(shown(paths::kPausePanel));
}

// Two screens up at once: the one on top answers first. A tip that comes by itself while the
// player has the pause panel up goes on top of it; after the tip's own pause the level's pause
// is back, still paused.
TEST_F(BackKey, TheScreenOnTopAnswersFirst) {
    load(scenes::kFirstLevel);
    tap(paths::kPauseButton);
    e->sendMessage("Vorn_PausePanelManager", "ShowTip", "休息一下");
    frames(1);
    ASSERT_TRUE(shown(paths::kReminderPanel));
    EXPECT_EQ(back(), "tip");
    // 130 frames outlast the 2 s lock on the promotional pause; an earlier press would be taken
    // without closing it.
    frames(130);
    EXPECT_EQ(back(), "promotional pause");
    EXPECT_FALSE(shown(paths::kPromoPausePanel));
    EXPECT_TRUE(shown(paths::kPausePanel));
    // In the table the same press ends at scale 1; here the level was paused already, so closing
    // the upper pause must leave time stopped.
    EXPECT_EQ(timeScale(), 0.0f) << "the level's pause holds on";
    EXPECT_EQ(back(), "pause");
    EXPECT_EQ(timeScale(), 1.0f);
    // The pause picture over the level's pause: the picture first, then the pause under it.
    tap(paths::kPauseButton);
    // Raised directly this time, with no tip before it; the order of answers has to be the same.
    uikit::Vorn_PausePanelManager::instance->PausePanel->setActive(true);
    frames(130);
    EXPECT_EQ(back(), "promotional pause");
    EXPECT_TRUE(shown(paths::kPausePanel)) << "the level's pause is still up under it";
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_EQ(back(), "pause");
    EXPECT_EQ(timeScale(), 1.0f);
}

}  // namespace
