/*
 * Lays out UI objects, runs the controls and turns finger input into handler calls. Screen places
 * are derived on demand: a walk up to the root canvas gives a Node, children are worked out from
 * parents, and the result becomes a y-down screen rectangle. Drawing and hit testing share one
 * list, built back to front by drawList and read in reverse for the topmost hit. pointerStep feeds
 * fingers through hitTest and dispatch to the controls, which change their values and call
 * listeners. Canvases, modals and holds register with Ui as they are enabled, and registration
 * order breaks ties.
 */
#include "ui.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/internal/font.h"

namespace engine {

// Sides below 1 are raised to 1, so the picture has at least one pixel and the buffer is not
// empty.
std::shared_ptr<const Sprite> Sprite::solid(std::string name, int w, int h, Color c) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->width = std::max(1, w);
    s->height = std::max(1, h);
    // Clamping comes before the conversion, since a float outside the byte range cannot be cast
    // meaningfully. Halves round up: 0.5 gives 127.5, stored as 128.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f)); };
    // The width is widened to size_t first, so the product is not computed in int, where a large
    // picture could overflow.
    s->rgba.resize(static_cast<std::size_t>(s->width) * s->height * 4);
    for (std::size_t i = 0; i < s->rgba.size(); i += 4) {
        s->rgba[i] = byte(c.r);
        s->rgba[i + 1] = byte(c.g);
        s->rgba[i + 2] = byte(c.b);
        s->rgba[i + 3] = byte(c.a);
    }
    return s;
}

// ---- layout ----

namespace {

Vec2 mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

/// Canvas-local space to screen pixels with y up: a scale then an offset.
struct Affine {
    float sx = 1, sy = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {sx * p.x + tx, sy * p.y + ty}; }
    // The inner transform is applied first: a.then(b).apply(p) equals a.apply(b.apply(p)). With
    // outer scale 2 and offset 10, inner scale 3 and offset 5, the result has scale 6 and offset 2
    // * 5 + 10 = 20.
    Affine then(const Affine& inner) const { return {sx * inner.sx, sy * inner.sy, sx * inner.tx + tx, sy * inner.ty + ty}; }
};

/// A laid-out element: its rectangle relative to its pivot and where that lands on screen.
struct Node {
    Affine world;
    // In the element's own units with the pivot at the origin, so min is usually negative; world
    // turns these into pixels.
    Vec2 min, size;
    float scale = 1;  // pixels per unit of this element
    // How far on to the screen's edge each side reaches (left, bottom, right, top; units of this
    // element) while it lies on the layout area's edge; 0 for a side that does not.
    float bleed[4] = {0, 0, 0, 0};
};

/// What a canvas lays out in: the screen, its edges and the layout area.
struct Screen {
    Vec2 size;
    Rect area;
};

Canvas* enabledCanvas(const GameObject& go) {
    // Asked for every node of every frame's layout: no list is made.
    for (auto& comp : go.components())
        if (auto* c = dynamic_cast<Canvas*>(comp.get()); c && !c->beingDestroyed() && c->enabled()) return c;
    return nullptr;
}

// Starts at the parent, so a canvas on the object itself does not count.
bool hasCanvasAbove(const GameObject& go) {
    for (Transform* t = go.transform().parent(); t; t = t->parent())
        if (enabledCanvas(t->gameObject())) return true;
    return false;
}

// The root ignores its own RectTransform: it fills the layout area with the origin in the middle.
// An area of 1920x1080 at factor 1.5 gives a size of 1280x720, a min of (-640, -360) and a world
// offset of (960, 540).
Node rootNode(const Canvas& c, const Screen& s) {
    const Rect& a = s.area;
    float f = c.scaleFor({a.w, a.h});
    Node n;
    n.size = {a.w / f, a.h / f};
    n.min = n.size * -0.5f;
    // y grows upwards on the canvas: the area's middle, measured from the screen's bottom.
    n.world = {f, f, a.x + a.w * 0.5f, s.size.y - (a.y + a.h * 0.5f)};
    n.scale = f;
    // The gaps between layout area and screen edge, in canvas units. The area is measured from the
    // top, so the bottom gap is what remains below it. A left gap of 60 pixels at factor 1.5 gives
    // 40.
    n.bleed[0] = a.x / f;
    n.bleed[1] = (s.size.y - a.y - a.h) / f;
    n.bleed[2] = (s.size.x - a.x - a.w) / f;
    n.bleed[3] = a.y / f;
    return n;
}

// Works in the parent's units. Take a parent with min (-640, -360) and size 1280x720, and a child
// with both anchors and the pivot at (1, 1), position (-20, -20) and sizeDelta (200, 50). Both
// anchor points are (640, 360), the pivot lands on (620, 340), and the child spans x from 420 to
// 620.
Node childNode(const Node& parent, const GameObject& go) {
    Vec2 amin{0, 0}, amax{1, 1}, pivot{0.5f, 0.5f}, pos, delta;
    if (auto* rt = go.getComponent<RectTransform>()) {
        amin = rt->anchorMin;
        amax = rt->anchorMax;
        pivot = rt->pivot;
        pos = rt->anchoredPosition;
        delta = rt->sizeDelta;
    } else {
        // Without a RectTransform the defaults above stay: the object takes its parent's whole
        // size and is shifted by its local position.
        Vec3 lp = go.transform().localPosition();
        pos = {lp.x, lp.y};
    }
    Vec2 a0 = parent.min + mul(amin, parent.size);
    Vec2 a1 = parent.min + mul(amax, parent.size);
    Node n;
    // sizeDelta is added to the anchor span: it is the full size when the anchors coincide, and a
    // growth or shrinkage when they are apart.
    n.size = (a1 - a0) + delta;
    Vec2 pivotPos = a0 + mul(a1 - a0, pivot) + pos;
    // Measured from the pivot, so the local scale applied below grows the element around its
    // pivot.
    n.min = mul(n.size, pivot) * -1.0f;
    Vec3 s = go.transform().localScale();
    n.world = parent.world.then({s.x, s.y, pivotPos.x, pivotPos.y});
    // One number has to stand for both axes; the vertical scale is used, without its sign, so a
    // flipped element keeps a positive value.
    n.scale = parent.scale * std::abs(s.y);
    // A side lying on its parent's side reaches as far on to the screen's edge as the parent's.
    constexpr float kOnEdge = 1e-3f;
    // A mirrored or flattened axis gets no bleed: its sides would be swapped, or the division
    // would be by zero. The edges are compared in the parent's units, and dividing by the scale
    // turns the reach into the child's: a parent bleed of 40 at scale 2 becomes 20.
    if (s.x > 0) {
        if (std::abs(pivotPos.x + s.x * n.min.x - parent.min.x) < kOnEdge) n.bleed[0] = parent.bleed[0] / s.x;
        if (std::abs(pivotPos.x + s.x * (n.min.x + n.size.x) - (parent.min.x + parent.size.x)) < kOnEdge) n.bleed[2] = parent.bleed[2] / s.x;
    }
    if (s.y > 0) {
        if (std::abs(pivotPos.y + s.y * n.min.y - parent.min.y) < kOnEdge) n.bleed[1] = parent.bleed[1] / s.y;
        if (std::abs(pivotPos.y + s.y * (n.min.y + n.size.y) - (parent.min.y + parent.size.y)) < kOnEdge) n.bleed[3] = parent.bleed[3] / s.y;
    }
    return n;
}

/// The node grown on to the screen's edges where it lies on the layout area's.
Node bled(Node n) {
    n.min.x -= n.bleed[0];
    n.min.y -= n.bleed[1];
    // min has already moved by the left reach, so the size takes both reaches to move the right
    // side as well.
    n.size.x += n.bleed[0] + n.bleed[2];
    n.size.y += n.bleed[1] + n.bleed[3];
    return n;
}

/// Layout of one object, walking up to its canvas; false when it is not under one.
bool nodeOf(const GameObject& go, const Screen& screen, Node& out) {
    // The topmost enabled canvas ends the walk. A nested canvas, even one with overrideSorting, is
    // laid out as an ordinary child.
    if (auto* c = enabledCanvas(go); c && !hasCanvasAbove(go)) {
        out = rootNode(*c, screen);
        return true;
    }
    Transform* p = go.transform().parent();
    if (!p) return false;
    Node parent;
    // Recursion goes up first and the nodes are worked out on the way back down. out is written
    // only on success.
    if (!nodeOf(p->gameObject(), screen, parent)) return false;
    out = childNode(parent, go);
    return true;
}

Rect toScreen(const Node& n, Vec2 screen) {
    Vec2 a = n.world.apply(n.min), b = n.world.apply(n.min + n.size);
    // A negative scale swaps the corners, so they are sorted to keep width and height from going
    // negative.
    float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    // Flips to y down: a span from 100 to 150 above the bottom of a 720 pixel screen starts at 720
    // - 150 = 570 from the top.
    return {x0, screen.y - y1, x1 - x0, y1 - y0};
}

Screen screenOf(const Engine& e) {
    if (auto* ui = e.findService<Ui>()) return {ui->screenSize(), ui->layoutArea()};
    // With no Ui service, layout still answers, as if for a 1280x720 screen without insets.
    return {{1280, 720}, {0, 0, 1280, 720}};
}

}  // namespace

// Turns four margins into anchor terms. With left 10 and right 30 in a parent 100 wide, the size
// is 100 - 40 = 60 and the centre moves by -10 to 40, so the element spans 10 to 70.
void RectTransform::stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    sizeDelta = {-(left + right), -(bottom + top)};
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

Vec2 RectTransform::size() const {
    Node n;
    // Outside a canvas there is no parent size to resolve the anchors against, so the raw
    // sizeDelta is the answer.
    if (!nodeOf(gameObject(), screenOf(engine()), n)) return sizeDelta;
    return n.size;
}

Rect RectTransform::screenRect() const {
    Screen screen = screenOf(engine());
    Node n;
    // An object under no canvas yields a default Rect, which callers cannot tell from a real
    // result by a flag.
    if (!nodeOf(gameObject(), screen, n)) return {};
    return toScreen(n, screen.size);
}

void RectTransform::reflect(TypeBuilder<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

// ---- canvas ----

float Canvas::scaleFor(Vec2 s) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return constantScale > 0 ? constantScale : 1.0f;
    // Rules out division by zero and the logarithm of zero or a negative number.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || s.x <= 0 || s.y <= 0) return 1.0f;
    // Expand: the whole reference frame fits, so what does not overlap there overlaps nowhere.
    if (screenMatchMode == ScreenMatchMode::Expand) return std::min(s.x / referenceResolution.x, s.y / referenceResolution.y);
    // Blend in log space so that doubling one side and halving the other cancels out.
    float m = clamp01(matchWidthOrHeight);
    float lw = engine::pmath::log2(s.x / referenceResolution.x), lh = engine::pmath::log2(s.y / referenceResolution.y);
    // m = 0 follows the width alone and m = 1 the height alone. A width ratio of 2 and a height
    // ratio of 1 at m = 0.5 give logs 1 and 0, and exp2(0.5) is about 1.41.
    return engine::pmath::exp2(lw + (lh - lw) * m);
}

float Canvas::scaleFactor() const {
    // The layout area counts, not the whole screen, so insets and the aspect limits also change
    // the factor. rootNode uses the same measure.
    Rect a = screenOf(engine()).area;
    return scaleFor({a.w, a.h});
}

// Root here means a drawing group of its own. A nested canvas with overrideSorting qualifies, and
// walk skips it under its parent so that it is not drawn twice.
bool Canvas::isRootCanvas() const { return overrideSorting || !hasCanvasAbove(gameObject()); }

void Canvas::onEnable() { engine().service<Ui>().addCanvas(*this); }
void Canvas::onDisable() {
    // The service is looked up rather than demanded here, since a canvas may be disabled when Ui
    // is no longer there.
    if (auto* ui = engine().findService<Ui>()) ui->removeCanvas(*this);
}

void Canvas::reflect(TypeBuilder<Canvas>& t) {
    t.field("sortingOrder", &Canvas::sortingOrder)
        .field("overrideSorting", &Canvas::overrideSorting)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("screenMatchMode", &Canvas::screenMatchMode)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("overModals", &Canvas::overModals);
}

// ---- graphics ----

void Graphic::reflect(TypeBuilder<Graphic>& t) {
    t.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}
void Image::reflect(TypeBuilder<Image>& t) {
    t.base<Graphic>().field("sprite", &Image::sprite).field("fillAmount", &Image::fillAmount);
}
void Text::reflect(TypeBuilder<Text>& t) {
    t.base<Graphic>()
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("fontStyle", &Text::fontStyle)
        .field("alignment", &Text::alignment)
        .field("horizontalOverflow", &Text::horizontalOverflow)
        .field("verticalOverflow", &Text::verticalOverflow)
        .field("lineSpacing", &Text::lineSpacing);
}
void Outline::reflect(TypeBuilder<Outline>& t) {
    t.field("effectColor", &Outline::effectColor).field("effectDistance", &Outline::effectDistance);
}

// ---- controls ----

void Selectable::reflect(TypeBuilder<Selectable>& t) {
    t.property("interactable", &Selectable::interactable, &Selectable::setInteractable);
}

void Selectable::setInteractable(bool on) {
    // An unchanged value returns early and leaves the tint alone.
    if (interactableFlag == on) return;
    interactableFlag = on;
    // Drops a press in progress, otherwise the control would look pressed once it is made
    // interactable again.
    if (!on) pressed = false;
    refreshLook();
}

Selectable::State Selectable::state() const {
    // Disabled wins over pressed.
    if (!interactableFlag) return State::Disabled;
    return pressed ? State::Pressed : State::Normal;
}

void Selectable::awake() {
    // A graphic assigned beforehand is kept; the search covers just this object.
    if (!targetGraphic) targetGraphic = gameObject().getComponent<Graphic>();
    refreshLook();
}
void Selectable::onEnable() { refreshLook(); }
void Selectable::onDisable() {
    pressed = false;
    // The tint lives on the graphic, which may stay visible after the control is disabled, so a
    // pressed or disabled look must not be left on it.
    if (Graphic* g = targetGraphic.get()) g->stateTint = normalColor;
}

void Selectable::refreshLook() {
    // A graphic added after the control still gets its looks.
    if (!targetGraphic) targetGraphic = gameObject().getComponent<Graphic>();
    Graphic* g = targetGraphic.get();
    if (!g) return;
    switch (state()) {
        case State::Normal: g->stateTint = normalColor; break;
        case State::Pressed: g->stateTint = pressedColor; break;
        case State::Disabled: g->stateTint = disabledColor; break;
    }
}

void Selectable::onPointerDown(PointerEventData&) {
    if (!isInteractable()) return;
    pressed = true;
    refreshLook();
}
void Selectable::onPointerUp(PointerEventData&) {
    // Not gated by isInteractable: a control disabled during a press still has to let go.
    pressed = false;
    refreshLook();
}

void Button::reflect(TypeBuilder<Button>& t) { t.base<Selectable>(); }

void Button::onPointerClick(PointerEventData&) { press(); }
void Button::press() {
    // Clicks and calls from code both come through here, so one check covers the two.
    if (isInteractable()) onClick.invoke(*this);
}

void Toggle::reflect(TypeBuilder<Toggle>& t) {
    t.base<Selectable>().property("isOn", &Toggle::isOn, &Toggle::setIsOn);
}
void Toggle::setIsOn(bool v) {
    if (on == v) return;
    on = v;
    // State and mark are up to date before listeners run, so a listener that reads isOn sees the
    // new value. Setting that same value again from a listener returns at the first check and does
    // not loop.
    refreshMark();
    onValueChanged.invoke(*this, on);
}
// For bringing the toggle in line with outside state without calling listeners.
void Toggle::setIsOnWithoutNotify(bool v) {
    on = v;
    refreshMark();
}
void Toggle::onEnable() {
    Selectable::onEnable();
    refreshMark();
}
void Toggle::onPointerClick(PointerEventData&) {
    if (isInteractable()) setIsOn(!on);
}
void Toggle::refreshMark() {
    // The mark is shown by enabling its graphic. The comparison avoids enabling or disabling it
    // again when it already matches.
    if (Graphic* g = graphic.get(); g && g->enabled() != on) g->setEnabled(on);
}

void Slider::reflect(TypeBuilder<Slider>& t) {
    t.base<Selectable>()
        .property("minValue", &Slider::minValue, &Slider::setMinValue)
        .property("maxValue", &Slider::maxValue, &Slider::setMaxValue)
        .property("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers)
        .property("value", &Slider::value, &Slider::setValue);
}
void Slider::setMinValue(float v) {
    if (!std::isfinite(v) || v == minV) return;
    minV = v;
    set(val, true);
    // set returns early when the value survives the new limit, yet its fraction has changed, so
    // the parts are placed here too. With value 5 in 0 to 10, raising the minimum to 4 moves the
    // fraction from 0.5 to 1/6.
    placeParts();
}
void Slider::setMaxValue(float v) {
    if (!std::isfinite(v) || v == maxV) return;
    maxV = v;
    set(val, true);
    placeParts();
}
void Slider::setWholeNumbers(bool v) {
    if (v == whole) return;
    whole = v;
    set(val, true);
    placeParts();
}
// The value is clamped to the limits held at this moment, so limits should be set first when they
// change together with the value.
void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }
float Slider::normalizedValue() const {
    // Equal limits would divide zero by zero. Limits in reverse order still work: minimum 10,
    // maximum 0 and value 7.5 give -2.5 / -10 = 0.25.
    if (maxV == minV) return 0;
    return clamp01((val - minV) / (maxV - minV));
}
void Slider::set(float v, bool notify) {
    if (!std::isfinite(v)) return;
    // std::clamp requires its lower bound not to exceed the upper one, and the limits may be given
    // in either order.
    float lo = std::min(minV, maxV), hi = std::max(minV, maxV);
    float nv = std::clamp(v, lo, hi);
    if (whole) nv = std::round(nv);
    // Compared after clamping and rounding, so a drag that stays within one whole step, or pushes
    // past an end, calls no listeners.
    if (nv == val) return;
    val = nv;
    placeParts();
    // Last, so that listeners find both the value and the parts in their new place.
    if (notify) onValueChanged.invoke(*this, val);
}
void Slider::onEnable() {
    Selectable::onEnable();
    placeParts();
}
void Slider::placeParts() {
    float t = normalizedValue();
    bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    // The fill is sized through its anchors, both reset first so that an earlier direction leaves
    // nothing behind. At t = 0.25 it covers 0 to 0.25 of the track, or 0.75 to 1 when reversed.
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin = {0, 0};
        f->anchorMax = {1, 1};
        float& lo = horizontal ? f->anchorMin.x : f->anchorMin.y;
        float& hi = horizontal ? f->anchorMax.x : f->anchorMax.y;
        if (reversed) lo = 1 - t; else hi = t;
    }
    if (RectTransform* h = handleRect.get()) {
        float at = reversed ? 1 - t : t;
        // Both anchors meet at one point along the track, so the handle's length there comes from
        // its own sizeDelta; across the track it stretches.
        if (horizontal) { h->anchorMin = {at, 0}; h->anchorMax = {at, 1}; }
        else { h->anchorMin = {0, at}; h->anchorMax = {1, at}; }
    }
}
void Slider::fromPointer(const PointerEventData& e) {
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return;
    Rect r = rt->screenRect();
    float t = 0;
    // Screen y grows downwards, so BottomToTop measures from the lower edge: a track from y 100 to
    // 300 with the pointer at 150 gives (300 - 150) / 200 = 0.75. A track without extent gives 0.
    switch (direction) {
        case SliderDirection::LeftToRight: t = r.w > 0 ? (e.screenPosition.x - r.x) / r.w : 0; break;
        case SliderDirection::RightToLeft: t = r.w > 0 ? (r.x + r.w - e.screenPosition.x) / r.w : 0; break;
        case SliderDirection::BottomToTop: t = r.h > 0 ? (r.y + r.h - e.screenPosition.y) / r.h : 0; break;
        case SliderDirection::TopToBottom: t = r.h > 0 ? (e.screenPosition.y - r.y) / r.h : 0; break;
    }
    setNormalizedValue(clamp01(t));
}
void Slider::onPointerDown(PointerEventData& e) {
    Selectable::onPointerDown(e);
    // The value jumps to the pointer at the press itself, without waiting for a drag.
    if (isInteractable()) fromPointer(e);
}
void Slider::onDrag(PointerEventData& e) {
    if (isInteractable()) fromPointer(e);
}

void Scrollbar::reflect(TypeBuilder<Scrollbar>& t) {
    t.base<Selectable>()
        .property("value", &Scrollbar::value, &Scrollbar::setValue)
        .property("size", &Scrollbar::size, &Scrollbar::setSize)
        .property("numberOfSteps", &Scrollbar::numberOfSteps, &Scrollbar::setNumberOfSteps);
}
void Scrollbar::setValue(float v) { set(v, true); }
void Scrollbar::setSize(float v) {
    if (!std::isfinite(v)) return;
    sz = clamp01(v);
    // The value stays as it is and no listener is called; the handle alone changes its length and
    // place.
    placeHandle();
}
void Scrollbar::setNumberOfSteps(int n) {
    // 0 and 1 both mean a continuous bar. The current value is then snapped to the new steps, with
    // notice if it moves.
    steps = std::max(0, n);
    set(val, true);
}
void Scrollbar::set(float v, bool notify) {
    if (!std::isfinite(v)) return;
    float nv = clamp01(v);
    // n steps have n - 1 gaps: with 5 steps, 0.6 becomes round(2.4) / 4 = 0.5. Checking for more
    // than one step also keeps the divisor above zero.
    if (steps > 1) nv = std::round(nv * (steps - 1)) / static_cast<float>(steps - 1);
    if (nv == val) return;
    val = nv;
    placeHandle();
    if (notify) onValueChanged.invoke(*this, val);
}
void Scrollbar::onEnable() {
    Selectable::onEnable();
    placeHandle();
}
void Scrollbar::placeHandle() {
    RectTransform* h = handleRect.get();
    if (!h) return;
    bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    // The handle takes sz of the track, so its start can travel over the remaining 1 - sz. Value
    // 0.5 at size 0.2 starts at 0.4 and ends at 0.6; reversed, value 0.25 starts at 0.75 * 0.8 =
    // 0.6.
    float start = (reversed ? 1 - val : val) * (1 - sz);
    h->anchorMin = {0, 0};
    h->anchorMax = {1, 1};
    if (horizontal) { h->anchorMin.x = start; h->anchorMax.x = start + sz; }
    else { h->anchorMin.y = start; h->anchorMax.y = start + sz; }
}
namespace {
/// Fraction along a scroll bar's track, in its own direction.
float along(const Rect& r, SliderDirection d, Vec2 p) {
    // Not clamped: a pointer beyond the track gives less than 0 or more than 1, which lets a drag
    // keep its grab offset. The clamp comes later, in Scrollbar::set.
    switch (d) {
        case SliderDirection::LeftToRight: return r.w > 0 ? (p.x - r.x) / r.w : 0;
        case SliderDirection::RightToLeft: return r.w > 0 ? (r.x + r.w - p.x) / r.w : 0;
        case SliderDirection::BottomToTop: return r.h > 0 ? (r.y + r.h - p.y) / r.h : 0;
        case SliderDirection::TopToBottom: return r.h > 0 ? (p.y - r.y) / r.h : 0;
    }
    return 0;
}
}  // namespace
void Scrollbar::onPointerDown(PointerEventData& e) {
    Selectable::onPointerDown(e);
    if (!isInteractable()) return;
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return;
    float p = along(rt->screenRect(), direction, e.screenPosition);
    // No reversal is needed as in placeHandle, because along already runs in the bar's own
    // direction.
    float start = val * (1 - sz);
    // Grabbing the handle keeps the grab point under the pointer; a press on the track centres it.
    grab = (p >= start && p <= start + sz) ? p - start : sz * 0.5f;
    // A press on the handle works out to the current value and moves nothing but rounding. A press
    // on the track moves it at once: at p = 0.7 with size 0.2, grab is 0.1 and the value becomes
    // 0.6 / 0.8 = 0.75.
    onDrag(e);
}
void Scrollbar::onDrag(PointerEventData& e) {
    if (!isInteractable()) return;
    auto* rt = gameObject().getComponent<RectTransform>();
    // A handle filling the track has nowhere to go, and 1 - sz below would be zero.
    if (!rt || sz >= 1) return;
    float p = along(rt->screenRect(), direction, e.screenPosition);
    setValue((p - grab) / (1 - sz));
}

// ---- on-screen stick ----

void VirtualStick::reflect(TypeBuilder<VirtualStick>& t) { t.field("knob", &VirtualStick::knob).field("radius", &VirtualStick::radius); }

// In canvas units. Without a positive radius it is half the element's width, at least 1 so that
// follow does not divide by zero.
float VirtualStick::radiusUnits() const {
    if (radius > 0) return radius;
    auto* rt = gameObject().getComponent<RectTransform>();
    return rt ? std::max(1.0f, rt->size().x * 0.5f) : 50.0f;
}

void VirtualStick::follow(const PointerEventData& e) {
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return;
    Rect r = rt->screenRect();
    Vec2 c = r.center();
    // Converts the radius to pixels by the ratio of drawn to laid-out width: 100 units drawn 150
    // pixels wide turn a radius of 50 into 75.
    float px = radiusUnits() * (rt->size().x > 0 ? r.w / rt->size().x : 1.0f);
    // y is subtracted the other way round, so pushing the stick up the screen gives a positive
    // value. Beyond the radius the direction is kept and the length cut to 1.
    Vec2 v{(e.screenPosition.x - c.x) / px, (c.y - e.screenPosition.y) / px};
    float len = v.length();
    set(len > 1 ? v * (1 / len) : v);
}

void VirtualStick::onPointerDown(PointerEventData& e) {
    // The first finger keeps the stick until it lifts; a second finger neither moves nor releases
    // it.
    if (owner) return;
    owner = e.fingerId;
    follow(e);
}

void VirtualStick::onPointerUp(PointerEventData& e) {
    if (!owner || *owner != e.fingerId) return;
    owner.reset();
    set({});
}

void VirtualStick::set(Vec2 v) {
    current = v;
    // The steering input and the knob are set together, so a release with a zero vector both stops
    // the steering and centres the knob.
    engine().input().setSteering(SteerSource::Touch, v);
    if (RectTransform* k = knob.get()) k->anchoredPosition = v * radiusUnits();
}

// ---- the system ----

GameObject* pointerReceiver(GameObject* go) {
    // The nearest object upwards, starting with go itself, that has an active handler. A press on
    // a label inside a button therefore reaches the button.
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
        for (auto& c : t->gameObject().components())
            if (c->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) return &t->gameObject();
    }
    return nullptr;
}

Ui::Ui(Engine& e) : eng(e) {
    // Both callbacks capture this, so the object must stay at its address while they are
    // registered, and the destructor has to withdraw both.
    hook = eng.addHook(Phase::Input, [this] { pointerStep(); });
    eng.setHoldCheck([this] { return holdsGame(); });
}

Ui::~Ui() {
    eng.removeHook(hook);
    eng.setHoldCheck({});
}

// At least one pixel a side, since screenToReference divides by these.
void Ui::setScreenSize(int w, int h) { screen = {static_cast<float>(std::max(1, w)), static_cast<float>(std::max(1, h))}; }

void Ui::setSafeArea(SafeArea a) {
    // Negative, infinite and NaN insets count as none.
    auto side = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    safe = {side(a.left), side(a.top), side(a.right), side(a.bottom)};
}

Rect Ui::layoutArea() const {
    // Capped when used, not when set: the screen may turn or be resized under the same inset.
    float l = std::min(safe.left, screen.x * 0.25f), r = std::min(safe.right, screen.x * 0.25f);
    // With a quarter as the most for one side, at least half of the screen is left along either
    // axis.
    float t = std::min(safe.top, screen.y * 0.25f), b = std::min(safe.bottom, screen.y * 0.25f);
    Rect a{l, t, screen.x - l - r, screen.y - t - b};
    // An area outside the aspect limits loses the excess on its longer side and stays centred: a
    // width of 1000 cut to 800 moves x by 100. The strips left over are what bleed reaches into.
    if (a.w > a.h * kWidestAspect) {
        float w = a.h * kWidestAspect;
        a.x += (a.w - w) * 0.5f;
        a.w = w;
    } else if (a.w < a.h * kNarrowestAspect) {
        float h = a.w / kNarrowestAspect;
        a.y += (a.h - h) * 0.5f;
        a.h = h;
    }
    return a;
}

// Input positions are in a 1280x720 frame stretched over the whole screen, each axis by itself. On
// 1920x1080, (640, 360) becomes (960, 540). Insets play no part.
Vec2 Ui::referenceToScreen(Vec2 p) const { return {p.x * screen.x / 1280.0f, p.y * screen.y / 720.0f}; }
Vec2 Ui::screenToReference(Vec2 p) const { return {p.x * 1280.0f / screen.x, p.y * 720.0f / screen.y}; }

void Ui::addCanvas(Canvas& c) {
    // Removing before adding prevents duplicates and puts the canvas last, which bringToFront
    // relies on. References to canvases that are gone are dropped along the way.
    std::erase_if(canvases, [&](const Ref<Canvas>& r) { return !r || r.get() == &c; });
    canvases.emplace_back(c);
}
void Ui::bringToFront(Canvas& c) {
    // Ties in sorting order go by registration: the last one registered is on top.
    auto it = std::find_if(canvases.begin(), canvases.end(), [&](const Ref<Canvas>& r) { return r.get() == &c; });
    // A canvas that is not registered stays out; this does not add it.
    if (it != canvases.end()) addCanvas(c);
}
void Ui::removeCanvas(Canvas& c) {
    std::erase_if(canvases, [&](const Ref<Canvas>& r) { return !r || r.get() == &c; });
}

namespace {
// Lowest order first, so the last one is on top. Canvases A, B and C registered in that order with
// sorting orders 0, 5 and 0 come out as A, C, B.
void rootCanvasesInOrder(const std::vector<Ref<Canvas>>& canvases, std::vector<Canvas*>& out) {
    out.clear();
    for (auto& r : canvases)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    // Stable by insertion: a handful of canvases, and no buffer to take each frame.
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && out[j]->sortingOrder < out[j - 1]->sortingOrder; --j) std::swap(out[j - 1], out[j]);
}
}  // namespace

std::vector<Canvas*> Ui::canvasesInOrder() const {
    std::vector<Canvas*> out;
    rootCanvasesInOrder(canvases, out);
    return out;
}

namespace {

const Modal* modalOn(const GameObject& go) {
    // Asked for every UI object of every frame's draw list: no list is made.
    for (auto& c : go.components())
        if (auto* m = dynamic_cast<const Modal*>(c.get()); m && m->enabled()) return m;
    return nullptr;
}

bool inside(const GameObject& go, const GameObject& ancestor) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

// The nearest canvas that forms its own drawing group, which may be nested; its sortingOrder and
// overModals apply to the object.
Canvas* rootCanvasOf(const GameObject& go) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (Canvas* c = enabledCanvas(t->gameObject()); c && c->isRootCanvas()) return c;
    return nullptr;
}

/// On its way out at the end of the frame (a second copy of a kept manager giving way): it is
/// neither drawn nor on the stack for its last frame.
bool goingAway(const GameObject& go) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (t->gameObject().destroyRequested()) return true;
    return false;
}

bool up(const Modal* m) { return m && m->isActiveAndEnabled() && !goingAway(m->gameObject()); }

/// What one walk over a canvas leaves out: waiting panels, and cards while a panel is up.
struct Pass {
    const GameObject* top = nullptr;  // the panel on top
    bool drawTop = false;             // this walk draws it where it lies
};

/// Left out of this walk: a panel that is not drawn here, a card while a panel is up.
bool leftOut(const GameObject& go, const Pass& pass) {
    const Modal* m = modalOn(go);
    if (!m) return false;
    if (m->kind() == Modal::Kind::Card) return pass.top != nullptr;
    // A panel is left out even when it is on top unless drawTop is set, because drawList then
    // walks it separately.
    return !(pass.drawTop && &go == pass.top);
}

Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that do not meet give zero width or height, not a negative one, so nested masks
    // can go on intersecting.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool masks(const GameObject& go) {
    for (auto& c : go.components())
        if (auto* m = dynamic_cast<const RectMask2D*>(c.get()); m && m->enabled()) return true;
    return false;
}

// An object's graphics are added before those of its children, and children in their order, so
// later items lie over earlier ones. The hit tests depend on this when they read the list
// backwards.
void walk(const GameObject& go, const Node& n, Vec2 screen, int order, const Pass& pass, std::optional<Rect> clip,
          std::vector<UiDrawItem>& out) {
    Rect r = toScreen(n, screen);
    // clip is passed by value: a mask narrows its own object and everything walked beneath it, but
    // not its siblings.
    if (masks(go)) clip = clip ? intersect(*clip, r) : r;
    // Texts stay in the layout area; pictures and plain rectangles on its edges reach the screen's.
    Rect full = toScreen(bled(n), screen);
    for (auto& c : go.components())
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->isActiveAndEnabled())
            out.push_back({g, dynamic_cast<const Text*>(g) ? r : full, n.scale, order, clip});
    for (Transform* k : go.transform().children()) {
        const GameObject& child = k->gameObject();
        if (!child.activeInHierarchy()) continue;
        if (Canvas* c = enabledCanvas(child); c && c->overrideSorting) continue;  // its own group
        if (child.destroyRequested() || leftOut(child, pass)) continue;
        walk(child, childNode(n, child), screen, order, pass, clip, out);
    }
}
}  // namespace

void Modal::reflect(TypeBuilder<Modal>& t) { t.property("kind", &Modal::kind, &Modal::setKind); }
void Modal::setKind(Kind kind) {
    if (k == kind) return;
    k = kind;
    // The two kinds are kept in separate lists and openModal reads the kind, so the new one must
    // be stored before registering again. The modal becomes the newest of its list.
    if (isActiveAndEnabled()) engine().service<Ui>().openModal(*this);
}
void Modal::onEnable() { engine().service<Ui>().openModal(*this); }
void Modal::onDisable() {
    if (auto* ui = engine().findService<Ui>()) ui->closeModal(*this);
}

void ModalHold::onEnable() { engine().service<Ui>().addHold(); }
void ModalHold::onDisable() {
    if (auto* ui = engine().findService<Ui>()) ui->removeHold();
}

void Ui::openModal(Modal& m) {
    // Taken out of both lists first: reopening moves a modal to the top without a duplicate, and a
    // changed kind leaves no entry in the old list.
    closeModal(m);
    if (m.kind() == Modal::Kind::Card) {
        cards.emplace_back(m);
        return;
    }
    // The newest on top, a tip that comes by itself too: it shows at once, and what it covers
    // waits until its button.
    modals.emplace_back(m);
}

void Ui::closeModal(Modal& m) {
    auto gone = [&](const Ref<Modal>& r) { return !r || r.get() == &m; };
    std::erase_if(modals, gone);
    std::erase_if(cards, gone);
}

GameObject* Ui::topModal() const {
    // Newest first, passing over those that are inactive or about to be destroyed.
    for (auto it = modals.rbegin(); it != modals.rend(); ++it)
        if (Modal* m = it->get(); up(m)) return &m->gameObject();
    return nullptr;
}

// The topmost panel comes first here, while cardsUp lists the oldest first.
std::vector<GameObject*> Ui::modalStack() const {
    std::vector<GameObject*> out;
    for (auto it = modals.rbegin(); it != modals.rend(); ++it)
        if (Modal* m = it->get(); up(m)) out.push_back(&m->gameObject());
    return out;
}

std::vector<GameObject*> Ui::cardsUp() const {
    std::vector<GameObject*> out;
    for (auto& r : cards)
        if (Modal* m = r.get(); up(m)) out.push_back(&m->gameObject());
    return out;
}

bool Ui::drawn(const GameObject& go) const {
    const GameObject* top = topModal();
    // The nearest screen around it decides: a panel is drawn only on top; a card only while
    // no panel is up, or inside the one on top.
    for (const Transform* t = &go.transform(); t; t = t->parent()) {
        const Modal* m = modalOn(t->gameObject());
        if (!m) continue;
        // The innermost panel settles it: an object in a panel that is itself nested in the top
        // one is not drawn with the top one.
        if (m->kind() != Modal::Kind::Card) return &t->gameObject() == top;
        // A card that passes does not end the search, as it may lie inside a panel further up.
        if (top && !inside(t->gameObject(), *top)) return false;
    }
    return true;
}

bool Ui::takesInput(const GameObject& go) const {
    if (!go.activeInHierarchy() || !drawn(go)) return false;
    const GameObject* top = topModal();
    // With a panel up, input is limited to what lies inside it and to canvases marked overModals,
    // which are drawn over it.
    if (!top || inside(go, *top)) return true;
    Canvas* c = rootCanvasOf(go);
    return c && c->overModals;
}

std::vector<UiDrawItem> Ui::drawList() const {
    std::vector<UiDrawItem> out;
    drawList(out);
    return out;
}

void Ui::drawList(std::vector<UiDrawItem>& out) const {
    // Every canvas in its order, then the panel on top over all of them but the canvases drawn
    // over the panels (the host's own screens, the touch report).
    out.clear();
    // A member buffer is reused so that a draw list per frame does not allocate a new canvas list.
    rootCanvasesInOrder(canvases, orderScratch);
    const Screen s{screen, layoutArea()};
    GameObject* top = topModal();
    Canvas* topCanvas = top ? rootCanvasOf(*top) : nullptr;
    // A panel on an overModals canvas is drawn in place during the second canvas pass. The
    // separate walk below is for the other panels, so a panel is not drawn twice.
    bool topOver = topCanvas && topCanvas->overModals;
    auto canvasPass = [&](bool over) {
        for (Canvas* c : orderScratch) {
            if (c->overModals != over) continue;
            const GameObject& go = c->gameObject();
            // drawTop equals over: the first pass leaves the top panel for its own walk, the
            // second lets it through.
            if (goingAway(go) || leftOut(go, Pass{top, over})) continue;
            Node n;
            if (!nodeOf(go, s, n)) continue;
            walk(go, n, screen, c->sortingOrder, Pass{top, over}, std::nullopt, out);
        }
    };
    canvasPass(false);
    if (top && !topOver) {
        Node n;
        // Starting at the panel with no clip frees it from the masks of its ancestors, while its
        // layout still comes from them.
        if (nodeOf(*top, s, n)) walk(*top, n, screen, topCanvas ? topCanvas->sortingOrder : 0, Pass{top, true}, std::nullopt, out);
    }
    canvasPass(true);
}

std::vector<GameObject*> Ui::raycastAll(Vec2 p) const {
    std::vector<GameObject*> out;
    auto items = drawList();
    // Back to front, so the topmost graphic comes first. An object with several matching graphics
    // can appear more than once.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->graphic->raycastTarget && it->covers(p) && takesInput(it->graphic->gameObject()))
            out.push_back(&it->graphic->gameObject());
    return out;
}

Ui::Hit Ui::hitTest(Vec2 p) const {
    // Under a panel nothing else takes the pointer: the panel's own dimming or nothing at all.
    auto items = drawList();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->graphic->raycastTarget && it->covers(p) && takesInput(it->graphic->gameObject())) {
            GameObject* g = &it->graphic->gameObject();
            // The first match ends the search even when no handler is found for it: a plain
            // raycast target blocks what lies behind.
            return {g, pointerReceiver(g)};
        }
    return {};
}

void Ui::dispatch(GameObject* receiver, PointerStep step, PointerEventData& e) {
    if (!receiver) return;
    // References are gathered before any handler runs, since a handler may destroy components or
    // change the list being walked.
    std::vector<Ref<Component>> targets;
    for (auto& c : receiver->components())
        if (dynamic_cast<PointerHandler*>(c.get())) targets.emplace_back(c.get());
    // Indexed by the step's number, so the names must keep the order of PointerStep.
    static const char* const names[] = {"onPointerDown", "onPointerUp", "onPointerClick", "onDrag"};
    for (auto& r : targets) {
        Component* c = r.get();
        // Checked right before the call, because an earlier handler may have destroyed or disabled
        // this one.
        if (!c || !c->isActiveAndEnabled()) continue;
        auto* h = dynamic_cast<PointerHandler*>(c);
        c->engine().safeCall(*c, names[static_cast<int>(step)], [&] {
            switch (step) {
                case PointerStep::Down: h->onPointerDown(e); break;
                case PointerStep::Up: h->onPointerUp(e); break;
                case PointerStep::Click: h->onPointerClick(e); break;
                case PointerStep::Drag: h->onDrag(e); break;
            }
        });
    }
}

// The laid-out rectangle in the 1280x720 frame with y down, without the bleed that pictures may be
// drawn with.
std::optional<Rect> Ui::referenceRect(const GameObject& go) const {
    Node n;
    if (!nodeOf(go, {screen, layoutArea()}, n)) return std::nullopt;
    Rect r = toScreen(n, screen);
    Vec2 a = screenToReference({r.x, r.y}), b = screenToReference({r.x + r.w, r.y + r.h});
    return Rect{a.x, a.y, b.x - a.x, b.y - a.y};
}

// Presses the centre of the target through the same hit test as a finger. ok means the target or
// its receiver was hit; delivered adds that a receiver exists and none of its enabled Selectables
// is switched off. The checks run from the plainest cause to the least obvious, so the error names
// the first obstacle.
TapResult Ui::tap(GameObject& target) {
    TapResult r;
    if (!target.activeInHierarchy()) {
        r.error = "object " + target.name() + " is not active";
        return r;
    }
    Node n;
    if (!nodeOf(target, {screen, layoutArea()}, n)) {
        r.error = "object " + target.name() + " is not on a canvas";
        return r;
    }
    if (!takesInput(target)) {
        GameObject* top = topModal();
        r.error = "object " + target.name() + " waits under " + (top ? top->name() : std::string("a panel"));
        return r;
    }
    Rect rect = toScreen(n, screen);
    if (rect.w <= 0 || rect.h <= 0) {
        r.error = "object " + target.name() + " has an empty rectangle";
        return r;
    }
    Vec2 p = rect.center();
    Hit h = hitTest(p);
    auto at = [&] {
        Vec2 q = screenToReference(p);
        return "(" + std::to_string(std::lround(q.x)) + ", " + std::to_string(std::lround(q.y)) + ")";
    };
    if (!h.graphic) {
        r.error = "tap on " + target.name() + " at " + at() + " hits nothing";
        return r;
    }
    GameObject* got = h.receiver ? h.receiver : h.graphic;
    // Either end may be the target: naming a button whose label is hit works, and so does naming
    // the label.
    if (got != &target && h.graphic != &target) {
        r.hit = got->name();
        r.error = "tap on " + target.name() + " at " + at() + " hits " + got->name();
        return r;
    }
    r.ok = true;
    r.hit = got->name();
    if (!h.receiver) return r;
    r.delivered = true;
    // Judged before the events go out, since the click itself may disable the control. The events
    // are sent in either case.
    for (auto* s : h.receiver->getComponents<Selectable>())
        if (s->enabled() && !s->isInteractable()) r.delivered = false;
    // The handlers may destroy the receiver, so the reference is checked again before Up and
    // before Click.
    Ref<GameObject> keep(h.receiver);
    PointerEventData e{screenToReference(p), p, h.graphic};
    dispatch(h.receiver, PointerStep::Down, e);
    if (keep) dispatch(keep.get(), PointerStep::Up, e);
    if (keep) dispatch(keep.get(), PointerStep::Click, e);
    return r;
}

TapResult Ui::tap(std::string_view nameOrPath) {
    GameObject* go = eng.find(nameOrPath, true);
    if (!go) {
        TapResult r;
        r.error = "no object " + std::string(nameOrPath);
        return r;
    }
    return tap(*go);
}

void Ui::pointerStep() {
    // A copy: a handler may feed input while we walk the fingers.
    std::vector<Touch> fingers = eng.input().touches();
    for (const Touch& t : fingers) {
        Vec2 sp = referenceToScreen(t.position);
        auto it = std::find_if(presses.begin(), presses.end(), [&](const Press& p) { return p.fingerId == t.fingerId; });
        switch (t.phase) {
            case TouchPhase::Began: {
                Hit h = hitTest(sp);
                // The press is kept even when nothing was hit, so later phases know the finger. A
                // finger that begins again without an end reuses its entry.
                if (it == presses.end()) it = presses.insert(presses.end(), Press{t.fingerId, {}, sp});
                // The press is filled in before the dispatch; it is not used afterwards, as a
                // handler could change the list it points into.
                it->receiver = h.receiver;
                it->last = sp;
                PointerEventData e{t.position, sp, h.graphic, t.fingerId};
                dispatch(h.receiver, PointerStep::Down, e);
                break;
            }
            case TouchPhase::Moved:
                if (it != presses.end() && it->receiver && !takesInput(*it->receiver)) {
                    // A panel came up over what the finger holds: it lets go there, no click.
                    Ref<GameObject> held = it->receiver;
                    // Cleared before the Up is sent, so this finger brings no drag, second Up or
                    // click until it begins again.
                    it->receiver = {};
                    PointerEventData e{t.position, sp, nullptr, t.fingerId};
                    dispatch(held.get(), PointerStep::Up, e);
                    break;
                }
                // Drags go to the object that took the press, even when the finger has left it,
                // and are skipped while the position is unchanged.
                if (it != presses.end() && it->receiver && !(sp == it->last)) {
                    it->last = sp;
                    PointerEventData e{t.position, sp, nullptr, t.fingerId};
                    dispatch(it->receiver.get(), PointerStep::Drag, e);
                }
                break;
            case TouchPhase::Stationary: break;
            case TouchPhase::Ended: {
                if (it == presses.end()) break;
                Ref<GameObject> pressed = it->receiver;
                // Erased before any handler runs, with the receiver copied out, because the
                // iterator is invalid from here on.
                presses.erase(it);
                if (!pressed) break;
                // Looked up before the Up is sent, so whether it was a click depends on what lay
                // under the finger before the handlers changed anything.
                Hit h = hitTest(sp);
                PointerEventData e{t.position, sp, h.graphic, t.fingerId};
                dispatch(pressed.get(), PointerStep::Up, e);
                // A finger that slid off the control lets go without a click.
                if (pressed && h.receiver == pressed.get()) dispatch(h.receiver, PointerStep::Click, e);
                break;
            }
        }
    }
    // A finger gone without an up (the input was reset) lets go where it was last seen.
    for (std::size_t i = 0; i < presses.size();) {
        // The index stays put after an erase, as the next press slides into the same place.
        if (eng.input().touch(presses[i].fingerId)) { ++i; continue; }
        Press p = presses[i];
        presses.erase(presses.begin() + static_cast<std::ptrdiff_t>(i));
        if (!p.receiver) continue;
        PointerEventData e{screenToReference(p.last), p.last, nullptr, p.fingerId};
        dispatch(p.receiver.get(), PointerStep::Up, e);
    }
}

FontSystem& Ui::fonts() {
    // Built at the first request, so a run that asks for no fonts does not pay for them; later
    // calls return the same object.
    if (!fontSystem) fontSystem = std::make_unique<FontSystem>(eng.log(), "Noto Sans CJK SC", fontFile);
    return *fontSystem;
}

}  // namespace engine
