// Every scene of the build, as shipped: built with the real templates and data, wired without
// a single error, and the objects code looks up by path are where the builders put them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ads/ad_list.h"
#include "breakables/breakables.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/core/engine.h"
#include "engine/nav/navigation.h"
#include "enemies/enemies.h"
#include "fighter/fighter.h"
#include "match/menu.h"
#include "scenes/paths.h"
#include "uikit/native_test_manager.h"
#include "scenes/scenes.h"
#include "scenes/templates/enemy.h"
#include "engine/ui/internal/font.h"
#include "engine/ui/ui.h"
#include "support/framework_reset.h"

namespace {

namespace paths = scenes::paths;

// The data folder is found through RAGBRAWL_SOURCE_DIR. Without that variable the path is
// "./data", so the tests then pass only when run from the source root.
std::filesystem::path dataDir() {
    const char* src = std::getenv("RAGBRAWL_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / "data";
}

// Gives each test a fresh engine on the shipped data, with every scene registered but none loaded.
// A test picks its scene with load(), and error lines gather in errors until the test reads them.
class ShippedScenes : public ::testing::Test {
protected:
    void SetUp() override {
        // Framework statics outlive an engine, so they are cleared before the new one is built.
        // Otherwise a test could start with what the last one left.
        testing_support::resetFrameworkStatics();
        engine::EngineOptions o;
        o.resourceDir = dataDir() / "resources";
        e = std::make_unique<engine::Engine>(o);
        // Added before registerAll so that errors from registering the scenes are caught too. Only
        // the Error level is kept, so warnings do not fail these tests.
        e->log().addSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors.emplace_back(line);
        });
        testing_support::useScriptHost(*e, calls);
        scenes::registerAll(*e);
    }
    void TearDown() override { testing_support::resetFrameworkStatics(); }
    // Loads at once, then steps the game at a fixed 1/60 s, so the default 30 frames are half a
    // second of game time. Afterwards the active scene need not be index, since start-up moves on
    // by itself.
    void load(int index, int frames = 30) {
        e->scenes().loadNow(index);
        for (int i = 0; i < frames; ++i) e->frame(1.0 / 60.0);
    }
    // The true makes find look at inactive objects as well. Panels start hidden, so without it a
    // correctly placed panel would count as absent.
    bool has(const char* path) { return e->find(path, true) != nullptr; }

    std::vector<std::string> calls;  // the host observer writes here for the engine's whole life
    std::unique_ptr<engine::Engine> e;
    std::vector<std::string> errors;
};

TEST_F(ShippedScenes, EveryBuildIndexBuildsAndRunsWithoutAnErrorLine) {
    int builds = 0;  // navigation meshes so far; the first level brings the service along
    // The upper end follows the number of level files: with 5 levels the last index visited is
    // kFirstLevel + 4. A new level file is therefore covered without touching this test.
    for (int index = scenes::kStartup; index < scenes::kFirstLevel + match::levelCount(e->scenes()); ++index) {
        SCOPED_TRACE("build index " + std::to_string(index));
        load(index);
        if (index != scenes::kStartup) {  // start-up hands over by itself
            EXPECT_EQ(e->scenes().active().buildIndex, index);
        }
        if (index >= scenes::kFirstLevel) {
            // buildCount runs on over the engine's whole life, so the first level expects 1, the
            // second 2 and so on. A level that builds its mesh twice, or not at all, breaks the
            // count, and so would a mesh built by the title scene.
            EXPECT_EQ(e->service<engine::Navigation>().buildCount(), ++builds) << "a level's mesh is built once";
        }
        // Reported and cleared within each round, so a line appears under the build index that
        // caused it. The first round also reports whatever registerAll logged as an error.
        for (auto& line : errors) ADD_FAILURE() << line;
        errors.clear();
    }
}

TEST_F(ShippedScenes, PathsThatCodeLooksUpExistWhereTheBuildersPutThem) {
    // Two frames are enough for the objects to be built, and few enough that start-up has not yet
    // handed over to the title, where these paths would be looked up in the wrong scene.
    load(scenes::kStartup, 2);
    for (const char* p : {paths::kConsentCard, paths::kConsentToggle, paths::kConsentPlayButton, paths::kConsentPrivacyButton,
                          paths::kHomePanel, paths::kHomeStartButton, paths::kHomeLoadingPanel, paths::kHomeLoadingSlider,
                          paths::kHomePausePanel, paths::kHomePauseInfoText, paths::kHomeContinueButton, paths::kReminderPanel,
                          paths::kReminderText, paths::kReminderOkButton, paths::kPromoPausePanel, paths::kPromoContinueButton})
        EXPECT_TRUE(has(p)) << p << " in the start-up scene";
    load(scenes::kMenu, 2);
    for (const char* p : {paths::kTitleSettingButton, paths::kTitleSettingPanel, paths::kSidePanel, paths::kSidePanelButton,
                          paths::kSidePanelContent, paths::kCountdownTipPanel, paths::kCountdownConfirmButton})
        EXPECT_TRUE(has(p)) << p << " in the title scene";
    for (const char* p : {paths::kCanvas, paths::kStartButton, paths::kMoreGameButton, paths::kExitButton, paths::kLoading, paths::kTipPanel,
                          paths::kTipConfirmButton, paths::kTipCancelButton})
        EXPECT_TRUE(has(p)) << p << " in the title scene";
    load(scenes::kFirstLevel, 2);
    for (const char* p : {paths::kControls, paths::kPunchButton, paths::kGrabButton, paths::kJumpButton, paths::kPauseButton,
                          paths::kHelpButton, paths::kPowerUpButton, paths::kMusicButton, paths::kWinPanel, paths::kWinNextButton,
                          paths::kLosePanel, paths::kLoseRestartButton, paths::kLoseLevel1Button, paths::kPausePanel,
                          paths::kPauseResumeButton, paths::kTutor, paths::kTutorOkButton, paths::kTipConfirmButton,
                          paths::kPauseSettingButton, paths::kPauseSettingPanel})
        EXPECT_TRUE(has(p)) << p << " in level 1";
}

TEST_F(ShippedScenes, BeingHitInALevelFlashesTheEdgesAndPunchingIsHeard) {
    load(scenes::kFirstLevel, 2);
    auto* hurt = e->find("FeedbackCanvas/HurtFlash", true);
    ASSERT_NE(hurt, nullptr);
    auto* fall = e->findObjectOfType<fighter::PlayerFall>();
    ASSERT_NE(fall, nullptr);
    EXPECT_FALSE(hurt->activeSelf());
    auto* jabber = e->findObjectOfType<enemies::Pathfinder1>();
    ASSERT_NE(jabber, nullptr);
    fall->onTriggerEnter(jabber->rightHitbox->requireComponent<engine::BoxCollider>());  // an enemy's jab
    e->frame(1.0 / 60.0);
    EXPECT_TRUE(hurt->activeSelf()) << "a red flash at the edges";
    EXPECT_TRUE(e->find("HitFeedback/HurtSound", true)->getComponent<engine::AudioSource>()->isPlaying());
    for (int i = 0; i < 60; ++i) e->frame(1.0 / 60.0);
    EXPECT_FALSE(hurt->activeSelf()) << "and it fades";
    e->findObjectOfType<fighter::PlayerController>()->Hit();
    e->frame(1.0 / 60.0);
    e->frame(1.0 / 60.0);
    EXPECT_TRUE(e->find("HitFeedback/SwishSound", true)->getComponent<engine::AudioSource>()->isPlaying());
}

TEST_F(ShippedScenes, AHeavysBlowFlashesHarderAndThudsInTheLevelsThatFieldIt) {
    load(scenes::kFirstLevel + 4, 2);  // level 5
    auto blows = e->findObjectsOfType<enemies::HeavyBlow>();
    ASSERT_FALSE(blows.empty()) << "level 5 fields a heavy";
    auto* fall = e->findObjectOfType<fighter::PlayerFall>();
    auto* hurt = e->find("FeedbackCanvas/HurtFlash", true);
    auto* thud = e->find("HitFeedback/KnockDownSound", true);
    ASSERT_TRUE(fall && hurt && thud);
    struct Felt {
        float flash;
        bool thud;
    };
    engine::Collider* jab = nullptr;
    for (auto* p : e->findObjectsOfType<enemies::Pathfinder1>())
        if (p->rightHitbox && !p->rightHitbox->getComponent<enemies::HeavyBlow>()) jab = &p->rightHitbox->requireComponent<engine::BoxCollider>();
    auto* blow = blows.front()->gameObject().getComponent<engine::Collider>();
    ASSERT_TRUE(jab && blow);
    auto feel = [&](bool heavy) {
        fall->onTriggerEnter(heavy ? *blow : *jab);  // as the fist's volume reaches the fighter
        e->frame(1.0 / 60.0);
        Felt f{0, thud->getComponent<engine::AudioSource>()->isPlaying()};
        for (auto* img : hurt->getComponentsInChildren<engine::Image>(true)) f.flash = std::max(f.flash, img->color.a);
        for (int i = 0; i < 90; ++i) e->frame(1.0 / 60.0);  // faded and quiet again
        return f;
    };
    Felt standard = feel(false), heavy = feel(true);
    EXPECT_GT(standard.flash, 0.3f);
    EXPECT_GT(heavy.flash, standard.flash * 1.4f);
    EXPECT_FALSE(standard.thud);
    EXPECT_TRUE(heavy.thud);
}

TEST_F(ShippedScenes, TheGrabButtonLightsWithArmsUpAndSaysHeldOnlyWithAnEnemyInHand) {
    load(scenes::kFirstLevel, 2);
    auto* pc = e->findObjectOfType<fighter::PlayerController>();
    auto* label = e->find("Canvas/Controls/HoldLabel", true);
    auto* button = e->find(paths::kGrabButton, true);
    ASSERT_TRUE(pc && label && button);
    const engine::Color idle = button->getComponent<engine::Image>()->color;
    pc->Pick();  // arms up, nobody in reach
    e->frame(1.0 / 60.0);
    EXPECT_NE(button->getComponent<engine::Image>()->color, idle) << "the next press throws";
    EXPECT_FALSE(label->activeSelf()) << "nothing is held";
    pc->grabbedSlots[0]->setActive(true);  // what a grab that reaches an enemy shows
    e->frame(1.0 / 60.0);
    EXPECT_TRUE(label->activeSelf());
    pc->grabbedSlots[0]->setActive(false);
    e->frame(1.0 / 60.0);
    EXPECT_FALSE(label->activeSelf());
}

TEST_F(ShippedScenes, TheLevelHudTellsAndItsButtonsStayClearOfItsTextsAt16By9And20By9) {
    load(scenes::kFirstLevel + 1, 2);  // level 2
    auto text = [&](const char* path) { return e->find(path, true)->getComponent<engine::Text>()->text; };
    EXPECT_EQ(text("Canvas/LevelLabel"), "第 2 关");
    EXPECT_EQ(text("Canvas/Objective"), "击倒 0/3");
    EXPECT_TRUE(e->find("Canvas/TipBanner", true)->activeSelf()) << "the level's tip shows at its start";
    for (int i = 0; i < 7 * 60; ++i) e->frame(1.0 / 60.0);
    EXPECT_FALSE(e->find("Canvas/TipBanner", true)->activeSelf()) << "and goes after a few seconds";

    auto overlap = [](engine::Rect a, engine::Rect b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    auto rectOf = [&](engine::GameObject* go) { return go->getComponent<engine::RectTransform>()->screenRect(); };
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1600, 720}, std::pair{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        e->service<engine::Ui>().setScreenSize(w, h);
        e->find("Canvas/TipBanner", true)->setActive(true);
        e->find("Canvas/Controls/HoldLabel", true)->setActive(true);
        e->frame(1.0 / 60.0);
        std::vector<engine::GameObject*> buttons, texts;
        for (auto* b : e->findObjectsOfType<engine::Button>())
            if (b->gameObject().activeInHierarchy()) buttons.push_back(&b->gameObject());
        for (const char* p : {"Canvas/HpBar", "Canvas/HpText", "Canvas/Objective", "Canvas/LevelLabel", "Canvas/TipBanner", "Canvas/Controls/HoldLabel"})
            texts.push_back(e->find(p, true));
        ASSERT_GT(buttons.size(), 5u);
        for (auto* b : buttons)
            for (auto* t : texts) EXPECT_FALSE(overlap(rectOf(b), rectOf(t))) << b->name() << " covers " << t->name();
        // Inside the panels: the reason and the summary lines clear of the panels' buttons.
        for (const char* panel : {"Canvas/WinPanel", "Canvas/LosePanel"}) {
            auto* pan = e->find(panel, true);
            pan->setActive(true);
            e->frame(1.0 / 60.0);
            auto* line = pan->transform().find(std::string(panel) == "Canvas/WinPanel" ? "Card/Summary" : "Card/Reason");
            auto* heading = pan->transform().find("Card/Heading");
            ASSERT_TRUE(line && heading);
            EXPECT_FALSE(overlap(rectOf(&line->gameObject()), rectOf(&heading->gameObject())));
            for (auto* b : pan->getComponentsInChildren<engine::Button>(true))
                EXPECT_FALSE(overlap(rectOf(&b->gameObject()), rectOf(&line->gameObject()))) << b->gameObject().name();
            pan->setActive(false);
        }
    }
}

TEST_F(ShippedScenes, TheLossPanelSaysWhyAndTheWinPanelHowLong) {
    load(scenes::kFirstLevel, 2);
    auto* fall = e->findObjectOfType<fighter::PlayerFall>();
    // No health left while the body is still in the arena: the reason must be the knock-down.
    fall->Hp = 0;
    e->find("Canvas/LosePanel", true)->setActive(true);
    e->frame(1.0 / 60.0);
    EXPECT_EQ(e->find("Canvas/LosePanel/Card/Reason", true)->getComponent<engine::Text>()->text, "你被打倒了");
    // Closed so that the second cause gets an opening of its own, as in play.
    e->find("Canvas/LosePanel", true)->setActive(false);
    // Fallen far below the arena, the health empty too: it fell out.
    for (int i = 0; i < 120 && fall->transform().position().y > -3.5f; ++i) {
        // Placed again before each frame, because a frame can move the body. The loop ends once a
        // frame leaves it at -3.5 or lower, and the cap of 120 passes keeps it from running on if
        // that never happens.
        fall->transform().setPosition({0, -4, 0});
        e->frame(1.0 / 60.0);
    }
    // Hp is still 0, so both reasons now apply, and the fall has to win over the knock-down.
    e->find("Canvas/LosePanel", true)->setActive(true);
    e->frame(1.0 / 60.0);
    EXPECT_EQ(e->find("Canvas/LosePanel/Card/Reason", true)->getComponent<engine::Text>()->text, "你掉出了场地");
    e->find("Canvas/WinPanel", true)->setActive(true);
    e->frame(1.0 / 60.0);
    std::string summary = e->find("Canvas/WinPanel/Card/Summary", true)->getComponent<engine::Text>()->text;
    // Only parts of the summary are matched, since the time shown depends on how many frames have
    // run. The count is 0 because no enemy was put out.
    EXPECT_NE(summary.find("用时"), std::string::npos) << summary;
    EXPECT_NE(summary.find("击倒 0"), std::string::npos) << summary;
}

}  // namespace

// A finger on a control also casts the touch report's ray into the level behind it, and every
// name that ray can hit goes to the button binder: each must be one the designers list as
// taking no default ad, or every touch of the stick or a button would also show one.
TEST_F(ShippedScenes, EverySolidThingATouchCanHitIsListedAsTakingNoDefaultAd) {
    ads::ADList list = ads::ADList::load(e->resources(), e->log());
    // A name passes if any one of these three kinds contains it. Being listed under some other
    // kind is not enough here, unlike in the test of all controls further down.
    auto quiet = [&](const std::string& name) {
        for (int kind : {ads::游戏操作的按钮, ads::激励广告的按钮, ads::不接广告的按钮})
            if (list.按钮列表[static_cast<std::size_t>(kind)].Contains(name)) return true;
        return false;
    };
    // A set, because the same object names return in level after level and each should be reported
    // once.
    std::set<std::string> missing;
    for (int index = scenes::kMenu; index < scenes::kFirstLevel + match::levelCount(e->scenes()); ++index) {
        // The pieces are spawned after the load and before the colliders are gathered. In any
        // other order their names would go unchecked.
        load(index, 10);
        // What breaking leaves behind can be touched too.
        for (auto* g : e->findObjectsOfType<breakables::SpawnGlass>(true))
            if (g->crashedGlass) e->instantiate(*g->crashedGlass);
        for (auto* g : e->findObjectsOfType<breakables::CrashGrabbed>(true))
            if (g->crashedObject) e->instantiate(*g->crashedObject);
        // Inactive colliders are included, as they may be switched on later in play. Triggers are
        // skipped because only solid things are meant here.
        for (auto* c : e->findObjectsOfType<engine::Collider>(true))
            if (!c->isTrigger() && !quiet(c->gameObject().name())) missing.insert(c->gameObject().name());
    }
    // The names are collected over all scenes and reported in one failure, quoted so that a space
    // inside a name can be seen.
    std::string names;
    for (auto& n : missing) names += " \"" + n + "\"";
    EXPECT_TRUE(missing.empty()) << "not in 不接广告的按钮 (or 5, 6) of btnManager.json:" << names;
}

// Level 1 as shipped: an enemy out by hit points that then drops out of the arena scores once
// for the knock-out and once for the fall, and the fall-out is logged.
TEST_F(ShippedScenes, InLevelOneAnEnemyOutByHitPointsThatDropsOutScoresTwice) {
    int fallLines = 0;
    // Counts only lines that equal this text exactly, so rewording the log message breaks the
    // test.
    e->log().addSink([&](engine::LogLevel, std::string_view line) { fallLines += line == "玩家碰到了死亡空气墙"; });
    load(scenes::kFirstLevel, 10);
    auto* menu = e->find("Canvas")->getComponent<match::Menu>();
    auto enemies = e->findObjectsOfType<enemies::EnemyFall>();
    ASSERT_FALSE(enemies.empty());
    auto* enemy = enemies[0];
    // One hit point left, so the single punch below is the one that puts the enemy out.
    enemy->Hp = 1;
    auto* fighter = e->findObjectOfType<fighter::PlayerController>();
    // The contact is reported by hand with the collider of the player's right hand, so no swing
    // has to connect. The score is read straight after, with no frame in between: the knock-out
    // must count at once.
    enemy->onTriggerEnter(*fighter->rightHitbox->getComponent<engine::BoxCollider>());
    EXPECT_EQ(menu->Score, 1);
    // Carry the whole limp body down into the fall-out zone.
    engine::GameObject* zone = e->find("FallTrigger");
    ASSERT_NE(zone, nullptr);
    // Measured from the hips and added to every body, so the pose is kept while the hips land on
    // the zone's centre. With hips at (1, 1, 0) and a zone at (0, -5, 0), the shift is (-1, -6,
    // 0), and a head at (1, 2, 0) goes to (0, -4, 0).
    engine::Vec3 shift = zone->transform().position() - enemy->hips->transform().position();
    for (auto* body : enemy->Enemy->getComponentsInChildren<engine::Rigidbody>()) {
        body->gameObject().transform().setPosition(body->gameObject().transform().position() + shift);
        // Replaces whatever speed the punch gave, so that no limb flies back out of the zone.
        body->setVelocity({0, -1, 0});
    }
    for (int i = 0; i < 30; ++i) e->frame(1.0 / 60.0);
    // Many body parts can enter the zone during these frames, yet the fall may add only one point
    // and one log line.
    EXPECT_EQ(menu->Score, 2);
    EXPECT_EQ(fallLines, 1);
}

// Each framework manager's set-up says it is ready, the home canvas too.
TEST_F(ShippedScenes, EveryFrameworkSetUpInTheStartUpSceneLogsItsReadyLine) {
    std::vector<std::string> lines;
    // Added before the load, because the ready lines are written while the scene is set up. The
    // fixture's own sink would drop them, as it keeps errors only.
    e->log().addSink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    load(scenes::kStartup, 2);
    // Exactly one of each: zero means a manager was not set up, two that it was set up twice.
    for (const char* ready : {"首页画布已就绪", "暂停面板管理器已就绪", "背景音乐管理器已就绪", "广告管理器已就绪", "按钮检测器已就绪"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), ready), 1) << ready;
}

// The publisher's eye: every control of every shipped screen is sorted into a kind on purpose,
// so none asks for the default placement by being forgotten.
TEST_F(ShippedScenes, EveryControlOfEveryScreenIsSortedInTheButtonList) {
    ads::ADList list = ads::ADList::load(e->resources(), e->log());
    // Here any kind will do. The point is that someone has chosen one, not which.
    auto listed = [&](const std::string& name) {
        for (auto& kind : list.按钮列表)
            if (kind.Contains(name)) return true;
        return false;
    };
    // Back to the title from a level: the one break that keeps the anywhere placement, on purpose.
    const std::set<std::string> defaultOnPurpose = {"MenuButton"};
    std::set<std::string> missing;
    // Adds to the same set on each call, so it can be run once per scene and again for controls
    // made later. Hidden buttons and toggles count too, as most panels start closed.
    auto collect = [&] {
        for (auto* b : e->findObjectsOfType<engine::Button>(true))
            if (!listed(b->gameObject().name())) missing.insert(b->gameObject().name());
        for (auto* t : e->findObjectsOfType<engine::Toggle>(true))
            if (!listed(t->gameObject().name())) missing.insert(t->gameObject().name());
    };
    // Starts at start-up, since the consent and home screens have controls of their own.
    for (int index = scenes::kStartup; index < scenes::kFirstLevel + match::levelCount(e->scenes()); ++index) {
        load(index, 5);
        collect();
    }
    // Made on first use: the diagnostic overlay, the confirm dialog's buttons.
    uikit::NativeTestManager::ShowTestNative(*e, std::string("x"));
    // The overlay did not exist during the loop, so the controls have to be gathered once more.
    collect();
    std::string names;
    // Exceptions are taken out only here, so missing itself still holds every unlisted name.
    for (auto& n : missing)
        if (!defaultOnPurpose.contains(n)) names += " \"" + n + "\"";
    EXPECT_TRUE(names.empty()) << "controls in no kind of btnManager.json:" << names;
}

namespace {

bool overlaps(engine::Rect a, engine::Rect b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }

/// Where the fight is seen in a level: between the stick and the action buttons, below the top
/// row, above the bottom strip (reference pixels, origin top left).
constexpr engine::Rect kFightArea{280, 150, 720, 400};

}  // namespace

// Banners and cards over a level (the tutorial, the level's tip, the touch report) sit where
// neither the fight nor a control is, at the shipped aspect ratios.
TEST_F(ShippedScenes, CardsAndBannersStayClearOfTheFightAndOfEveryControl) {
    for (int index = scenes::kFirstLevel; index < scenes::kFirstLevel + match::levelCount(e->scenes()); ++index) {
        SCOPED_TRACE("build index " + std::to_string(index));
        load(index, 3);
        uikit::NativeTestManager::ShowTestNative(*e, std::string("测试"));
        for (auto [w, h] : {std::pair{1280, 720}, std::pair{1600, 720}}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            auto& ui = e->service<engine::Ui>();
            ui.setScreenSize(w, h);
            std::vector<engine::GameObject*> cards;
            for (const char* p : {paths::kTutor, "Canvas/TipBanner"})
                if (auto* go = e->find(p, true)) cards.push_back(go);
            if (auto* report = uikit::NativeTestManager::instance.get()) cards.push_back(&report->_rect->gameObject());
            ASSERT_GE(cards.size(), 2u);
            for (auto* card : cards) {
                auto r = ui.referenceRect(*card);
                ASSERT_TRUE(r) << card->name();
                // The touch report grows to its open width; the others are as placed.
                engine::Rect area = *r;
                if (card->name() == "Panel") area.w = 230;
                EXPECT_FALSE(overlaps(area, kFightArea)) << card->name() << " over the fight";
                for (auto* b : e->findObjectsOfType<engine::Button>())
                    if (b->gameObject().activeInHierarchy() && !b->gameObject().transform().isChildOf(card->transform())) {
                        EXPECT_FALSE(overlaps(area, *ui.referenceRect(b->gameObject()))) << card->name() << " over " << b->gameObject().name();
                    }
            }
        }
        e->service<engine::Ui>().setScreenSize(1280, 720);
    }
}

// The touch report slides open and shut with its text laid out as when open, cut at the card's
// edge, also where the game clock stands still (the consent screen, a pause); Escape while it
// slides, or a close, leaves nothing of it on the screen.
TEST_F(ShippedScenes, TheTouchReportSlidesWithItsTextAsWhenOpenAndShutsToNothing) {
    auto& ui = e->service<engine::Ui>();
    auto itemOf = [&](const engine::Graphic* g) -> std::optional<engine::UiDrawItem> {
        for (const auto& item : ui.drawList())
            if (item.graphic == g) return item;
        return std::nullopt;
    };
    auto linesOf = [&](const engine::UiDrawItem& item) {
        const auto& t = static_cast<const engine::Text&>(*item.graphic);
        engine::TextStyle st;
        st.px = static_cast<int>(std::lround(t.fontSize * item.scale));
        st.width = item.rect.w;
        st.height = item.rect.h;
        return engine::layoutText(ui.fonts(), t.text, st).lines;
    };
    const std::string report = "2你点击到了这些按钮：\nMain Camera;\n";
    load(scenes::kStartup, 5);
    ASSERT_EQ(e->time().timeScale, 0.0f) << "the consent screen stops the game clock";
    uikit::NativeTestManager::ShowTestNative(*e, report);
    auto& card = *uikit::NativeTestManager::instance;
    for (int i = 0; i < 60; ++i) e->frame(1.0 / 60.0);
    ASSERT_TRUE(card._openPanel);
    auto open = itemOf(card._infoText.get());
    ASSERT_TRUE(open && open->clip);
    const auto openLines = linesOf(*open);
    EXPECT_EQ(openLines.size(), 3u) << "two lines and the empty one after the last break";

    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape while it opens" : "closed while open");
        if (escape) {
            uikit::NativeTestManager::ShowTestNative(*e, report);
            for (int i = 0; i < 8; ++i) e->frame(1.0 / 60.0);
        } else {
            card.ClosePanel();
            for (int i = 0; i < 8; ++i) e->frame(1.0 / 60.0);
        }
        // Mid-slide: part of the card, the text as when open, cut at the card's edge.
        auto mid = itemOf(card._infoText.get());
        ASSERT_TRUE(mid && mid->clip);
        engine::Rect panel = card._rect->screenRect();
        EXPECT_GT(panel.w, 10.0f);
        EXPECT_LT(panel.w, open->clip->w - 10);
        EXPECT_EQ(mid->rect, open->rect);
        EXPECT_EQ(linesOf(*mid), openLines);
        EXPECT_EQ(mid->clip->w, panel.w);
        if (escape) {
            e->input().queueKeyPress(engine::Key::Back);
            e->frame(1.0 / 60.0);
        }
        for (int i = 0; i < 40; ++i) e->frame(1.0 / 60.0);
        EXPECT_FALSE(card._openPanel);
        EXPECT_EQ(card._rect->screenRect().w, 0.0f) << "nothing of it left";
        auto gone = itemOf(card._infoText.get());
        EXPECT_TRUE(!gone || (gone->clip && gone->clip->w == 0)) << "no text of it drawn";
        EXPECT_FALSE(ui.hitTest(open->rect.center()).graphic == &card._rect->gameObject());
    }

    // Over a level's pause panel it opens and shuts the same way.
    load(scenes::kFirstLevel, 5);
    e->find(paths::kPauseButton)->getComponent<engine::Button>()->press();
    e->frame(1.0 / 60.0);
    ASSERT_EQ(e->time().timeScale, 0.0f);
    uikit::NativeTestManager::ShowTestNative(*e, report);
    for (int i = 0; i < 40; ++i) e->frame(1.0 / 60.0);
    EXPECT_TRUE(card._openPanel);
    card.ClosePanel();
    for (int i = 0; i < 40; ++i) e->frame(1.0 / 60.0);
    EXPECT_EQ(card._rect->screenRect().w, 0.0f);
}

// Every shipped level's tip is seen whole in its bar, wrapped with the font the game draws it in.
TEST_F(ShippedScenes, EveryShippedTipShowsWholeInItsBar) {
    auto& ui = e->service<engine::Ui>();
    for (int index = scenes::kFirstLevel; index < scenes::kFirstLevel + match::levelCount(e->scenes()); ++index) {
        SCOPED_TRACE("build index " + std::to_string(index));
        load(index, 2);
        engine::GameObject* bar = e->find("Canvas/TipBanner", true);
        if (!bar) bar = e->find(paths::kTutor, true);
        ASSERT_TRUE(bar);
        bar->setActive(true);
        e->frame(1.0 / 60.0);
        const engine::Text* text = bar->transform().find("TipText")->gameObject().getComponent<engine::Text>();
        ASSERT_TRUE(text && !text->text.empty());
        bool seen = false;
        for (const auto& item : ui.drawList()) {
            if (item.graphic != text) continue;
            seen = true;
            engine::TextStyle st;
            st.px = static_cast<int>(std::lround(text->fontSize * item.scale));
            st.width = item.rect.w;
            st.height = item.rect.h;
            st.horizontal = text->horizontalOverflow;
            st.vertical = text->verticalOverflow;
            auto layout = engine::layoutText(ui.fonts(), text->text, st);
            std::string shown;
            for (const auto& line : layout.lines) shown += line;
            EXPECT_EQ(shown, text->text) << layout.lines.size() << " lines shown";
        }
        EXPECT_TRUE(seen);
    }
}

// On a keyboard build the pause panel tells the keys, the diagnostic ones apart, clear of its
// buttons and inside its card.
TEST_F(ShippedScenes, ThePausePanelTellsTheKeys) {
    load(scenes::kFirstLevel);
    e->find(paths::kPauseButton)->getComponent<engine::Button>()->press();
    e->frame(1.0 / 60.0);
    auto& ui = e->service<engine::Ui>();
    auto* keys = e->find("Canvas/PausePanel/Card/KeysText");
    auto* debug = e->find("Canvas/PausePanel/Card/DebugKeysText");
    ASSERT_TRUE(keys && debug);
    const std::string& k = keys->getComponent<engine::Text>()->text;
    for (const char* part : {"方向键", "F 出拳", "R 抓/投", "空格 跳跃", "Esc"}) EXPECT_NE(k.find(part), std::string::npos) << part;
    const std::string& d = debug->getComponent<engine::Text>()->text;
    for (const char* part : {"W ", "T ", "L "}) EXPECT_NE(d.find(part), std::string::npos) << part;
    engine::Rect card = *ui.referenceRect(*e->find("Canvas/PausePanel/Card"));
    for (auto* line : {keys, debug}) {
        engine::Rect r = *ui.referenceRect(*line);
        EXPECT_TRUE(r.x >= card.x && r.y >= card.y && r.x + r.w <= card.x + card.w && r.y + r.h <= card.y + card.h) << line->name();
        for (auto* b : e->find("Canvas/PausePanel/Card")->getComponentsInChildren<engine::Button>())
            EXPECT_FALSE(overlaps(r, *ui.referenceRect(b->gameObject()))) << line->name() << " under " << b->gameObject().name();
        EXPECT_TRUE(ui.drawn(*line));
    }
}
