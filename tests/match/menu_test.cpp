/*
 * Drives the menu controller through a small seven-scene game: scene 1 is the title, scenes 2 to 7
 * are levels 1 to 6. Each load runs a builder that makes a new Canvas, controller and panels,
 * while preferences, time scale, dialog and recorded host calls belong to the fixture or its
 * engine and carry over. A test loads a scene, calls the controller or queues a key, steps frames,
 * then reads panels, stored values, host calls or the active scene. A reference into a scene is
 * good only until the next load, so menu() is asked again after one.
 */
#include <gtest/gtest.h>

#include "ads/ads.h"
#include "engine/audio/audio.h"
#include "fighter/player_fall.h"
#include "match/menu.h"
#include "support/dialog_rig.h"
#include "support/framework_reset.h"
#include "support/scene_fixture.h"

using namespace engine;
using match::Menu;

namespace {

/// Scenes 1…7 each with a controller on "Canvas" and the panels it switches.
class MenuTest : public ::testing::Test, public testing_support::SceneFixture {
protected:
    void SetUp() override {
        testing_support::resetFrameworkStatics();
        script = &testing_support::useScriptHost(e, calls);
        // Names run one behind the index: scene 2 is Level1, scene 7 is Level6. The builder
        // captures i by value because it runs at load time, after this loop has ended.
        for (int i = 1; i <= 7; ++i)
            e.scenes().add(i, i == 1 ? "Menu" : "Level" + std::to_string(i - 1), [this, i](Engine&) { buildScene(i); });
        dialog = &testing_support::makeDialog(e);
    }
    void buildScene(int index) {
        auto& canvas = e.createObject("Canvas");
        auto& m = canvas.addComponent<Menu>();
        // Levels are won at 3 points; the title gets a target its score cannot reach, so the same
        // controller can run there.
        m.targetScore = index == 1 ? Menu::kUnreachableTarget : 3;
        auto panel = [&](const char* n, bool on) {
            auto& g = e.createObject(n, &canvas);
            g.setActive(on);
            return &g;
        };
        m.pauseMenu = panel("Pause", false);
        m.Controls = panel("Controls", true);
        m.Loading = panel("Loading", false);
        m.winPan = panel("Win", false);
        m.Tutor = panel("Tutor", true);
        m.MusicOffImg = panel("MusicOff", false);
        m.Camera = &e.createObject("Camera");
        m.Player = &e.createObject("Player");
        auto& music = e.createObject("Music");
        music.addComponent<AudioSource>().loop = true;
        m.MusicSource = &music;
        auto& hx = e.createObject("ColPlayer");
        auto& pf = hx.addComponent<fighter::PlayerFall>();
        pf.Hp = 5;
        pf.setEnabled(false);  // only its Hp takes part here
        m.hx = &hx;
    }
    Menu& menu() { return *e.find("Canvas")->getComponent<Menu>(); }
    // One step follows the load so that the controller's start work has begun; a test that must
    // see the state before it calls loadNow itself.
    void load(int index) {
        e.scenes().loadNow(index);
        step();
    }
    int scene() const { return const_cast<MenuTest*>(this)->e.scenes().active().buildIndex; }

    ScriptTransport* script = nullptr;
    uikit::VornTipeManager* dialog = nullptr;
    std::vector<std::string> calls;
};

TEST_F(MenuTest, LevelIndexIsSavedWrappedAndReset) {
    // A stored of -1 means no saved index, a savedAfter of -1 leaves the store unchecked, and
    // loads is a scene index, one above the level number: saved 3 means level 4, scene 5.
    struct Case { int from; int stored; std::function<void(Menu&)> op; int savedAfter; int loads; };
    std::vector<Case> cases = {
        {1, -1, [](Menu& m) { m.cliclStart(); }, -1, 2},   // fresh install: level 1
        {4, 2, [](Menu& m) { m.nextLevel(); }, 3, 5},      // level 3 → 4
        {7, 5, [](Menu& m) { m.nextLevel(); }, 0, 2},      // after level 6: saved 0, level 1 again
        {7, -1, [](Menu& m) { m.nextLevel(); }, 0, 2},     // level 6 opened on a fresh store: the same
        {4, -1, [](Menu& m) { m.nextLevel(); }, 3, 5},     // level 3 opened on a fresh store: level 4 is reached
        {4, 0, [](Menu& m) { m.nextLevel(); }, 3, 5},      // the level played counts, not a stale store
        {3, 1, [](Menu& m) { m.Level1(); }, 0, 1},         // back to level 1 goes to the title
        {1, 4, [](Menu& m) { m.cliclStart(); }, 4, 6},
        {1, 9, [](Menu& m) { m.cliclStart(); }, 9, 2},     // a broken stored index plays level 1
    };
    for (auto& c : cases) {
        // The trace number names the case: from 4 with stored 2 prints 42, from 4 with nothing
        // stored prints 39.
        SCOPED_TRACE(c.from * 10 + c.stored);
        // The cases share one engine, so an index saved by the last one would otherwise decide
        // this one.
        e.prefs().deleteAll();
        if (c.stored >= 0) e.prefs().set("levelmanager", c.stored);
        load(c.from);
        c.op(menu());
        // The loading panel must be up in the same call, before a frame has run; the scene change
        // may take up to ten steps.
        EXPECT_TRUE(menu().Loading->activeSelf());
        step(10);
        EXPECT_EQ(scene(), c.loads);
        if (c.savedAfter >= 0) {
            EXPECT_EQ(e.prefs().get("levelmanager", -1), c.savedAfter);
        }
    }
}

TEST_F(MenuTest, WinsOnceWhenTheScoreReachesOrPassesTheTarget) {
    for (int jump : {1, 2}) {
        SCOPED_TRACE(jump);
        calls.clear();
        load(2);
        Menu& m = menu();
        m.Score = 2;
        step(300);
        EXPECT_FALSE(m.iswin);
        m.Score += jump;  // 2 → 4 in one frame still wins
        // The panel stays down for 149 steps after the target is met and is up two steps later, a
        // delay of about 2.5 s.
        step(149);
        EXPECT_FALSE(m.winPan->activeSelf());
        step(2);
        EXPECT_TRUE(m.winPan->activeSelf());
        // Points scored after the win must not start a second one: ShowWin is counted once for
        // this pass, calls having been cleared at its start.
        m.Score += 1;
        step(200);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ShowWin"), 1);
        EXPECT_TRUE(m.Controls->activeSelf()) << "a win neither hides the controls nor stops time";
        EXPECT_EQ(e.time().timeScale, 1.0f);
    }
    load(1);
    step(300);
    EXPECT_FALSE(menu().iswin) << "the title never wins";
}

TEST_F(MenuTest, AFailedUnguardedHostCallStopsTheOperation) {
    load(3);
    script->setFailing({"ShowStart", "ShowADOnMusic"});
    MemoryLogSink logs(e.log());
    EXPECT_THROW(menu().nextLevel(), HostCallError);
    EXPECT_THROW(menu().MusicOnOff(), HostCallError);
    // Twenty steps are twice what a working level change gets above, so a load begun before the
    // exception would show here.
    step(20);
    EXPECT_EQ(scene(), 3);
    EXPECT_FALSE(menu().Loading->activeSelf());
    EXPECT_EQ(menu().Music, 1);
    EXPECT_EQ(logs.count("----------------------------------------ShowAD----------------------------------------"), 1);
    EXPECT_EQ(logs.count("这里有个广告接口，ShowStart"), 0);
    script->setFailing({});
    menu().MusicOnOff();
    EXPECT_EQ(logs.count("这里有个广告接口，ShowADOnMusic"), 1);
}

TEST_F(MenuTest, MusicSwitchFollowsOnTheNextFrameAndIsKeptAcrossScenes) {
    load(2);
    auto& src = menu().MusicSource->requireComponent<AudioSource>();
    EXPECT_TRUE(src.enabled());
    menu().MusicOnOff();
    EXPECT_EQ(e.prefs().get("Music"), 0);
    step();
    EXPECT_FALSE(src.enabled());
    EXPECT_TRUE(menu().MusicOffImg->activeSelf());
    load(3);
    step();
    EXPECT_EQ(menu().Music, 0);
    EXPECT_FALSE(menu().MusicSource->requireComponent<AudioSource>().enabled());
    e.input().queueKeyPress(Key::L);
    step();
    EXPECT_TRUE(e.prefs().values().empty()) << "key L deletes every stored preference";
}

TEST_F(MenuTest, PauseResumeAndScenesChangedWhilePausedStillRun) {
    load(2);
    Menu& m = menu();
    m.Pause();
    EXPECT_EQ(e.time().timeScale, 0.0f);
    EXPECT_TRUE(m.pauseMenu->activeSelf());
    EXPECT_FALSE(m.Controls->activeSelf());
    EXPECT_EQ(calls.back(), "ShowADOnPause");
    m.Resume();
    EXPECT_EQ(e.time().timeScale, 1.0f);
    EXPECT_TRUE(m.Controls->activeSelf());
    m.Pause();
    m.Restart();
    // Restart is called at time scale 0, where a wait in scaled time would never end. The scene
    // index is 2 before and after, so the time scale and the hidden pause panel are what show the
    // reload.
    step(160);  // 2.6 s of real time
    EXPECT_EQ(scene(), 2);
    EXPECT_EQ(e.time().timeScale, 1.0f) << "the reloaded level runs";
    EXPECT_FALSE(menu().pauseMenu->activeSelf());
    menu().ToMenu();
    step();
    EXPECT_EQ(scene(), 1);
}

TEST_F(MenuTest, HelpOffersARefillForAVideo) {
    load(2);
    Menu& m = menu();
    EXPECT_EQ(m.Life, 5);
    auto& pf = m.hx->requireComponent<fighter::PlayerFall>();
    pf.Hp = 1;
    m.Help();
    EXPECT_EQ(e.time().timeScale, 0.0f);
    EXPECT_EQ(dialog->InfoText->text, "观看视频回满血量");
    dialog->CancelButton->press();
    EXPECT_EQ(e.time().timeScale, 1.0f);
    EXPECT_EQ(pf.Hp, 1);
    m.Help();
    dialog->ConfirmButton->press();
    EXPECT_TRUE(m.pauseMenu->activeSelf());
    EXPECT_EQ(calls.back(), "ShowVideo");
    // Confirming only asks the host for the video; Hp stays at 1 until the reward message arrives.
    EXPECT_EQ(pf.Hp, 1);
    e.sendMessage("Vorn_RewardManager", "RewardCallBack", "");
    EXPECT_EQ(pf.Hp, 5);
    pf.Hp = 2;
    e.input().queueKeyPress(Key::W);
    step();
    EXPECT_EQ(pf.Hp, 5) << "key W refills without a video";
}

TEST_F(MenuTest, StartHidesThenShowsFighterCameraAndControls) {
    e.scenes().loadNow(2);
    Menu& m = menu();
    EXPECT_TRUE(m.Player->activeSelf());
    step();
    EXPECT_FALSE(m.Player->activeSelf()) << "hidden before the first frame";
    step();
    EXPECT_TRUE(m.Player->activeSelf());
    EXPECT_TRUE(m.Camera->activeSelf());
    m.TutorOff();
    EXPECT_FALSE(m.Tutor->activeSelf());
    m.MoreGames();
    EXPECT_EQ(calls.back(), "MoreGame");
    m.Exit();
    EXPECT_EQ(calls.back(), "VelmoExit");
}

}  // namespace
