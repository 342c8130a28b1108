// Keys, touches, pointer and the steering axis. The platform, the automation server and the
// bot feed it the same way; the engine applies what was fed at the input step of a frame.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "math.h"

namespace engine {

enum class Key : int {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Space, Return, Escape, Tab, Backspace,
    Left, Right, Up, Down,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

/// "F", "Space", "Left", "Digit1" or "1", "Escape"… (case-insensitive).
std::optional<Key> keyFromName(std::string_view name);
std::string_view keyName(Key k);

enum class TouchPhase { Began, Moved, Stationary, Ended };
struct Touch {
    int fingerId = 0;
    Vec2 position;  ///< pixels of the 1280×720 reference frame, origin top left
    TouchPhase phase = TouchPhase::Began;
};

/// Who steers: the axis is the strongest of the sources, clamped to length 1.
enum class SteerSource { Keyboard, Gamepad, Touch, Automation, Bot, Count };

/// One feeding call, as a replay keeps it.
struct InputFeed {
    enum class Kind { Key, Touch, Pointer, PointerMove, Steer, Reset };
    Kind kind = Kind::Key;
    Key key = Key::None;
    bool down = false;
    Vec2 position;  ///< pointer and touch position, or the steering axis
    SteerSource source = SteerSource::Keyboard;
};

/// Input state of one frame.
class Input {
public:
    /// Went down this frame.
    bool getKeyDown(Key k) const { return down[idx(k)]; }
    /// Is held.
    bool getKey(Key k) const { return held[idx(k)]; }
    /// Went up this frame.
    bool getKeyUp(Key k) const { return up[idx(k)]; }
    bool anyKeyDown() const;
    /// Touches that began this frame.
    const std::vector<Touch>& touchesBegan() const { return began; }
    int touchCount() const { return static_cast<int>(began.size()); }
    /// Steering axis, x right, y forward, each −1…1.
    Vec2 steering() const;
    Vec2 steering(SteerSource s) const { return steer[static_cast<int>(s)]; }
    /// Pointer (mouse or first finger), reference-frame pixels.
    Vec2 pointerPosition() const { return pointer; }
    bool pointerHeld() const { return pointerIsDown; }
    bool pointerPressed() const { return pointerWentDown; }
    bool pointerReleased() const { return pointerWentUp; }

    // Feeding. Takes effect at the next input step.
    void queueKey(Key k, bool isDown);
    /// Down at the next frame, up the frame after.
    void queueKeyPress(Key k);
    /// A touch that begins at the next frame (also a pointer press and release there).
    void queueTouch(Vec2 position);
    void queuePointer(Vec2 position, bool isDown);
    void queuePointerMove(Vec2 position);
    /// Steering of one source; stays until changed.
    void setSteering(SteerSource s, Vec2 axis);
    /// Clears every held key, touch and steering source.
    void reset();

    /// The engine's input step: applies what was queued since the last one.
    void beginFrame();

    /// Sees every feeding call made while `quiet` is 0: replays record them. The bot feeds
    /// quietly, as a replay runs the bot again.
    std::function<void(const InputFeed&)> feedObserver;
    int quiet = 0;
    /// Makes a recorded feeding call again.
    void feed(const InputFeed& f);

private:
    void report(const InputFeed& f) const {
        if (feedObserver && quiet == 0) feedObserver(f);
    }
    static int idx(Key k) { return static_cast<int>(k); }
    struct KeyEvent { Key key; bool down; };
    struct PointerEvent { Vec2 pos; int kind; };  // 0 up, 1 down, 2 move, 3 touch
    static constexpr int kKeys = static_cast<int>(Key::Count);
    std::array<bool, kKeys> down{}, held{}, up{};
    std::vector<KeyEvent> keyQueue;
    std::vector<PointerEvent> pointerQueue;
    std::vector<Touch> began;
    std::array<Vec2, static_cast<int>(SteerSource::Count)> steer{};
    Vec2 pointer;
    bool pointerIsDown = false, pointerWentDown = false, pointerWentUp = false;
    int nextFinger = 0;
};

}  // namespace engine
