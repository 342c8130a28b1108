/*
 * Feeds control names to ShowADManager, through pressed buttons or straight through ClickEvent(),
 * and compares the host methods called with the expected ones, in order. The decision rests on
 * ShowADManager::_ADList, nine name lists whose index is the kind. That list is static, so it
 * outlasts a single test and SetUp() resets it first. The scenes are only registered in SetUp(); a
 * test that needs real controls loads one itself, and a different list has to be set before that
 * load. The remaining tests parse the list's JSON and check which faults discard it and which only
 * warn.
 */
#include <gtest/gtest.h>

#include "ads/ads.h"
#include "engine/ui/ui.h"
#include "support/framework_reset.h"
#include "support/scene_fixture.h"

using namespace engine;
using ads::ADList;
using ads::ShowADManager;

namespace {

using Calls = std::vector<std::string>;

/// Two scenes that each carry the framework object, as the game's scenes do, and a button.
class BinderTest : public ::testing::Test, public testing_support::SceneFixture {
protected:
    // The statics are reset before anything else, since a binder or list left by an earlier test
    // would change the decisions here. The two scenes are registered but not built, so a test can
    // still replace the list before its first load.
    void SetUp() override {
        testing_support::resetFrameworkStatics();
        script = &testing_support::useScriptHost(e, calls);
        // The position in the outer array is the kind: OppoButton is kind 1, PunchButton 5,
        // ReviveButton 6 and RefreshButton 8. PlainButton is in no list and stands for the
        // default.
        setList(R"({"按钮列表": [[], ["OppoButton"], [], [], [], ["PunchButton"], ["ReviveButton"], [], ["RefreshButton"]]})");
        for (int i = 0; i < 2; ++i)
            e.scenes().add(i, i == 0 ? "A" : "B", [this](Engine& eng) {
                // The framework object is built before the buttons, and still the tests find the
                // buttons bound once the load is over. Collecting therefore has to wait until the
                // scene is complete.
                auto& ad = eng.createObject("Vorn_ADManager");
                ad.addComponent<ads::VornADManager>().setUp();
                ad.requireComponent<ShowADManager>().setUp();
                for (const char* n : {"PlainButton", "OppoButton", "PunchButton", "ReviveButton", "RefreshButton"}) button(n);
            });
    }
    // A parse error ends only this helper. Called from SetUp(), it also keeps the test body from
    // running; called from a test, the body goes on with the list set earlier.
    void setList(const char* json) {
        auto parsed = parseJson(json);
        ASSERT_TRUE(parsed.value) << parsed.error;
        e.resources().addList("btnManager", *parsed.value);
    }
    Button& button(const std::string& name, GameObject* parent = nullptr) {
        auto& go = spawn(name, parent);
        go.addComponent<RectTransform>();
        return go.addComponent<Button>();
    }
    // Looks the control up again on each call, because a scene load replaces the buttons with new
    // objects of the same names. The name must exist in the loaded scene.
    Button& find(const std::string& name) { return e.find(name)->requireComponent<Button>(); }
    // Empties the record first, so the result holds what this one press sent and nothing from
    // loading or earlier presses.
    Calls press(const std::string& name) {
        calls.clear();
        find(name).press();
        return calls;
    }
    ScriptTransport* script = nullptr;
    Calls calls;
};

// The kinds add up in index order, and the default call comes last unless kind 5, 6 or 7 holds the
// name. {0, 5} gives OPPO and VIVO from 0, then ShowADOnPlay from 5 and no default. Kind 7
// silences only the default: {3, 4, 7} still sends both test calls. Repeats are kept, so all nine
// kinds together send ShowOPPO and ShowVIVO twice.
TEST_F(BinderTest, DecisionByKindAloneAndCombined) {
    struct Case {
        std::vector<int> kinds;
        Calls sent;
    };
    const Calls dflt = {"ShowADOnAnyWhere"};
    std::vector<Case> cases = {
        {{}, dflt},
        {{0}, {"ShowOPPO", "ShowVIVO", "ShowADOnAnyWhere"}},
        {{1}, {"ShowOPPO", "ShowADOnAnyWhere"}},
        {{2}, {"ShowVIVO", "ShowADOnAnyWhere"}},
        {{3}, {"ShowTestNative", "ShowADOnAnyWhere"}},
        {{4}, {"ShowTestChaPing", "ShowADOnAnyWhere"}},
        {{5}, {"ShowADOnPlay"}},
        {{6}, {}},
        {{7}, {}},
        {{8}, dflt},
        {{1, 2}, {"ShowOPPO", "ShowVIVO", "ShowADOnAnyWhere"}},
        {{5, 6}, {"ShowADOnPlay"}},
        {{6, 7}, {}},
        {{0, 5}, {"ShowOPPO", "ShowVIVO", "ShowADOnPlay"}},
        {{3, 4, 7}, {"ShowTestNative", "ShowTestChaPing"}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {"ShowOPPO", "ShowVIVO", "ShowOPPO", "ShowVIVO", "ShowTestNative", "ShowTestChaPing", "ShowADOnPlay"}},
    };
    for (auto& c : cases) {
        // A fresh list for each case; otherwise the kinds of "Btn" would pile up from row to row.
        ShowADManager::_ADList = ADList();
        for (int k : c.kinds) ShowADManager::_ADList->按钮列表[k].Add("Btn");
        calls.clear();
        // The decision needs only the engine and a name, so no scene is loaded and no button
        // exists here.
        ShowADManager::ClickEvent(e, "Btn");
        std::string label;
        for (int k : c.kinds) label += std::to_string(k) + " ";
        EXPECT_EQ(calls, c.sent) << "kinds " << label;
    }
}

// Keys held during a tap edit the lists inside ClickEvent() before the decision is made, and the
// edit stays in _ADList afterwards. With "Btn" in kind 1 and T+V held, it joins kind 6 as well:
// kind 1 still sends ShowOPPO, while kind 6 now stops the default. Adding runs before removing, so
// A+O with T+D ends with the name in no list.
TEST_F(BinderTest, ChordsSortTheNameBeforeTheChecksOfTheSameTap) {
    struct Case {
        std::vector<Key> held;
        std::vector<int> before;  // kinds holding the name before the tap
        Calls sent;
        std::vector<int> after;   // kinds holding it after
    };
    std::vector<Case> cases = {
        {{Key::A, Key::O}, {}, {"ShowOPPO", "ShowADOnAnyWhere"}, {1}},
        {{Key::A, Key::N}, {}, {"ShowOPPO", "ShowVIVO", "ShowADOnAnyWhere"}, {0}},
        {{Key::T, Key::P}, {}, {"ShowADOnPlay"}, {5}},
        {{Key::H, Key::D}, {}, {}, {7}},
        {{Key::T, Key::V}, {1}, {"ShowOPPO"}, {1, 6}},
        {{Key::A, Key::O}, {1}, {"ShowOPPO", "ShowADOnAnyWhere"}, {1}},  // already there: not added twice
        {{Key::T, Key::D}, {5, 6}, {"ShowADOnAnyWhere"}, {}},          // taken out of every kind: the default
        {{Key::A, Key::O, Key::T, Key::D}, {}, {"ShowADOnAnyWhere"}, {}},  // added, then removed in one tap
        {{Key::T, Key::C}, {}, {"ShowADOnAnyWhere"}, {8}},
        {{Key::A}, {}, {"ShowADOnAnyWhere"}, {}},  // half a chord does nothing
    };
    for (auto& c : cases) {
        ShowADManager::_ADList = ADList();
        for (int k : c.before) ShowADManager::_ADList->按钮列表[k].Add("Btn");
        for (Key k : c.held) e.input().queueKey(k, true);
        // Queued keys count as held only once a frame begins, so this has to come before the tap.
        e.input().beginFrame();
        calls.clear();
        ShowADManager::ClickEvent(e, "Btn");
        // The keys are let go before the next case. If O stayed down after the first row, the
        // second row's A would complete A+O again and put the name in kind 1 too.
        for (Key k : c.held) e.input().queueKey(k, false);
        e.input().beginFrame();
        EXPECT_EQ(calls, c.sent) << "case " << (&c - cases.data());
        std::vector<int> after;
        // Kinds are gathered in ascending order, so the expected lists must be written that way as
        // well.
        for (int k = 0; k < ads::kADTypeCount; ++k) {
            auto& l = ShowADManager::_ADList->按钮列表[k].按钮列表;
            // Contains() cannot tell one entry from two, so the entries themselves are counted.
            EXPECT_LE(std::count(l.begin(), l.end(), "Btn"), 1);
            if (ShowADManager::_ADList->按钮列表[k].Contains("Btn")) after.push_back(k);
        }
        EXPECT_EQ(after, c.after) << "case " << (&c - cases.data());
    }
}

TEST_F(BinderTest, SceneControlsAreBoundByName) {
    // The sink has to exist before the load, because the lines checked below are written while the
    // scene starts.
    MemoryLogSink logs(e.log());
    e.scenes().loadNow(0);
    EXPECT_EQ(logs.count("新场景已加载，场景名字A"), 1);
    EXPECT_EQ(logs.count("按钮检测器已就绪"), 1);
    EXPECT_EQ(logs.count("广告管理器已就绪"), 1);
    EXPECT_EQ(press("PlainButton"), (Calls{"ShowADOnAnyWhere"}));
    EXPECT_EQ(press("OppoButton"), (Calls{"ShowOPPO", "ShowADOnAnyWhere"}));
    EXPECT_EQ(press("PunchButton"), (Calls{"ShowADOnPlay"}));
    EXPECT_EQ(press("ReviveButton"), (Calls{}));

    // A toggle fires on and off alike.
    auto& go = spawn("MusicToggle");
    auto& t = go.addComponent<Toggle>();
    // The toggle was made after the collection, so the collecting step is called directly. It
    // binds at once, without the one-second wait of a pressed refresh button.
    ShowADManager::_instance->RefreshBtnList_Con();
    calls.clear();
    t.setIsOn(false);
    t.setIsOn(true);
    EXPECT_EQ(calls, (Calls{"ShowADOnAnyWhere", "ShowADOnAnyWhere"}));
}

TEST_F(BinderTest, KeptControlIsBoundOncePerBinderAcrossSceneLoads) {
    e.scenes().loadNow(0);
    auto& kept = button("KeptButton");
    e.dontDestroyOnLoad(kept.gameObject());
    // The reference turns empty when its object is destroyed. That shows the survivor is the first
    // framework object and not a later one of the same name.
    Ref<GameObject> first(e.find("Vorn_ADManager"));
    for (int i = 0; i < 3; ++i) {
        // Scene 0 is loaded already, so the loop goes to 1, 0 and 1 again. With the first load
        // that makes four framework objects built and four chances to bind the kept button twice.
        e.scenes().load(i % 2 ? 0 : 1);
        step();
    }
    // The later scenes' framework objects removed themselves; the first binder kept serving.
    EXPECT_TRUE(first);
    EXPECT_EQ(e.findAll("Vorn_ADManager").size(), 1u);
    EXPECT_EQ(kept.onClick.listenerCount(), 1);
    EXPECT_EQ(press("KeptButton"), (Calls{"ShowADOnAnyWhere"}));
    EXPECT_EQ(press("PlainButton"), (Calls{"ShowADOnAnyWhere"}));

    // The binder's listeners go with it; the control's own wiring stays.
    int own = 0;
    // Persistent listeners are the control's own wiring and are not part of listenerCount(), which
    // is why the count can be 0 below while this one still runs.
    kept.onClick.addPersistent([&] { ++own; });
    e.destroyImmediate(*first);
    EXPECT_EQ(kept.onClick.listenerCount(), 0);
    EXPECT_EQ(press("KeptButton"), (Calls{}));
    EXPECT_EQ(own, 1);
}

// A step lasts 0.02 s. After 45 steps, 0.9 s have passed and the late button is still silent; ten
// more make 1.1 s, past the one-second delay, and it answers.
TEST_F(BinderTest, RefreshBindsOnlyNewControlsOneSecondLater) {
    e.scenes().loadNow(0);
    auto& late = button("LateButton");
    EXPECT_EQ(press("LateButton"), (Calls{}));  // made after collection: nothing yet

    MemoryLogSink logs(e.log());
    // The refresh button asks for the default ad like an unlisted control, and starts the delayed
    // collecting besides.
    EXPECT_EQ(press("RefreshButton"), (Calls{"ShowADOnAnyWhere"}));
    EXPECT_EQ(logs.count("更新列表"), 1);
    step(45);  // 0.9 s
    EXPECT_EQ(press("LateButton"), (Calls{}));
    step(10);
    EXPECT_EQ(press("LateButton"), (Calls{"ShowADOnAnyWhere"}));
    // Controls collected before got nothing new.
    EXPECT_EQ(press("PlainButton"), (Calls{"ShowADOnAnyWhere"}));
    // One listener each, on the new button and on one collected earlier, shows that collecting
    // again skips what is already bound.
    EXPECT_EQ(late.onClick.listenerCount(), 1);
    EXPECT_EQ(find("RefreshButton").onClick.listenerCount(), 1);
}

// A structural fault makes parse() return false with a message that names the file and the
// position. Nothing is salvaged from such a list: the names that were readable are dropped too.
TEST_F(BinderTest, ABrokenListIsOneLineAndEveryControlGetsTheDefault) {
    struct Case {
        const char* json;
        const char* says;
    };
    std::vector<Case> cases = {
        {R"({"按钮列表": [[], [], []]})", "has 3 lists; it needs 9 (position 3 is missing: 测试原生的按钮)"},
        {R"({"按钮列表": [[], [], [], [], [], ["A", 5], [], [], []]})", "position 5, name 1: expected a string, not int"},
        {R"({"按钮列表": [[], [], [], [], [], [], [], {"name": "x", "按钮列表": "A"}, []]})",
         "position 7 (不接广告的按钮): expected a list of control names, not string"},
        {R"({"按钮列表": {}})", "must be an array of nine lists, not object"},
        {R"([1, 2])", "expected an object"},
    };
    for (auto& c : cases) {
        ADList l;
        std::string err;
        EXPECT_FALSE(l.parse(c.json, "btnManager.json", &err));
        EXPECT_NE(err.find("btnManager.json:"), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    // Loaded by the binder: one error line, nine empty lists, the default for every control.
    setList(R"({"按钮列表": [[], ["OppoButton"]]})");
    MemoryLogSink logs(e.log());
    e.scenes().loadNow(0);
    int errors = 0;
    // The comparison adds 1 for each line that mentions the list, so a second message about the
    // same fault would fail the test.
    for (auto& line : logs.lines()) errors += line.find("btnManager") != std::string::npos;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(press("OppoButton"), (Calls{"ShowADOnAnyWhere"}));
    EXPECT_EQ(press("ReviveButton"), (Calls{"ShowADOnAnyWhere"}));
}

// A flag that is not a bool, or lists past the nine, is a warning: the sorting stays.
TEST_F(BinderTest, AWrongFlagOrExtraListsWarnAndKeepTheSorting) {
    struct Case {
        const char* json;
        const char* warns;
    };
    for (Case c : {Case{R"({"关闭Log": 1, "按钮列表": [[], ["OppoButton"], [], [], [], [], [], [], []]})",
                        "\"关闭Log\" must be true or false, not int; using false"},
                   Case{R"({"按钮列表": [[], ["OppoButton"], [], [], [], [], [], [], [], ["Extra"], []]})",
                        "has 11 lists; the first 9 are used, the rest ignored"}}) {
        ADList l;
        std::string err;
        std::vector<std::string> warnings;
        ASSERT_TRUE(l.parse(c.json, "btnManager.json", &err, &warnings)) << err;
        // Must stop the test when it fails, because the next checks index the first warning.
        ASSERT_EQ(warnings.size(), 1u) << c.json;
        // The 1 after the file name is the line in the JSON text, and both samples are a single
        // line.
        EXPECT_NE(warnings[0].find("btnManager.json:1:"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.warns), std::string::npos) << warnings[0];
        EXPECT_TRUE(l.按钮列表[1].Contains("OppoButton"));
        EXPECT_FALSE(l.关闭Log);
    }
    // Loaded by the binder: one warning, and the control keeps its kind.
    setList(R"({"按钮列表": [[], ["OppoButton"], [], [], [], [], [], [], [], []]})");
    // Ten lists, one more than are used.
    MemoryLogSink logs(e.log());
    e.scenes().loadNow(0);
    int lines = 0;
    for (auto& line : logs.lines()) lines += line.find("btnManager") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(press("OppoButton"), (Calls{"ShowOPPO", "ShowADOnAnyWhere"}));
}

TEST_F(BinderTest, TheGamesListFileLoadsWithNineKinds) {
    const char* src = std::getenv("RAGBRAWL_SOURCE_DIR");
    ASSERT_TRUE(src);
    // Reads the game's own resource directory through a separate Resources, because the engine's
    // already holds the list set by SetUp().
    Resources res(std::filesystem::path(src) / "data/resources");
    MemoryLogSink logs(e.log());
    ADList l = ADList::load(res, e.log());
    // The streamed part runs only on failure, so front() is not reached when there are no lines.
    EXPECT_TRUE(logs.lines().empty()) << logs.lines().front();
    ASSERT_EQ(l.按钮列表.size(), 9u);
    for (const char* n : {"PunchButton", "GrabButton", "JumpButton", "Stick"}) EXPECT_TRUE(l.按钮列表[5].Contains(n)) << n;
    EXPECT_FALSE(l.关闭Log);
    EXPECT_TRUE(l.打印按钮名字);
}

}  // namespace
