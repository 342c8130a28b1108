// UI widgets: layout, canvas scaling, hit-testing in draw order, taps and the controls' listeners.
#include "engine/ui/ui.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/scene_fixture.h"

using namespace engine;

namespace {

// Base of the scenes below: it builds rects, images and buttons in the fixture's engine and counts
// each button's clicks. Positions are canvas units with y up from the parent's centre, while
// pointer points are in the 1280×720 reference frame with y down from its top left. A child of a
// canvas at (px, py) is therefore hit at (640 + px, 360 − py): (-400, 0) becomes (240, 360).
class UiFixture : public testing_support::SceneFixture {
public:
    Ui& ui() { return e.service<Ui>(); }

    Canvas& canvas(const std::string& name, int order) {
        auto& go = spawn(name);
        auto& c = go.addComponent<Canvas>();
        c.sortingOrder = order;
        return c;
    }
    /// An object with a rect transform centred at `pos` (canvas units from the parent's centre).
    GameObject& rect(const std::string& name, GameObject& parent, Vec2 pos, Vec2 size) {
        auto& go = spawn(name, &parent);
        auto& rt = go.addComponent<RectTransform>();
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        return go;
    }
    Image& image(const std::string& name, GameObject& parent, Vec2 pos, Vec2 size) {
        return rect(name, parent, pos, size).addComponent<Image>();
    }
    Button& button(const std::string& name, GameObject& parent, Vec2 pos, Vec2 size) {
        auto& go = rect(name, parent, pos, size);
        // The Image is what the pointer can hit, and a Button alone has no graphic, so the two go
        // on the same object.
        go.addComponent<Image>();
        auto& b = go.addComponent<Button>();
        // The name is captured by value, since the caller's string may be gone when the click
        // comes. The fixture is captured by pointer and has to outlive every press.
        b.onClick.addListener([this, name] { clicks[name]++; });
        return b;
    }
    /// Press and release through the input queue, as the mouse does.
    void click(Vec2 refPoint) {
        // The press gets a frame of its own before the release is queued, so the two are handled
        // apart. Screen pixels have to go through screenToReference first, as in ScaleTable.
        e.input().queuePointer(refPoint, true);
        e.frame(1.0 / 60);
        e.input().queuePointer(refPoint, false);
        e.frame(1.0 / 60);
    }
    // An entry appears with a button's first click, or when a test reads a name through
    // operator[], which inserts a zero. ModalScene::clickOn clears the map and takes an empty one
    // to mean that no button fired.
    std::map<std::string, int> clicks;
};

/// Two canvases whose controls overlap; the front one is created first.
class HitScene : public UiFixture {
public:
    // Under covers x 540 to 740 and y 320 to 400 of the reference frame, Top just x 590 to 690 and
    // y 335 to 385, so (640, 360) lies on both and (560, 360) on Under alone. Ghost lies exactly
    // over Behind and Hidden exactly over Lower, so a wrong skip rule shows up as the wrong name.
    HitScene() {
        auto& front = canvas("Front", 5).gameObject();
        auto& back = canvas("Back", 0).gameObject();
        // Created before the buttons of its canvas, so it draws first and they lie over it.
        auto& panel = image("BackPanel", back, {}, {});
        panel.gameObject().getComponent<RectTransform>()->stretch();
        button("Under", back, {0, 0}, {200, 80});
        button("Behind", back, {-400, 0}, {100, 100});
        button("Lower", back, {0, 250}, {100, 60});

        auto& top = button("Top", front, {0, 0}, {100, 50});
        // The caption fills the button and has no handler of its own. It is the topmost graphic at
        // Top's centre, which is why the hit graphic and the receiver differ there.
        auto& caption = spawn("Caption", &top.gameObject());
        caption.addComponent<RectTransform>().stretch();
        caption.addComponent<Text>().text = "OK";
        button("Locked", front, {400, 0}, {100, 100}).setInteractable(false);
        image("Ghost", front, {-400, 0}, {100, 100}).raycastTarget = false;
        auto& group = rect("Group", front, {}, {1280, 720});
        button("Hidden", group, {0, 250}, {100, 60});
        // Hidden itself stays active and just its parent is switched off, so hit-testing has to
        // respect the state of the whole hierarchy.
        group.setActive(false);
    }
};

// One pointer position and what it should meet. The graphic is the topmost one at the point, the
// receiver is the object that handles the event, found by going up from the graphic. A receiver
// need not be clicked: Locked receives but runs no listener.
struct HitCase {
    const char* what;
    Vec2 point;  // reference frame, origin top left
    const char* graphic;
    const char* receiver;  // "" when no handler takes it
    const char* clicked;   // button whose listener runs, "" for none
};

class HitTable : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTable, TopmostRaycastTargetGetsThePointer) {
    const HitCase& c = GetParam();
    HitScene s;
    // hitTest works in screen pixels and the table in reference units, hence the conversion; click
    // below takes the reference point as it is.
    auto hit = s.ui().hitTest(s.ui().referenceToScreen(c.point));
    ASSERT_NE(hit.graphic, nullptr);
    EXPECT_EQ(hit.graphic->name(), c.graphic);
    EXPECT_EQ(hit.receiver ? hit.receiver->name() : std::string(), c.receiver);

    s.click(c.point);
    // The sum over all buttons catches a listener that ran on some other control beside or instead
    // of the expected one.
    int total = 0;
    for (auto& [name, n] : s.clicks) total += n;
    if (*c.clicked) {
        EXPECT_EQ(s.clicks[c.clicked], 1);
        EXPECT_EQ(total, 1);
    } else {
        EXPECT_EQ(total, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    DrawOrder, HitTable,
    ::testing::Values(
        HitCase{"higher sorting order wins over creation order; a label bubbles to its button", {640, 360}, "Caption", "Top", "Top"},
        HitCase{"outside the top button the one below gets it", {560, 360}, "Under", "Under", "Under"},
        HitCase{"raycast target off lets the pointer through", {240, 360}, "Behind", "Behind", "Behind"},
        HitCase{"non-interactable control swallows the press and does nothing", {1040, 360}, "Locked", "Locked", ""},
        HitCase{"controls under an inactive parent are skipped", {640, 110}, "Lower", "Lower", "Lower"},
        HitCase{"a plain panel takes the hit but has no handler", {50, 50}, "BackPanel", "", ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The order changes after the scene is built, so the hit test must use the current value. With
// Back at 10 over Front at 5, Under covers Top at the centre and becomes the receiver.
TEST(UiHit, RaisingACanvasOrderPutsItOnTop) {
    HitScene s;
    s.e.find("Back")->getComponent<Canvas>()->sortingOrder = 10;
    auto hit = s.ui().hitTest(s.ui().referenceToScreen({640, 360}));
    ASSERT_NE(hit.receiver, nullptr);
    EXPECT_EQ(hit.receiver->name(), "Under");
}

TEST(UiHit, DisabledHandlerLetsTheEventBubbleUp) {
    UiFixture f;
    auto& c = f.canvas("C", 0).gameObject();
    auto& outer = f.button("Outer", c, {}, {300, 300});
    // Inner lies over Outer's middle and its Image stays enabled, so it still takes the hit. With
    // its Button off, the event moves on to Outer, the next handler up.
    auto& inner = f.button("Inner", outer.gameObject(), {}, {100, 100});
    inner.setEnabled(false);  // a label whose button was switched off ignores taps
    f.click({640, 360});
    EXPECT_EQ(f.clicks["Inner"], 0);
    EXPECT_EQ(f.clicks["Outer"], 1);
}

// A is centred at x 440 and B at x 840 in the reference frame. A click needs press and release on
// the same control, so neither button may count one here.
TEST(UiHit, ReleaseOutsideThePressedControlIsNoClick) {
    UiFixture f;
    auto& c = f.canvas("C", 0).gameObject();
    f.button("A", c, {-200, 0}, {100, 100});
    f.button("B", c, {200, 0}, {100, 100});
    f.e.input().queuePointer({440, 360}, true);
    f.e.frame(1.0 / 60);
    f.e.input().queuePointer({840, 360}, false);
    f.e.frame(1.0 / 60);
    EXPECT_EQ(f.clicks["A"], 0);
    EXPECT_EQ(f.clicks["B"], 0);
}

TEST(UiHit, TouchIsATap) {
    UiFixture f;
    auto& c = f.canvas("C", 0).gameObject();
    f.button("A", c, {}, {100, 100});
    // No release is queued by hand: queueTouch stands for the whole tap. The count is read after
    // two frames, so the test does not fix which of them fires the click.
    f.e.input().queueTouch({640, 360});
    f.e.frame(1.0 / 60);
    f.e.frame(1.0 / 60);
    EXPECT_EQ(f.clicks["A"], 1);
}

// ---- taps (the automation command) ----

struct TapCase {
    const char* target;
    // True when the tap reached the target or its handler, even if that did nothing: Locked is ok
    // yet not delivered.
    bool ok;
    // The control the tap ended on, which can be the target's parent (Top for Caption) or one
    // lying over it (Top for Under).
    const char* hit;
    bool delivered;
    const char* errorHas;
};

class TapTable : public ::testing::TestWithParam<TapCase> {};

TEST_P(TapTable, TapGoesThroughHitTesting) {
    const TapCase& c = GetParam();
    HitScene s;
    TapResult r = s.ui().tap(c.target);
    EXPECT_EQ(r.ok, c.ok) << r.error;
    EXPECT_EQ(r.hit, c.hit);
    EXPECT_EQ(r.delivered, c.delivered);
    EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
    // A refused tap must not press what lay in the way: for Under the hit is Top, and Top's count
    // has to stay 0. Locked is ok but not delivered, so it expects 0 as well.
    int expectClicks = c.ok && c.delivered ? 1 : 0;
    EXPECT_EQ(s.clicks[c.hit], expectClicks);
}

// Under is refused although its sides stick out from behind Top, so tap does not search for a free
// spot. Behind succeeds because Ghost, lying over it, is no raycast target.
INSTANTIATE_TEST_SUITE_P(
    Taps, TapTable,
    ::testing::Values(TapCase{"Top", true, "Top", true, ""},
                      TapCase{"Caption", true, "Top", true, ""},  // a button's label taps the button
                      TapCase{"Under", false, "Top", false, "hits Top"},
                      TapCase{"Locked", true, "Locked", false, ""},
                      TapCase{"Hidden", false, "", false, "not active"},
                      TapCase{"Behind", true, "Behind", true, ""},
                      TapCase{"Nobody", false, "", false, "no object Nobody"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A RectTransform alone does not make an object tappable. The failure comes back in the result,
// not as an exception.
TEST(UiTap, ObjectOffEveryCanvasFails) {
    UiFixture f;
    auto& loose = f.spawn("Loose");
    loose.addComponent<RectTransform>();
    auto r = f.ui().tap(loose);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("not on a canvas"), std::string::npos);
}

// ---- layout and canvas scaling ----

struct ScaleCase {
    int w, h;
    ScreenMatchMode mode;
    // Weight for MatchWidthOrHeight: 0 takes the width ratio (1440 / 1280 = 1.125), 1 the height
    // ratio (1080 / 720 = 1.5).
    float match;
    // Screen pixels per canvas unit. Under Expand it is the smaller of width / 1280 and height /
    // 720: for 2520×1080 that is min(1.96875, 1.5) = 1.5.
    float factor;
};

class ScaleTable : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleTable, CanvasScalesToTheReferenceResolution) {
    const ScaleCase& c = GetParam();
    UiFixture f;
    f.ui().setScreenSize(c.w, c.h);
    auto& cv = f.canvas("C", 0);
    cv.screenMatchMode = c.mode;
    cv.matchWidthOrHeight = c.match;
    EXPECT_NEAR(cv.scaleFactor(), c.factor, 1e-4);
    // The canvas lays out in the landscape band of the screen.
    const Rect area = f.ui().layoutArea();

    // A 225×75 button tied to the bottom edge, its own bottom edge 63 units above it.
    auto& go = f.rect("Btn", cv.gameObject(), {0, 63}, {225, 75});
    auto& rt = *go.getComponent<RectTransform>();
    // Anchors and pivot move to the bottom centre before the rectangle is read. The 63 given above
    // then counts from the parent's bottom edge to the button's, instead of from centre to centre.
    rt.anchorMin = rt.anchorMax = {0.5f, 0};
    rt.pivot = {0.5f, 0};
    Rect r = rt.screenRect();
    EXPECT_NEAR(r.w, 225 * c.factor, 1e-2);
    EXPECT_NEAR(r.h, 75 * c.factor, 1e-2);
    EXPECT_NEAR(r.x + r.w / 2, c.w / 2.0f, 1e-2);
    // For 1000×1000 the band is 1000×750, from y 125 to 875, and the factor is 0.78125, so the
    // bottom edge lies at 875 − 63 × 0.78125 = 825.78. Measuring from the screen's own bottom
    // would give 950.78.
    EXPECT_NEAR(r.y + r.h, area.y + area.h - 63 * c.factor, 1e-2);

    // The pointer, given in the reference frame, still lands on it.
    go.addComponent<Image>();
    auto& b = go.addComponent<Button>();
    int n = 0;
    b.onClick.addListener([&] { ++n; });
    // The tap and the click below count once each, so n ends at 2.
    EXPECT_TRUE(f.ui().tap(go).ok);
    f.click(f.ui().screenToReference(r.center()));
    EXPECT_EQ(n, 2);
}

// The MatchWidthOrHeight row at 1920×720 shows that the band, not the screen, feeds the factor.
// The width counted is 720 × 21 / 9 = 1680, its ratio is 1680 / 1280 = 1.3125 and the height ratio
// is 1, so a match of 0.5 gives the square root of 1.3125. The full 1920 would give the root of
// 1.5.
INSTANTIATE_TEST_SUITE_P(Sizes, ScaleTable,
                         ::testing::Values(ScaleCase{1280, 720, ScreenMatchMode::Expand, 0.5f, 1.0f},
                                           ScaleCase{2560, 1440, ScreenMatchMode::Expand, 0.5f, 2.0f},
                                           ScaleCase{640, 360, ScreenMatchMode::Expand, 0.5f, 0.5f},
                                           // 21:9 and wider: the height is the reference's, the width more
                                           ScaleCase{2520, 1080, ScreenMatchMode::Expand, 0.5f, 1.5f},
                                           ScaleCase{1920, 720, ScreenMatchMode::Expand, 0.5f, 1.0f},
                                           ScaleCase{1920, 720, ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(1.3125f)},
                                           // 4:3: the width is the reference's, the height more
                                           ScaleCase{1440, 1080, ScreenMatchMode::Expand, 0.5f, 1.125f},
                                           ScaleCase{1440, 1080, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 1.125f},
                                           ScaleCase{1440, 1080, ScreenMatchMode::MatchWidthOrHeight, 1.0f, 1.5f},
                                           // square: the 4:3 band across its middle
                                           ScaleCase{1000, 1000, ScreenMatchMode::Expand, 0.5f, 1000.0f / 1280.0f}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(UiLayout, AnchorsPivotAndScaleNest) {
    UiFixture f;
    auto& cv = f.canvas("C", 0).gameObject();
    // A full-screen panel with 100 units of inset on the left and 20 on the top.
    auto& panel = f.rect("Panel", cv, {}, {});
    // The insets leave x 100 to 1280 and y 20 to 720, hence 1180×700 at (100, 20).
    panel.getComponent<RectTransform>()->stretch(100, 0, 0, 20);
    EXPECT_EQ(panel.getComponent<RectTransform>()->screenRect(), (Rect{100, 20, 1180, 700}));
    // Top-right corner child, pivot at its top right, 10 units in.
    auto& corner = f.rect("Corner", panel, {-10, -10}, {50, 40});
    auto& rt = *corner.getComponent<RectTransform>();
    // anchoredPosition has y up and screenRect y down. From the panel's corner at (1280, 20),
    // (-10, -10) goes left to 1270 and down to 30, and with the pivot there the box hangs from
    // that point, its left edge at 1220.
    rt.setAnchor({1, 1});
    rt.pivot = {1, 1};
    EXPECT_EQ(rt.screenRect(), (Rect{1280 - 10 - 50, 20 + 10, 50, 40}));
    // Scaling the panel by 0.5 about its centre moves and shrinks the child with it.
    panel.transform().setLocalScale({0.5f, 0.5f, 1});
    // The panel's centre (690, 370) stays put while its half extents shrink from 590×350 to
    // 295×175, so it now starts at (395, 195).
    Rect p = panel.getComponent<RectTransform>()->screenRect();
    EXPECT_EQ(p, (Rect{100 + 295, 20 + 175, 590, 350}));
    // The inset of 10 halves too: the right edge is 985 − 5 = 980, and 980 − 25 gives a left edge
    // of 955. size() stays 50×40 because it is in the object's own units, before scaling.
    EXPECT_EQ(rt.screenRect(), (Rect{p.x + p.w - 5 - 25, p.y + 5, 25, 20}));
    EXPECT_EQ(rt.size(), (Vec2{50, 40}));
}

// Lo (-1) comes before Hi (3) although Hi is created first. L2 follows its parent L1, and the
// disabled L3 is left out. overrideSorting takes N1 out of its place under Lo and puts it after H1
// by its own order of 9.
TEST(UiLayout, DrawListFollowsCanvasOrderThenHierarchy) {
    UiFixture f;
    auto& hi = f.canvas("Hi", 3).gameObject();
    auto& lo = f.canvas("Lo", -1).gameObject();
    f.image("H1", hi, {}, {10, 10});
    auto& l1 = f.image("L1", lo, {}, {10, 10});
    f.image("L2", l1.gameObject(), {}, {10, 10});
    f.image("L3", lo, {}, {10, 10}).setEnabled(false);
    auto& nested = f.rect("Nested", lo, {}, {10, 10});
    auto& nc = nested.addComponent<Canvas>();
    nc.overrideSorting = true;
    nc.sortingOrder = 9;
    f.image("N1", nested, {}, {10, 10});
    std::vector<std::string> names;
    for (auto& d : f.ui().drawList()) names.push_back(d.graphic->gameObject().name());
    EXPECT_EQ(names, (std::vector<std::string>{"L1", "L2", "H1", "N1"}));
}

// ---- controls ----

TEST(UiButton, MisspeltListenerNameFailsTheSceneBuildWithTheName) {
    UiFixture f;
    f.e.scenes().add(1, "Menu", [](Engine& eng) {
        auto& canvas = eng.createObject("Canvas");
        // The listener is bound by operation name, so a wrong name cannot show before the scene is
        // built. This string matches no operation of Probe.
        auto& probe = canvas.addComponent<testing_support::Probe>();
        eng.createObject("StartButton", &canvas).addComponent<Button>().onClick.addPersistent(probe, "cliclStrat");
    });
    // Attached before loadNow so that the failure is captured. loadNow itself returns normally,
    // and the error goes to the log instead of to the caller.
    MemoryLogSink logs(f.e.log());
    f.e.scenes().loadNow(1);
    ASSERT_EQ(logs.lines().size(), 1u);
    for (const char* part : {"scene 1 (Menu) failed to build", "Canvas", "Probe", "\"cliclStrat\""})
        EXPECT_NE(logs.lines()[0].find(part), std::string::npos) << part << " in " << logs.lines()[0];
    // Objects created before the failure must not remain. The second argument makes find cover
    // inactive objects too, as ModalScene::at needs for closed panels.
    EXPECT_EQ(f.e.find("Canvas/StartButton", true), nullptr);
}

TEST(UiButton, SceneBoundListenersSurviveRemoveAll) {
    UiFixture f;
    auto& cv = f.canvas("C", 0).gameObject();
    auto& b = f.button("B", cv, {}, {100, 100});
    auto& probe = f.probe("Target", "t");
    std::vector<std::string> order;
    b.onClick.addPersistent(probe, &testing_support::Probe::Hit);
    // The failed call throws at once and adds nothing: persistentCount below is 2, for Probe::Hit
    // and the lambda.
    EXPECT_THROW(b.onClick.addPersistent(probe, "NoSuchOperation"), WiringError);
    b.onClick.addPersistent([&] { order.push_back("scene"); });
    b.onClick.addListener([&] { order.push_back("code1"); });
    b.onClick.addListener([&] { order.push_back("code2"); });
    b.press();
    EXPECT_EQ(order, (std::vector<std::string>{"scene", "code1", "code2"}));
    EXPECT_EQ(probe.hits, 1);

    // Drops code1 and code2, which came through addListener. The persistent ones go on, so the
    // probe's hits rise to 2.
    b.onClick.removeAllListeners();
    order.clear();
    b.press();
    EXPECT_EQ(order, (std::vector<std::string>{"scene"}));
    EXPECT_EQ(probe.hits, 2);
    EXPECT_EQ(b.onClick.persistentCount(), 2);

    // One entry is in order since the clear, and this press adds a second, so the listener that
    // follows the dead one still runs.
    f.e.destroyImmediate(probe.gameObject());
    b.press();  // the bound component is gone: skipped, no crash
    EXPECT_EQ(order.size(), 2u);
}

TEST(UiButton, ThrowingListenerIsLoggedAndTheRestRun) {
    UiFixture f;
    MemoryLogSink logs(f.e.log());
    auto& b = f.button("B", f.canvas("C", 0).gameObject(), {}, {100, 100});
    int after = 0;
    // The throwing listener is added first, so the counter reaches 1 only if the exception is
    // caught per listener and not around the whole round.
    b.onClick.addListener([] { throw std::runtime_error("boom"); });
    b.onClick.addListener([&] { ++after; });
    b.press();
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(logs.contains("boom"));
}

TEST(UiButton, LooksFollowState) {
    UiFixture f;
    auto& b = f.button("B", f.canvas("C", 0).gameObject(), {}, {100, 100});
    // The fixture never assigns targetGraphic, so this dereference counts on the Button having
    // taken the Image of its own object.
    Graphic& g = *b.targetGraphic;
    EXPECT_EQ(g.stateTint, b.normalColor);
    f.e.input().queuePointer({640, 360}, true);
    f.e.frame(1.0 / 60);
    EXPECT_EQ(b.state(), Selectable::State::Pressed);
    EXPECT_EQ(g.stateTint, b.pressedColor);
    f.e.input().queuePointer({640, 360}, false);
    f.e.frame(1.0 / 60);
    EXPECT_EQ(g.stateTint, b.normalColor);
    b.setInteractable(false);
    EXPECT_EQ(b.state(), Selectable::State::Disabled);
    EXPECT_EQ(g.stateTint, b.disabledColor);
    // The state tint has to reach the colour actually drawn, alpha included.
    EXPECT_FLOAT_EQ(g.drawColor().a, b.disabledColor.a);
}

TEST(UiToggle, ValueChangedFiresOnBothWaysAlsoFromCode) {
    UiFixture f;
    auto& go = f.rect("T", f.canvas("C", 0).gameObject(), {}, {50, 50});
    go.addComponent<Image>();
    auto& mark = f.image("Mark", go, {}, {40, 40});
    auto& t = go.addComponent<Toggle>();
    t.graphic = &mark;
    std::vector<bool> heard;
    t.onValueChanged.addListener([&](bool v) { heard.push_back(v); });
    EXPECT_TRUE(t.isOn());
    t.setIsOn(false);
    EXPECT_FALSE(mark.enabled());
    t.setIsOn(false);  // no change, no event
    // Changes the state and the mark but tells no listener.
    t.setIsOnWithoutNotify(true);
    EXPECT_TRUE(mark.enabled());
    EXPECT_TRUE(f.ui().tap(go).ok);  // click: on → off
    EXPECT_TRUE(f.ui().tap(go).ok);  // off → on
    // The first false is from setIsOn, then false and true come from the two taps. The repeated
    // setIsOn(false) and the silent set left no entry.
    EXPECT_EQ(heard, (std::vector<bool>{false, false, true}));

    const FieldInfo* field = t.type().field("isOn");
    ASSERT_NE(field, nullptr);
    // Setting the field through its type info notifies listeners just as setIsOn does, so a change
    // made that way is not silent.
    EXPECT_EQ(field->set(&t, Value(false), f.e), "");
    EXPECT_EQ(heard.back(), false);
    EXPECT_EQ(field->get(&t).asBool(), false);
}

struct SliderCase {
    float min, max;
    bool whole;
    float set;
    float expect;
    // 0 when the clamped or rounded result equals the starting value: -3 becomes the minimum 0,
    // and 2.4 rounds to the minimum 2.
    int events;
};

class SliderTable : public ::testing::TestWithParam<SliderCase> {};

TEST_P(SliderTable, ValueIsClampedAndRounded) {
    const SliderCase& c = GetParam();
    UiFixture f;
    auto& go = f.rect("S", f.canvas("C", 0).gameObject(), {}, {200, 20});
    auto& s = go.addComponent<Slider>();
    // The maximum goes in first, so in the 2 to 4 row the minimum of 2 arrives when the maximum is
    // already 4. The value then starts silently at the minimum, and the listener is added last, so
    // none of this setup is counted.
    s.setMaxValue(c.max);
    s.setMinValue(c.min);
    s.setWholeNumbers(c.whole);
    s.setValueWithoutNotify(c.min);
    int events = 0;
    s.onValueChanged.addListener([&](float) { ++events; });
    s.setValue(c.set);
    EXPECT_FLOAT_EQ(s.value(), c.expect);
    EXPECT_EQ(events, c.events);
}

INSTANTIATE_TEST_SUITE_P(Values, SliderTable,
                         ::testing::Values(SliderCase{0, 10, false, 7.8f, 7.8f, 1}, SliderCase{0, 10, true, 7.8f, 8, 1},
                                           SliderCase{0, 10, false, 12, 10, 1}, SliderCase{0, 10, false, -3, 0, 0},
                                           SliderCase{2, 4, true, 2.4f, 2, 0}, SliderCase{-1, 1, false, 0.25f, 0.25f, 1}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(UiSlider, DragSetsTheValueAndPlacesFillAndHandle) {
    UiFixture f;
    auto& go = f.rect("S", f.canvas("C", 0).gameObject(), {0, 0}, {400, 20});
    go.addComponent<Image>();
    // Fill and handle have no graphic, so the pointer lands on the slider's own Image.
    auto& fill = f.rect("Fill", go, {}, {0, 0});
    auto& handle = f.rect("Handle", go, {}, {20, 20});
    auto& s = go.addComponent<Slider>();
    s.fillRect = fill.getComponent<RectTransform>();
    s.handleRect = handle.getComponent<RectTransform>();
    s.setMaxValue(10);
    std::vector<float> heard;
    s.onValueChanged.addListener([&](float v) { heard.push_back(v); });
    // The track spans x 440…840 on screen: press at a quarter, drag to three quarters.
    f.e.input().queuePointer({540, 360}, true);
    f.e.frame(1.0 / 60);
    // (540 − 440) / 400 = 0.25 of the track, and 0.25 × 10 = 2.5.
    EXPECT_FLOAT_EQ(s.value(), 2.5f);
    f.e.input().queuePointerMove({740, 360});
    f.e.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(s.value(), 7.5f);
    f.e.input().queuePointer({740, 360}, false);
    f.e.frame(1.0 / 60);
    // One event for the press and one for the move; the release at the same point adds none.
    EXPECT_EQ(heard, (std::vector<float>{2.5f, 7.5f}));
    EXPECT_FLOAT_EQ(fill.getComponent<RectTransform>()->anchorMax.x, 0.75f);
    EXPECT_FLOAT_EQ(handle.getComponent<RectTransform>()->anchorMin.x, 0.75f);

    s.setMaxValue(5);  // a smaller maximum pulls the value in and tells the listeners
    EXPECT_FLOAT_EQ(s.value(), 5);
    EXPECT_EQ(heard.back(), 5);

    s.setInteractable(false);
    // x 440 is the track's left end and would set 0 if the slider still took input.
    f.click({440, 360});
    EXPECT_FLOAT_EQ(s.value(), 5);
}

TEST(UiScrollbar, HandleSpansSizeAtValue) {
    UiFixture f;
    auto& go = f.rect("Bar", f.canvas("C", 0).gameObject(), {}, {400, 20});
    go.addComponent<Image>();
    auto& handle = f.rect("Handle", go, {}, {0, 0});
    auto& sb = go.addComponent<Scrollbar>();
    sb.handleRect = handle.getComponent<RectTransform>();
    auto& rt = *handle.getComponent<RectTransform>();
    sb.setSize(0.25f);
    sb.setValue(1);
    // The handle takes up size of the track and slides over the rest: it starts at value × (1 −
    // size) = 1 × 0.75 and ends at 0.75 + 0.25 = 1.
    EXPECT_FLOAT_EQ(rt.anchorMin.x, 0.75f);
    EXPECT_FLOAT_EQ(rt.anchorMax.x, 1.0f);
    sb.setNumberOfSteps(3);
    // Three steps allow 0, 0.5 and 1. The nearest to 0.3 is 0.5, and the handle then starts at 0.5
    // × 0.75 = 0.375.
    sb.setValue(0.3f);
    EXPECT_FLOAT_EQ(sb.value(), 0.5f);
    EXPECT_FLOAT_EQ(rt.anchorMin.x, 0.375f);
    EXPECT_EQ(sb.type().field("size")->get(&sb).asNumber(), 0.25);

    // Drag the handle by its middle to the left end.
    sb.setNumberOfSteps(0);
    // The handle spans 0.375 to 0.625 of the track from 440 to 840, so x 590 to 690, and is
    // grabbed at 640. The move to 400 runs past the track's left end, and the value stops at 0
    // instead of going negative.
    Rect h = rt.screenRect();
    f.e.input().queuePointer(f.ui().screenToReference(h.center()), true);
    f.e.frame(1.0 / 60);
    f.e.input().queuePointerMove({400, 360});
    f.e.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(sb.value(), 0);
}

TEST(UiStick, DragSteersAndReleaseCentres) {
    UiFixture f;
    auto& stick = f.rect("Stick", f.canvas("C", 0).gameObject(), {-440, -160}, {200, 200});
    stick.addComponent<Image>();
    // The knob lies over the stick's middle and has an Image but no handler, so the press at the
    // centre hits the knob and reaches the stick as its parent.
    auto& knob = f.rect("Knob", stick, {}, {80, 80});
    knob.addComponent<Image>();
    auto& vs = stick.addComponent<VirtualStick>();
    vs.knob = knob.getComponent<RectTransform>();
    // The stick's centre is at (200, 520) in the reference frame; its radius is 100 units.
    f.e.input().queuePointer({200, 520}, true);
    f.e.frame(1.0 / 60);
    EXPECT_EQ(f.e.input().steering(SteerSource::Touch), (Vec2{0, 0}));
    f.e.input().queuePointerMove({250, 470});
    f.e.frame(1.0 / 60);
    // 50 right and 50 up, out of a radius of 100. Pointer y grows downwards and steering y
    // upwards, so 520 − 470 gives +0.5.
    EXPECT_NEAR(f.e.input().steering().x, 0.5f, 1e-4);
    EXPECT_NEAR(f.e.input().steering().y, 0.5f, 1e-4);
    EXPECT_NEAR(knob.getComponent<RectTransform>()->anchoredPosition.x, 50, 1e-3);
    f.e.input().queuePointerMove({600, 520});  // far out: clamped to full right
    f.e.frame(1.0 / 60);
    // The pointer is 400 units from the centre, far off the stick's rectangle, yet the drag stays
    // with the stick until release.
    EXPECT_NEAR(vs.value().x, 1, 1e-4);
    EXPECT_NEAR(vs.value().y, 0, 1e-4);
    f.e.input().queuePointer({600, 520}, false);
    f.e.frame(1.0 / 60);
    EXPECT_EQ(f.e.input().steering(SteerSource::Touch), (Vec2{0, 0}));
    EXPECT_EQ(knob.getComponent<RectTransform>()->anchoredPosition, (Vec2{0, 0}));
}

// ---- the modal stack: one panel at a time ----

/// A level's screens in small: the HUD and a card on the game's canvas, its pause panel with
/// settings inside, a dialog and a timed tip on a higher canvas, the host's screens over all.
class ModalScene : public UiFixture {
public:
    // No two buttons overlap, so a click at one button's centre goes to that button or to a
    // full-screen panel over it, never to another button.
    ModalScene() {
        auto& game = canvas("Game", 0).gameObject();
        button("Punch", game, {500, -250}, {120, 120});
        auto& tutor = image("Tutor", game, {0, -290}, {500, 120}).gameObject();
        tutor.addComponent<Modal>().setKind(Modal::Kind::Card);
        button("TutorOk", tutor, {0, 0}, {160, 50});
        auto& pause = panel("Pause", game, Modal::Kind::Panel);
        button("Resume", pause, {0, 0}, {300, 80});
        auto& settings = panel("Settings", pause, Modal::Kind::Panel);
        button("Close", settings, {0, -150}, {200, 70});
        auto& dialogs = canvas("Dialogs", 30000).gameObject();
        image("Badge", dialogs, {-500, 300}, {100, 60});  // plain UI of a higher canvas
        auto& dialog = panel("Dialog", dialogs, Modal::Kind::Panel);
        button("Confirm", dialog, {-150, 100}, {200, 80});
        auto& tip = panel("Tip", dialogs, Modal::Kind::Tip);
        button("TipOk", tip, {150, 100}, {200, 80});
        auto& host = canvas("Host", 32000);
        host.overModals = true;
        image("AdCard", host.gameObject(), {0, 340}, {400, 30}).raycastTarget = false;
        auto& video = panel("Video", host.gameObject(), Modal::Kind::Panel);
        button("VideoClose", video, {560, 300}, {100, 60});
        e.frame(1.0 / 60);
    }
    /// A full-screen dimmed panel of that kind, hidden until opened.
    GameObject& panel(const std::string& name, GameObject& parent, Modal::Kind kind) {
        auto& go = rect(name, parent, {}, {});
        go.getComponent<RectTransform>()->stretch();
        go.addComponent<Image>().color = {0, 0, 0, 0.6f};
        go.addComponent<Modal>().setKind(kind);
        // Buttons added to the panel later join an inactive parent and show up once the panel is
        // opened.
        go.setActive(false);
        return go;
    }
    // The result of find is dereferenced unchecked, so the name has to exist in the scene.
    GameObject& at(const std::string& name) { return *e.find(name, true); }
    std::vector<std::string> stack() {
        std::vector<std::string> out;
        for (auto* go : ui().modalStack()) out.push_back(go->name());
        return out;
    }
    /// A mouse click at the centre of the object's rectangle; the button it clicked, or "".
    std::string clickOn(const std::string& name) {
        // Earlier clicks must not count. The rectangle is there even for a control that is not
        // drawn, so a test can click where a waiting button would be. Had several buttons fired,
        // the alphabetically first would be returned.
        clicks.clear();
        click(ui().referenceRect(at(name))->center());
        return clicks.empty() ? "" : clicks.begin()->first;
    }
    // Position in the draw list, where later means on top. An object that is not drawn gives -1,
    // which lies below every real index.
    int drawIndex(const std::string& name) {
        auto list = ui().drawList();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (&list[i].graphic->gameObject() == &at(name)) return static_cast<int>(i);
        return -1;
    }
};

struct ModalCase {
    const char* what;
    std::vector<const char*> open;   // shown in this order
    // Cards do not appear here: with Tutor alone up the stack is empty.
    std::vector<std::string> stack;  // the panels up, top first
    const char* tap;                 // clicked at its centre
    const char* clicked;             // the button that took it ("" none)
    std::vector<const char*> unseen;  // shown, yet not drawn
};

TEST(UiModals, OnePanelAtATimeTheNewestOnTopAndAloneTakingThePointer) {
    const std::vector<ModalCase> cases = {
        {"nothing up: the HUD and the card take taps", {"Tutor"}, {}, "TutorOk", "TutorOk", {}},
        {"a panel up: the HUD under it takes nothing and the card waits", {"Tutor", "Pause"}, {"Pause"}, "Punch", "",
         {"Tutor", "TutorOk"}},
        {"the card's button under a panel takes nothing", {"Tutor", "Pause"}, {"Pause"}, "TutorOk", "", {"Tutor"}},
        {"the newest panel on top, the one under it waits unseen", {"Pause", "Dialog"}, {"Dialog", "Pause"}, "Resume", "",
         {"Pause", "Resume"}},
        {"the top one takes its taps", {"Pause", "Dialog"}, {"Dialog", "Pause"}, "Confirm", "Confirm", {}},
        {"a panel inside a waiting one is drawn alone", {"Pause", "Settings"}, {"Settings", "Pause"}, "Close", "Close",
         {"Pause", "Resume"}},
        {"a tip goes on top of the panel up at once", {"Pause", "Tip"}, {"Tip", "Pause"}, "TipOk", "TipOk", {"Pause"}},
        {"the panel under a tip takes no tap", {"Pause", "Tip"}, {"Tip", "Pause"}, "Resume", "", {"Pause", "Resume"}},
        {"a tip with nothing up comes on top", {"Tip"}, {"Tip"}, "TipOk", "TipOk", {}},
        {"a later panel goes on top of a tip", {"Pause", "Tip", "Dialog"}, {"Dialog", "Tip", "Pause"}, "Confirm", "Confirm",
         {"Tip", "Pause"}},
        {"the host's video over the game's panels", {"Pause", "Video"}, {"Video", "Pause"}, "VideoClose", "VideoClose",
         {"Pause"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModalScene s;
        for (const char* name : c.open) {
            s.at(name).setActive(true);
            // A frame after each opening lets the panels come up one after the other, in the
            // listed order.
            s.e.frame(1.0 / 60);
        }
        EXPECT_EQ(s.stack(), c.stack);
        // Each takesInput adds 0 or 1. The bound is at most one, since the first case has just the
        // card up and no panel.
        int taking = 0;
        for (const char* p : {"Pause", "Settings", "Dialog", "Tip", "Video"}) taking += s.ui().takesInput(s.at(p));
        EXPECT_LE(taking, 1) << "one panel takes the pointer";
        for (const char* name : c.unseen) {
            EXPECT_FALSE(s.ui().drawn(s.at(name))) << name;
            EXPECT_EQ(s.drawIndex(name), -1) << name;
        }
        EXPECT_EQ(s.clickOn(c.tap), c.clicked);
    }
}

TEST(UiModals, TheTopPanelDrawsOverHigherCanvasesButNotOverTheHostsScreens) {
    ModalScene s;
    s.at("Pause").setActive(true);
    s.e.frame(1.0 / 60);
    // Badge's canvas has order 30000 and the one holding Pause 0, so sorting order alone would put
    // Resume below. Being the top modal lifts it, but not above a canvas with overModals, such as
    // Host.
    EXPECT_GT(s.drawIndex("Resume"), s.drawIndex("Badge")) << "over the plain UI of a higher canvas";
    EXPECT_GT(s.drawIndex("AdCard"), s.drawIndex("Resume")) << "the host's card over the game's panel";
    EXPECT_GE(s.drawIndex("Punch"), 0) << "the HUD stays drawn under the panel";
}

TEST(UiModals, ClosingTheTopBringsBackTheOneUnderIt) {
    ModalScene s;
    // Tip is opened first and ends at the bottom although its canvas has the higher order: the
    // stack goes by time of opening.
    for (const char* name : {"Tip", "Pause", "Settings"}) {
        s.at(name).setActive(true);
        s.e.frame(1.0 / 60);
    }
    EXPECT_EQ(s.stack(), (std::vector<std::string>{"Settings", "Pause", "Tip"}));
    s.at("Settings").setActive(false);
    EXPECT_EQ(s.clickOn("Resume"), "Resume");
    // No frame runs before the stack is read again, so a closed panel has to leave it at once.
    s.at("Pause").setActive(false);
    EXPECT_EQ(s.stack(), std::vector<std::string>{"Tip"});
    EXPECT_EQ(s.clickOn("TipOk"), "TipOk");
    s.e.destroy(s.at("Dialogs"));  // as a kept manager's second copy gives way, at the frame's end
    EXPECT_TRUE(s.stack().empty()) << "a panel on its way out is off the stack for its last frame";
    EXPECT_EQ(s.drawIndex("Badge"), -1) << "and not drawn";
    s.e.frame(1.0 / 60);
    EXPECT_EQ(s.clickOn("Punch"), "Punch");
}

// In a level (a ModalHold in the scene) a panel, dialog or tip up holds the game's clock and
// leaves its time scale alone; a card does not hold, and without a ModalHold nothing does.
TEST(UiModals, AScreenUpHoldsTheGameClockWhereAModalHoldIsAndNeverTouchesTheTimeScale) {
    struct Case { const char* what; bool hold; const char* open; bool held; };
    for (auto c : {Case{"a tip in a level", true, "Tip", true}, Case{"a dialog in a level", true, "Dialog", true},
                   Case{"a card in a level", true, "Tutor", false}, Case{"a tip where nothing holds", false, "Tip", false}}) {
        SCOPED_TRACE(c.what);
        ModalScene s;
        if (c.hold) s.at("Game").addComponent<ModalHold>();
        s.at(c.open).setActive(true);
        s.e.frame(1.0 / 60);
        // Both clocks are read after the opening frame, when a hold is already in force. The 60
        // frames of 1/60 s make 1 s, of which game time gains nothing while held.
        double game = s.e.time().time, screens = s.e.time().uiTime;
        for (int i = 0; i < 60; ++i) s.e.frame(1.0 / 60);
        EXPECT_EQ(s.e.time().held, c.held);
        EXPECT_EQ(s.e.time().timeScale, 1.0f);
        EXPECT_NEAR(s.e.time().time - game, c.held ? 0.0 : 1.0, 1e-3) << "game time";
        EXPECT_NEAR(s.e.time().uiTime - screens, 1.0, 1e-3) << "the screens' own time runs on";
        s.at(c.open).setActive(false);
        s.e.frame(1.0 / 60);
        s.e.frame(1.0 / 60);
        EXPECT_FALSE(s.e.time().held) << "closed: the game runs again";
        EXPECT_GT(s.e.time().deltaTime, 0.0f);
    }
}

TEST(UiModals, AFingerHoldingTheHudLetsGoWithoutAClickWhenAPanelComesUp) {
    ModalScene s;
    Vec2 p = s.ui().referenceRect(s.at("Punch"))->center();
    s.e.input().queueFinger(0, FingerAction::Down, p);
    s.e.frame(1.0 / 60);
    EXPECT_EQ(s.at("Punch").getComponent<Button>()->state(), Selectable::State::Pressed);
    s.at("Dialog").setActive(true);
    // One unit does not leave the 120 wide button, so the return to Normal comes from the dialog
    // and not from the finger sliding off.
    s.e.input().queueFinger(0, FingerAction::Move, p + Vec2{1, 0});
    s.e.frame(1.0 / 60);
    EXPECT_EQ(s.at("Punch").getComponent<Button>()->state(), Selectable::State::Normal) << "let go";
    // The release lands on the button's centre, where it would complete a click if the press had
    // not been dropped.
    s.e.input().queueFinger(0, FingerAction::Up, p);
    s.e.frame(1.0 / 60);
    EXPECT_EQ(s.clicks["Punch"], 0);
    TapResult t = s.ui().tap(s.at("Punch"));
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(t.error, "object Punch waits under Dialog");
}

}  // namespace
