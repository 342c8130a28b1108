// The retained UI: rect transforms, canvases, images, texts, outlines and the controls
// (button, toggle, slider, scroll bar), with pointer events by hit-testing in draw order.
//
// Layout and hit-testing are plain code and run headless; the renderer draws the same
// draw list when there is a window. Screens that take the screen (panels, dialogs, tips) carry a
// `Modal`: one of them is up at a time, the newest on top and alone taking the pointer, the
// others waiting unseen; banners and cards over the game wait while one is up; in a level
// (`ModalHold`) a screen up holds the game. Canvas units are those of the reference resolution
// (1280×720 unless a canvas says otherwise); y grows upwards inside a canvas, as designers
// place things, while screen rectangles and pointer positions have their origin top left.
// Rotations of UI objects are ignored; scales are honoured.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/listeners.h"
#include "engine/ui/sprite.h"

namespace engine {

class Ui;
class FontSystem;

/// Screen rectangle in pixels, origin top left.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  ///< top-left corner and size
    /// Inside, edges included.
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    /// Middle point.
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr bool operator==(const Rect&) const = default;
};

/// Pixels along each edge of the screen that no control or text may cover: a notch, a camera
/// hole, rounded corners. Backgrounds still reach the screen's edge.
struct SafeArea {
    float left = 0, top = 0, right = 0, bottom = 0;  ///< pixels
    constexpr bool operator==(const SafeArea&) const = default;
};

/// The screen shapes layouts are made for: landscape, from 4:3 to 21:9. A screen of another
/// shape (a portrait window, a 32:9 monitor) lays canvases out in the middle band of these.
inline constexpr float kNarrowestAspect = 4.0f / 3.0f;
inline constexpr float kWidestAspect = 21.0f / 9.0f;

/// Where a text sits in its box (also the anchor of 3D text).
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
/// Wrap at the box width, or run past it.
enum class HorizontalWrapMode { Wrap, Overflow };
/// Drop lines below the box, or run past it.
enum class VerticalWrapMode { Truncate, Overflow };
/// Italic draws upright: the CJK font has no slanted face.
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

/// Where a UI element sits inside its parent's rectangle: anchors, pivot, position and size.
class RectTransform : public Component {
public:
    static constexpr std::string_view typeName = "RectTransform";
    static void reflect(TypeBuilder<RectTransform>& t);

    Vec2 anchorMin{0.5f, 0.5f};  ///< fraction of the parent's rectangle, (0,0) bottom left
    Vec2 anchorMax{0.5f, 0.5f};  ///< fraction of the parent's rectangle, (1,1) top right
    Vec2 pivot{0.5f, 0.5f};      ///< fraction of this rectangle that the position places
    Vec2 anchoredPosition;       ///< pivot offset from the anchor point, canvas units
    Vec2 sizeDelta{100, 100};    ///< size beyond the anchors' span, canvas units

    /// Both anchors at `a`.
    void setAnchor(Vec2 a) { anchorMin = anchorMax = a; }
    /// Fills the parent with the given inset (left, bottom, right, top) in canvas units.
    void stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
    /// Size in canvas units as laid out in the parent (scale not applied).
    Vec2 size() const;
    /// On-screen rectangle in pixels, origin top left; empty when not under a canvas.
    Rect screenRect() const;
};

/// Fixed pixels per unit, or scaled to fit the reference resolution.
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
/// How ScaleWithScreenSize follows a screen of another shape: blend width and height, or
/// keep the whole reference resolution in view (the canvas only ever grows past it).
enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

/// A UI root: its subtree is laid out over the screen's layout area (Ui::layoutArea) and drawn
/// in `sortingOrder` (higher on top). A canvas inside another draws with its parent unless it
/// overrides sorting. Images whose edges lie on the area's edges reach on to the screen's
/// (backgrounds and dimming fill the screen; what is on them stays inside the area).
class Canvas : public Component {
public:
    static constexpr std::string_view typeName = "Canvas";
    static void reflect(TypeBuilder<Canvas>& t);

    int sortingOrder = 0;  ///< draw order among canvases, higher on top
    bool overrideSorting = false;  ///< a nested canvas with its own draw order
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;  ///< how units map to pixels
    Vec2 referenceResolution{1280, 720};  ///< the screen the layout was made for
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;  ///< how another shape of screen is met
    float matchWidthOrHeight = 0.5f;  ///< MatchWidthOrHeight: 0 follows the width, 1 the height
    float constantScale = 1;          ///< pixels per unit with ConstantPixelSize
    /// Drawn over the panel on top, as the host's own screens and the touch report are.
    bool overModals = false;

    /// Pixels per canvas unit for a layout area of w×h pixels.
    float scaleFor(Vec2 area) const;
    /// Pixels per canvas unit now.
    float scaleFactor() const;
    /// Draws as its own group (a root, or a nested canvas that overrides sorting).
    bool isRootCanvas() const;
    void onEnable() override;
    void onDisable() override;
};

/// Something drawn on a canvas; a raycast target unless switched off.
class Graphic : public Component {
public:
    static constexpr std::string_view typeName = "Graphic";
    static void reflect(TypeBuilder<Graphic>& t);

    Color color;                ///< tint (pictures) or fill (plain rectangles, text)
    bool raycastTarget = true;  ///< takes the pointer; off lets it through to what is below
    /// Tint of the control that drives this graphic (pressed, non-interactable); set by the control.
    Color stateTint;
    /// Colour drawn: colour times the control's tint.
    Color drawColor() const { return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b, color.a * stateTint.a}; }
};

/// A picture or a plain coloured rectangle.
class Image : public Graphic {
public:
    static constexpr std::string_view typeName = "Image";
    static void reflect(TypeBuilder<Image>& t);
    /// Whole picture, or the part `fillAmount` shows.
    enum class Type { Simple, Filled };

    SpritePtr sprite;  ///< none: a plain rectangle of `color`
    Type type = Type::Simple;  ///< whole or partly filled
    float fillAmount = 1;  ///< Filled: fraction shown from the left
};

/// A UTF-8 text label laid out inside its rectangle.
class Text : public Graphic {
public:
    static constexpr std::string_view typeName = "Text";
    static void reflect(TypeBuilder<Text>& t);

    /// Labels start dark grey, as designers expect.
    Text() { color = {0.196f, 0.196f, 0.196f, 1}; }
    std::string text;  ///< UTF-8; "\n" breaks the line
    int fontSize = 14;  ///< canvas units
    FontStyle fontStyle = FontStyle::Normal;  ///< bold uses the bold face
    TextAnchor alignment = TextAnchor::UpperLeft;  ///< where the lines sit in the box
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;  ///< wrap or run past the box
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;  ///< drop or show lines below the box
    float lineSpacing = 1;  ///< times the font's line height
    /// Drawn with the bold face.
    bool bold() const { return fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic; }
};

/// Draws its object's graphic four more times, shifted by ±distance, in the effect colour.
class Outline : public Component {
public:
    static constexpr std::string_view typeName = "Outline";
    static void reflect(TypeBuilder<Outline>& t);

    Color effectColor{0, 0, 0, 0.5f};  ///< colour of the outline copies
    Vec2 effectDistance{1, -1};  ///< canvas units
};

/// Cuts what is drawn on its object and under it to its rectangle, and what the pointer hits
/// there: a card that slides open shows more of its content as it grows, laid out as when open.
class RectMask2D : public Component {
public:
    static constexpr std::string_view typeName = "RectMask2D";
    static void reflect(TypeBuilder<RectMask2D>&) {}
};

/// How a screen shares the screen with the others (the Ui's modal stack).
class Modal : public Component {
public:
    static constexpr std::string_view typeName = "Modal";
    static void reflect(TypeBuilder<Modal>& t);
    enum class Kind {
        Panel,  ///< opened by the player or the game: on top of whatever is up
        Tip,    ///< opened by a timer or the host: on top at once too, over any panel up
        Card,   ///< a banner or card over the game: never takes the screen, waits while a panel is up
    };

private:
    Kind k = Kind::Panel;

public:
    Kind kind() const { return k; }
    /// Changes the kind; a screen already up takes its new place.
    void setKind(Kind kind);

    void onEnable() override;
    void onDisable() override;
};

/// In a scene whose game must not run on under its screens (a level): while it is enabled, any
/// panel, dialog or tip up holds the game's clock (`Time::held`); cards do not. The time scale
/// is left alone, so what pauses and restores it works as before.
class ModalHold : public Component {
public:
    static constexpr std::string_view typeName = "ModalHold";
    static void reflect(TypeBuilder<ModalHold>&) {}
    void onEnable() override;
    void onDisable() override;
};

/// What a pointer event carries.
struct PointerEventData {
    Vec2 position;        ///< reference frame, origin top left
    Vec2 screenPosition;  ///< pixels, origin top left
    GameObject* hitObject = nullptr;  ///< the raycast target under the pointer
    int fingerId = kMouseFinger;      ///< which finger (or the mouse) sent it
};

/// A component that reacts to the pointer on its object (or on graphics below it that have no
/// handler of their own). Inherit it next to Component.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    /// Pressed over this object.
    virtual void onPointerDown(PointerEventData&) {}
    /// Released, wherever the pointer is now.
    virtual void onPointerUp(PointerEventData&) {}
    /// Pressed and released over the same object.
    virtual void onPointerClick(PointerEventData&) {}
    /// Moved while pressed (the press's object keeps receiving it).
    virtual void onDrag(PointerEventData&) {}
};

/// Base of the controls: interactable flag and normal / pressed / disabled looks.
class Selectable : public Component, public PointerHandler {
public:
    static constexpr std::string_view typeName = "Selectable";
    static void reflect(TypeBuilder<Selectable>& t);
    /// The look the control shows.
    enum class State { Normal, Pressed, Disabled };

    /// Takes taps (when also enabled and active).
    bool interactable() const { return interactableFlag; }
    void setInteractable(bool on);
    /// Interactable, enabled and active: it takes pointer input.
    bool isInteractable() const { return interactableFlag && isActiveAndEnabled(); }
    /// Disabled when not interactable, pressed while the pointer holds it.
    State state() const;

    Ref<Graphic> targetGraphic;  ///< tinted by state; defaults to the graphic on this object
    Color normalColor{1, 1, 1, 1};                  ///< tint at rest
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};     ///< tint while held
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};  ///< tint when not interactable

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onPointerDown(PointerEventData&) override;
    void onPointerUp(PointerEventData&) override;

protected:
    void refreshLook();
    bool pressed = false;

private:
    bool interactableFlag = true;
};

/// A push button with its click listeners.
class Button : public Selectable {
public:
    static constexpr std::string_view typeName = "Button";
    static void reflect(TypeBuilder<Button>& t);

    ListenerList<> onClick;  ///< scene-bound listeners first, then those added by code
    void onPointerClick(PointerEventData&) override;
    /// Clicks as a tap would, if interactable.
    void press();
};

/// An on/off switch; `onValueChanged` fires on every change, also when set from code.
class Toggle : public Selectable {
public:
    static constexpr std::string_view typeName = "Toggle";
    static void reflect(TypeBuilder<Toggle>& t);

    /// On or off.
    bool isOn() const { return on; }
    /// Changes and tells the listeners (only on a change).
    void setIsOn(bool v);
    /// Changes quietly (restoring a saved state).
    void setIsOnWithoutNotify(bool v);
    Ref<Graphic> graphic;  ///< the check mark, shown while on
    ListenerList<bool> onValueChanged;  ///< hears the new state, on and off alike

    void onEnable() override;
    void onPointerClick(PointerEventData&) override;

private:
    void refreshMark();
    bool on = true;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

/// A value between min and max, set by dragging along the control.
class Slider : public Selectable {
public:
    static constexpr std::string_view typeName = "Slider";
    static void reflect(TypeBuilder<Slider>& t);

    /// Range and rounding; changing them pulls the value in (listeners hear it).
    float minValue() const { return minV; }
    float maxValue() const { return maxV; }
    bool wholeNumbers() const { return whole; }
    /// Current value.
    float value() const { return val; }
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool v);
    /// Clamped to min…max (rounded when whole numbers); listeners hear a change.
    void setValue(float v);
    /// As setValue, without telling the listeners.
    void setValueWithoutNotify(float v);
    /// Value as a fraction of the range.
    float normalizedValue() const;
    void setNormalizedValue(float t) { setValue(minV + (maxV - minV) * t); }

    SliderDirection direction = SliderDirection::LeftToRight;  ///< where the minimum is
    Ref<RectTransform> fillRect;    ///< stretched from the start to the value
    Ref<RectTransform> handleRect;  ///< placed at the value
    ListenerList<float> onValueChanged;  ///< hears the new value

    void onEnable() override;
    void onPointerDown(PointerEventData&) override;
    void onDrag(PointerEventData&) override;

private:
    void set(float v, bool notify);
    void placeParts();
    void fromPointer(const PointerEventData& e);
    float minV = 0, maxV = 1, val = 0;
    bool whole = false;
};

/// A scroll bar: a handle of `size` (fraction of the track) at `value` (0…1).
class Scrollbar : public Selectable {
public:
    static constexpr std::string_view typeName = "Scrollbar";
    static void reflect(TypeBuilder<Scrollbar>& t);

    /// Position of the handle, 0…1; listeners hear a change.
    float value() const { return val; }
    void setValue(float v);
    /// Handle length as a fraction of the track, 0…1.
    float size() const { return sz; }
    void setSize(float v);
    /// Values it snaps to (0 or 1: none).
    int numberOfSteps() const { return steps; }
    void setNumberOfSteps(int n);

    SliderDirection direction = SliderDirection::LeftToRight;  ///< where value 0 is
    Ref<RectTransform> handleRect;                             ///< placed and sized by value and size
    ListenerList<float> onValueChanged;                        ///< hears the new value

    void onEnable() override;
    void onPointerDown(PointerEventData&) override;
    void onDrag(PointerEventData&) override;

private:
    void set(float v, bool notify);
    void placeHandle();
    float val = 0, sz = 0.2f, grab = 0;
    int steps = 0;
};

/// The on-screen stick of a level's touch controls: dragging away from its centre steers
/// (the touch steering source); letting go centres it.
class VirtualStick : public Component, public PointerHandler {
public:
    static constexpr std::string_view typeName = "VirtualStick";
    static void reflect(TypeBuilder<VirtualStick>& t);

    Ref<RectTransform> knob;  ///< follows the finger, at most `radius` from the centre
    float radius = 0;         ///< canvas units; 0: half the stick's width
    /// Current deflection, x right, y up, length ≤ 1.
    Vec2 value() const { return current; }

    // The finger that first pressed it steers; others landing on it are ignored until it lifts.
    void onPointerDown(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override {
        if (owner && *owner == e.fingerId) follow(e);
    }
    void onPointerUp(PointerEventData& e) override;
    void onDisable() override {
        owner.reset();
        set({});
    }

private:
    void follow(const PointerEventData& e);
    void set(Vec2 v);
    float radiusUnits() const;
    Vec2 current;
    std::optional<int> owner;
};

/// One thing to draw, in draw order.
struct UiDrawItem {
    const Graphic* graphic = nullptr;  ///< what to draw
    Rect rect;            ///< pixels, origin top left (as drawn and hit: a background's reaches the screen's edge)
    float scale = 1;      ///< pixels per canvas unit (text size, outline distance)
    int canvasOrder = 0;  ///< sorting order of its canvas group
    /// Pixels, origin top left: only this much of it shows and takes the pointer (a RectMask2D
    /// above it); none: all of it.
    std::optional<Rect> clip;
    /// Shows (and hits) at the point.
    bool covers(Vec2 p) const { return rect.contains(p) && (!clip || clip->contains(p)); }
};

/// Result of a tap through hit-testing.
struct TapResult {
    bool ok = false;  ///< the point hit the object
    std::string hit;    ///< name of the object that received the tap (or the graphic hit)
    bool delivered = false;  ///< false when the receiving control was not interactable
    std::string error;  ///< one line when not ok
};

/// The UI system: canvases in draw order, layout, hit-testing and pointer events.
class Ui : public Service {
public:
    /// Made by the first canvas; hooks the pointer into the input step.
    explicit Ui(Engine& e);
    ~Ui() override;

    /// Window size in pixels (1280×720 headless).
    void setScreenSize(int w, int h);
    Vec2 screenSize() const { return screen; }  ///< pixels
    /// The inset controls and text keep clear of, in pixels of the screen; negative or
    /// non-finite sides count as 0. Set by the host (the display's cutout) or by automation.
    void setSafeArea(SafeArea a);
    SafeArea safeArea() const { return safe; }
    /// Where canvases lay out, pixels, origin top left: the screen less the safe-area inset
    /// (each side at most a quarter of the screen), narrowed about its middle to 21:9 or
    /// shortened to 4:3 when it is of another shape.
    Rect layoutArea() const;
    /// Reference-frame point (as Input reports it) to screen pixels, and back.
    Vec2 referenceToScreen(Vec2 p) const;
    Vec2 screenToReference(Vec2 p) const;

    /// Root canvases in draw order (lowest sorting order first; ties in creation order).
    std::vector<Canvas*> canvasesInOrder() const;
    /// Every visible graphic with its rectangle, in draw order (first drawn first).
    std::vector<UiDrawItem> drawList() const;
    /// The same into `out` (cleared first), which keeps its room from frame to frame.
    void drawList(std::vector<UiDrawItem>& out) const;

    /// What a point hits.
    struct Hit {
        GameObject* graphic = nullptr;   ///< the topmost raycast target under the point
        GameObject* receiver = nullptr;  ///< the object whose pointer handlers get the event
    };
    /// Topmost raycast target under a screen point (pixels, origin top left).
    Hit hitTest(Vec2 screenPoint) const;
    /// Every raycast target under the point, topmost first.
    std::vector<GameObject*> raycastAll(Vec2 screenPoint) const;

    /// Press and release at the centre of the object's screen rectangle, through hit-testing,
    /// delivered at once. Fails when the point hits another object or nothing.
    TapResult tap(GameObject& target);
    /// The object's rectangle in the reference frame (as fingers are given), if it is on a canvas.
    std::optional<Rect> referenceRect(const GameObject& go) const;
    /// As tap, finding the object by name or path first.
    TapResult tap(std::string_view nameOrPath);

    /// The font file texts use (a .ttf, .otf or .ttc), set before the first text is laid out;
    /// empty: the platform's default (fontconfig's CJK match on the desktop, the system's CJK
    /// font on a phone).
    void setFontFile(std::string path) { fontFile = std::move(path); }
    /// The fonts behind texts, loaded on first use.
    FontSystem& fonts();
    bool fontsLoaded() const { return fontSystem != nullptr; }  ///< fonts() was used

    /// Draws the canvas over the others of its sorting order (and hit-tests it first).
    void bringToFront(Canvas& c);

    // The modal stack: the panels and tips up, one drawn and taking the pointer at a time.
    /// The panel on top (the one that takes the pointer), or nullptr when none is up.
    GameObject* topModal() const;
    /// The panels and tips up, topmost first.
    std::vector<GameObject*> modalStack() const;
    /// A panel, dialog or tip is up in a scene with an enabled `ModalHold`: the game holds.
    bool holdsGame() const { return holders > 0 && topModal() != nullptr; }
    /// The cards up (banners and cards over the game), shown or waiting.
    std::vector<GameObject*> cardsUp() const;
    /// The object's graphics are drawn now: it is not inside a waiting panel, or a card while a
    /// panel is up (its own active state aside).
    bool drawn(const GameObject& go) const;
    /// A pointer on it reaches it: it is active and drawn, and no panel is up, or it is inside
    /// the one on top, or on a canvas over the panels.
    bool takesInput(const GameObject& go) const;

    // Internal: modals register while enabled.
    void openModal(Modal& m);
    void closeModal(Modal& m);
    // Internal: holds count while enabled.
    void addHold() { ++holders; }
    void removeHold() { --holders; }

    // Internal: canvases register while enabled.
    void addCanvas(Canvas& c);
    void removeCanvas(Canvas& c);

private:
    void pointerStep();
    /// What a pointer did to its receiver, in the handler's terms.
    enum class PointerStep { Down, Up, Click, Drag };
    static void dispatch(GameObject* receiver, PointerStep step, PointerEventData& e);

    Engine& eng;
    Vec2 screen{1280, 720};
    SafeArea safe;
    std::vector<Ref<Canvas>> canvases;
    mutable std::vector<Canvas*> orderScratch;  // the draw list's canvases in order
    std::vector<Ref<Modal>> modals;  // panels and tips, bottom first
    std::vector<Ref<Modal>> cards;
    int holders = 0;  // enabled ModalHolds
    std::unique_ptr<FontSystem> fontSystem;
    std::string fontFile;
    /// What each finger on the screen pressed, and where it was last seen.
    struct Press {
        int fingerId;
        Ref<GameObject> receiver;
        Vec2 last;
    };
    std::vector<Press> presses;
    int hook = 0;
};

/// Object that receives pointer events for a hit on `go`: itself or the nearest ancestor
/// with an enabled pointer handler; nullptr when none.
GameObject* pointerReceiver(GameObject* go);

/// Registers this folder's component types by name (see registerType).
void registerUiTypes();

}  // namespace engine
