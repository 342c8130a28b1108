// Every screen the player can have up, on every screen shape a phone has (4:3 to 21:9, and a
// portrait window) with a notch and rounded corners: no control or text under the inset or off
// the screen, no control over another, no text under or touching a control that is not its own
// caption, and nothing sticking out of the card or button it sits on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/internal/font.h"
#include "match/menu.h"
#include "scenes/paths.h"
#include "uikit/native_test_manager.h"
#include "uikit/uikit.h"
#include "uikit/uikit_rig.h"

using namespace engine;
namespace paths = scenes::paths;

namespace {

struct Shape {
    const char* name;
    int w, h;
    SafeArea inset;
};

// A notch on the left, a home bar at the bottom, rounded corners all round (as phones of
// these shapes have them), and the shapes without one.
const Shape kShapes[] = {
    {"16:9 bare", 1280, 720, {}},
    {"4:3", 1440, 1080, {40, 24, 40, 24}},
    {"16:9", 1920, 1080, {96, 0, 48, 40}},
    {"19.5:9", 2340, 1080, {110, 0, 60, 42}},
    {"21:9", 2520, 1080, {120, 20, 60, 42}},
    {"32:9 monitor", 3840, 1080, {}},
    {"portrait window", 1080, 1920, {0, 110, 0, 60}},
};

struct Screen {
    const char* name;
    int scene;
    std::function<void(uikit_rig::Rig&)> open;
    bool controls = true;  ///< has something to press (a loading screen has not)
};

match::Menu& menuOf(uikit_rig::Rig& r) { return *r.e->findObjectOfType<match::Menu>(); }

void pressButton(uikit_rig::Rig& r, const char* path) {
    r.get<Button>(path).press();
    r.frames(1);
}

std::vector<Screen> screens() {
    using R = uikit_rig::Rig;
    const int level = scenes::kFirstLevel, title = scenes::kMenu, startup = scenes::kStartup;
    return {
        {"consent", startup, [](R&) {}},
        {"home", startup, [](R&) {}},
        {"home loading", startup, [](R& r) { pressButton(r, paths::kHomeStartButton); }, false},
        {"enter game", startup, [](R& r) {
             pressButton(r, paths::kHomeStartButton);
             for (int i = 0; i < 300 && !r.shown(paths::kHomePausePanel); ++i) r.frames(1);
         }},
        {"title", title, [](R&) {}},
        {"title settings", title, [](R& r) { pressButton(r, paths::kTitleSettingButton); }},
        {"level choice", title, [](R& r) {
             r.e->prefs().set("levelmanager", 3);
             pressButton(r, "Canvas/ChooseLevelButton");
         }},
        {"side panel open", title, [](R& r) {
             pressButton(r, paths::kSidePanelButton);
             r.run(1.0);
         }},
        {"countdown tip", title, [](R& r) { r.e->findObjectOfType<uikit::TipTimer>()->ShowTip(); r.frames(1); }},
        {"quit question", title, [](R& r) {
             r.e->input().queueKeyPress(Key::Back);
             r.frames(2);
         }},
        {"level 1 tutorial", level, [](R& r) { menuOf(r).Tutor->setActive(true); }},
        {"level 2 with its tip and a hold", level + 1, [](R& r) {
             r.object("Canvas/TipBanner").setActive(true);
             r.object("Canvas/Controls/HoldLabel").setActive(true);
         }},
        {"pause", level, [](R& r) { pressButton(r, paths::kPauseButton); }},
        {"pause settings", level, [](R& r) {
             pressButton(r, paths::kPauseButton);
             pressButton(r, paths::kPauseSettingButton);
         }},
        {"revive offer", level, [](R& r) { menuOf(r).Help(); r.frames(1); }},
        {"win", level, [](R& r) { menuOf(r).winPan->setActive(true); }},
        {"loss", level, [](R& r) { r.object(paths::kLosePanel).setActive(true); }},
        {"level loading", level, [](R& r) { menuOf(r).Restart(); }, false},
        {"reminder", level, [](R& r) {
             r.e->sendMessage("Vorn_PausePanelManager", "ShowTip", "健康游戏提醒：请合理安排游戏时间。");
             r.frames(1);
         }},
        {"touch report", level, [](R& r) {
             uikit::NativeTestManager::ShowTestNative(*r.e, std::string("测试信息"));
             r.run(1.2);
         }},
        {"promotional pause", level, [](R& r) {
             r.e->sendMessage("Vorn_PausePanelManager", "ShowTip", "休息一下");
             r.frames(1);
             pressButton(r, paths::kReminderOkButton);
         }},
    };
}

bool overlap(const Rect& a, const Rect& b) {
    // Touching edges are not an overlap; half a pixel of rounding is not either.
    constexpr float kSlack = 0.5f;
    return a.x + kSlack < b.x + b.w && b.x + kSlack < a.x + a.w && a.y + kSlack < b.y + b.h && b.y + kSlack < a.y + a.h;
}

bool inside(const Rect& r, const Rect& area) {
    constexpr float kSlack = 0.5f;
    return r.x >= area.x - kSlack && r.y >= area.y - kSlack && r.x + r.w <= area.x + area.w + kSlack &&
           r.y + r.h <= area.y + area.h + kSlack;
}

Rect unite(const Rect& a, const Rect& b) {
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

bool within(const GameObject& go, const GameObject& ancestor) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

/// Something on the screen the player reads or touches.
struct Element {
    const GameObject* go;
    Rect rect;
    bool control;
    std::size_t drawn;  // place in the draw list
    float scale;        // pixels per canvas unit
    Rect ink;           // a text's letters alone; a control's rectangle
};

std::string describe(const Element& e) {
    char buf[96];
    std::snprintf(buf, sizeof buf, " [%.0f,%.0f %.0fx%.0f]", e.rect.x, e.rect.y, e.rect.w, e.rect.h);
    return e.go->path() + buf;
}

/// Where a text's letters are: its box, grown where lines run past it (or, `lettersOnly`, the
/// letters alone).
Rect inkOf(Ui& ui, const Text& t, const UiDrawItem& item, bool lettersOnly = false) {
    FontSystem& fonts = ui.fonts();
    TextStyle st;
    st.px = std::clamp(static_cast<int>(std::lround(t.fontSize * item.scale)), 1, 512);
    st.bold = t.bold();
    st.width = item.rect.w;
    st.height = item.rect.h;
    st.alignment = t.alignment;
    st.horizontal = t.horizontalOverflow;
    st.vertical = t.verticalOverflow;
    st.lineSpacing = t.lineSpacing;
    TextLayout l = layoutText(fonts, t.text, st);
    std::optional<Rect> ink;
    if (!lettersOnly) ink = item.rect;
    float asc = fonts.ascender(st.px), below = fonts.lineHeight(st.px) - asc;
    for (const LaidGlyph& g : l.glyphs) {
        if (g.cp == ' ' || g.cp == '\n') continue;
        Rect box{item.rect.x + g.x, item.rect.y + g.baseline - asc, fonts.advance(g.cp, st.px, st.bold), asc + below};
        ink = ink ? unite(*ink, box) : box;
    }
    return ink.value_or(item.rect);
}

/// What the player sees of the UI now: controls and texts no panel drawn later covers.
std::vector<Element> visibleElements(Engine& e) {
    Ui& ui = e.service<Ui>();
    auto items = ui.drawList();
    std::vector<Element> out;
    auto add = [&](const GameObject& go, Rect r, bool control, std::size_t at, Rect ink) {
        // Covered: a touch target drawn later lies over its middle (a dimming panel, a card).
        Vec2 mid = r.center();
        for (std::size_t j = at + 1; j < items.size(); ++j) {
            const Graphic* g = items[j].graphic;
            if (g->raycastTarget && items[j].rect.contains(mid) && !within(g->gameObject(), go)) return;
        }
        out.push_back({&go, r, control, at, items[at].scale, ink});
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Graphic* g = items[i].graphic;
        const GameObject& go = g->gameObject();
        if (auto* t = dynamic_cast<const Text*>(g)) {
            if (!t->text.empty()) add(go, inkOf(ui, *t, items[i]), false, i, inkOf(ui, *t, items[i], true));
            continue;
        }
        // A control is drawn by its graphic; its place is its own rectangle.
        for (auto& c : go.components()) {
            // A locked control (a continue that waits) is on the screen all the same.
            bool isControl = dynamic_cast<const Selectable*>(c.get()) || dynamic_cast<const VirtualStick*>(c.get());
            if (isControl) {
                Rect r = go.getComponent<RectTransform>()->screenRect();
                add(go, r, true, i, r);
                break;
            }
        }
    }
    return out;
}

/// A slide-out panel parks what it holds past the screen's edge until it opens.
bool parkedOffScreen(const Element& el, Vec2 screen) {
    const Rect& r = el.rect;
    bool off = r.x >= screen.x || r.y >= screen.y || r.x + r.w <= 0 || r.y + r.h <= 0;
    if (!off) return false;
    for (const Transform* t = &el.go->transform(); t; t = t->parent())
        if (t->gameObject().getComponent<uikit::PopOutController>()) return true;
    return false;
}

/// The card, panel or button an element sits on: the nearest object above it that draws a
/// picture or a plain rectangle, with the rectangle drawn.
std::optional<std::pair<const GameObject*, Rect>> backingOf(const Element& el, const std::vector<UiDrawItem>& items) {
    for (const Transform* t = el.go->transform().parent(); t; t = t->parent())
        for (const UiDrawItem& item : items)
            if (&item.graphic->gameObject() == &t->gameObject() && dynamic_cast<const Image*>(item.graphic))
                return std::make_pair(&t->gameObject(), item.rect);
    return std::nullopt;
}

/// Closer than `gap` pixels (or over one another).
bool touching(const Rect& a, const Rect& b, float gap) {
    return overlap({a.x - gap, a.y - gap, a.w + 2 * gap, a.h + 2 * gap}, b);
}

/// Text needs this much air around a control (canvas units), or it reads as part of it.
constexpr float kTextGap = 4;

void checkShape(uikit_rig::Rig& rig, const Shape& shape, bool withControls) {
    SCOPED_TRACE(shape.name);
    Ui& ui = rig.e->service<Ui>();
    ui.setScreenSize(shape.w, shape.h);
    ui.setSafeArea(shape.inset);
    rig.frames(1);
    const Rect safe{shape.inset.left, shape.inset.top, shape.w - shape.inset.left - shape.inset.right,
                    shape.h - shape.inset.top - shape.inset.bottom};
    auto els = visibleElements(*rig.e);
    auto items = ui.drawList();
    int controls = 0;
    for (const Element& el : els) {
        controls += el.control;
        if (parkedOffScreen(el, ui.screenSize())) continue;
        EXPECT_TRUE(inside(el.rect, safe)) << describe(el) << " is under the inset or off the screen";
        if (auto back = backingOf(el, items)) {
            EXPECT_TRUE(inside(el.ink, back->second)) << describe(el) << " sticks out of " << back->first->path();
        }
    }
    if (withControls) {
        EXPECT_GT(controls, 0) << "something to press";
    }
    EXPECT_FALSE(els.empty()) << "something shown";
    for (std::size_t i = 0; i < els.size(); ++i)
        for (std::size_t j = i + 1; j < els.size(); ++j) {
            const Element &a = els[i], &b = els[j];
            if (!a.control && !b.control && (within(*a.go, *b.go) || within(*b.go, *a.go))) continue;
            // A control's own caption and marks are on it by design.
            if (a.control && within(*b.go, *a.go)) continue;
            if (b.control && within(*a.go, *b.go)) continue;
            EXPECT_FALSE(overlap(a.rect, b.rect)) << describe(a) << " overlaps " << describe(b);
            if (a.control != b.control) {
                EXPECT_FALSE(touching(a.ink, b.ink, kTextGap * std::min(a.scale, b.scale)))
                    << describe(a) << " touches " << describe(b);
            }
        }
}

TEST(ScreenShapes, NoControlOrTextUnderTheInsetOffTheScreenOverAnotherOrOffItsCard) {
    for (const Screen& s : screens()) {
        SCOPED_TRACE(s.name);
        uikit_rig::Rig rig;
        if (s.scene == scenes::kStartup && std::string(s.name) != "consent") rig.e->prefs().set("isFirst", 1);
        rig.e->scenes().loadNow(s.scene);
        rig.frames(30);
        s.open(rig);
        rig.frames(1);
        for (const Shape& shape : kShapes) checkShape(rig, shape, s.controls);
    }
}

// The layout area itself: the inset taken off, then narrowed or shortened to a landscape band.
TEST(ScreenShapes, TheLayoutAreaIsTheSafeRectangleNarrowedToALandscapeBand) {
    struct Case {
        int w, h;
        SafeArea inset;
        Rect area;
    };
    const Case cases[] = {
        {1280, 720, {}, {0, 0, 1280, 720}},
        {1280, 720, {100, 0, 0, 0}, {100, 0, 1180, 720}},              // a notch: the rest is 16:9 or wider still
        {1440, 1080, {}, {0, 0, 1440, 1080}},                          // 4:3 as it is
        {1080, 1920, {}, {0, 555, 1080, 810}},                         // portrait: a 4:3 band in the middle
        {3840, 1080, {}, {(3840 - 2520) / 2.0f, 0, 2520, 1080}},       // 32:9: the middle 21:9
        {1000, 1000, {600, 0, 600, 0}, {250, 312.5f, 500, 375}},       // each side at most a quarter
        {1280, 720, {-5, NAN, INFINITY, 0}, {0, 0, 1280, 720}},        // nonsense is no inset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        uikit_rig::Rig rig;
        Ui& ui = rig.e->service<Ui>();
        ui.setScreenSize(c.w, c.h);
        ui.setSafeArea(c.inset);
        Rect a = ui.layoutArea();
        EXPECT_NEAR(a.x, c.area.x, 0.01f);
        EXPECT_NEAR(a.y, c.area.y, 0.01f);
        EXPECT_NEAR(a.w, c.area.w, 0.01f);
        EXPECT_NEAR(a.h, c.area.h, 0.01f);
    }
}

// A background or a dimming panel still fills the screen under the notch; what is on it does not.
TEST(ScreenShapes, BackgroundsReachTheScreenEdgesAndTheirContentsStayInside) {
    uikit_rig::Rig rig;
    rig.e->scenes().loadNow(scenes::kStartup);  // the consent screen: an opaque background and a card
    rig.frames(2);
    Ui& ui = rig.e->service<Ui>();
    ui.setScreenSize(1080, 1920);
    ui.setSafeArea({0, 110, 0, 60});
    const GameObject& bg = rig.object("First/Background");
    const GameObject& card = rig.object(paths::kConsentCard);
    bool sawBackground = false;
    for (const UiDrawItem& item : ui.drawList()) {
        if (&item.graphic->gameObject() == &bg) {
            sawBackground = true;
            EXPECT_EQ(item.rect, (Rect{0, 0, 1080, 1920})) << "the whole screen";
        }
        if (&item.graphic->gameObject() == &card) {
            EXPECT_TRUE(inside(item.rect, ui.layoutArea()));
        }
    }
    EXPECT_TRUE(sawBackground);
    // A touch on the letterbox band lands on the background, not on the level behind it.
    EXPECT_EQ(ui.hitTest({540, 40}).graphic, &bg);
}

}  // namespace
