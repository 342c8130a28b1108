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
    // New keys go here, before Count: replay files store the number.
    Back,  ///< a phone's back button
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

/// What a finger did, as a touch screen reports it.
enum class FingerAction { Down, Move, Up };

/// The mouse's left button is this finger.
constexpr int kMouseFinger = -1;
/// Finger ids a touch screen (or automation) may use: 0 … kMaxFingers − 1.
constexpr int kMaxFingers = 10;
/// Finger reports (downs, ups, moves; the mouse's and taps' too) waiting for the next input
/// step, at most. A phone sends at most ten fingers, each a down, an up and its moves a frame;
/// a move of a finger whose last waiting report is a move takes that report's place. Past the
/// bound a report is refused (queueFinger returns false): nothing of it is applied or recorded.
constexpr std::size_t kMaxQueuedFingerReports = 256;

/// Who steers: the axis is the strongest of the sources, clamped to length 1.
enum class SteerSource { Keyboard, Gamepad, Touch, Automation, Bot, Count };

/// One feeding call, as a replay keeps it.
struct InputFeed {
    // New kinds go at the end: replay files store the number.
    enum class Kind { Key, Touch, Pointer, PointerMove, Steer, Reset, FingerDown, FingerMove, FingerUp };
    Kind kind = Kind::Key;
    Key key = Key::None;
    bool down = false;
    Vec2 position;  ///< pointer and touch position, or the steering axis
    SteerSource source = SteerSource::Keyboard;
    int finger = 0;  ///< the finger kinds' id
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
    /// The back action went down this frame: a phone's back button, Escape or a gamepad's Start.
    bool backDown() const { return getKeyDown(Key::Back) || getKeyDown(Key::Escape); }
    /// Every finger on the screen this frame, and those lifted this frame (phase Ended), by id.
    const std::vector<Touch>& touches() const { return fingers; }
    /// Touches that began this frame.
    const std::vector<Touch>& touchesBegan() const { return began; }
    int touchCount() const { return static_cast<int>(began.size()); }
    /// Steering axis, x right, y forward, each −1…1.
    Vec2 steering() const;
    Vec2 steering(SteerSource s) const { return steer[static_cast<int>(s)]; }
    /// The finger with this id this frame, if it is down or was lifted this frame.
    const Touch* touch(int fingerId) const;
    /// Where the finger is once everything queued so far has been applied, if it is down then
    /// (what the next feeding call builds on).
    std::optional<Vec2> fingerAfterQueue(int fingerId) const;

    // Feeding. Takes effect at the next input step.
    void queueKey(Key k, bool isDown);
    /// Down at the next frame, up the frame after.
    void queueKeyPress(Key k);
    /// A finger's report, as a touch screen sends it. A finger's down and up each show for a
    /// whole frame: a second change of the same finger waits for the next frame.
    /// False (nothing queued) when kMaxQueuedFingerReports wait already.
    bool queueFinger(int fingerId, FingerAction action, Vec2 position);
    /// A quick tap with a finger not in use: down at the next frame, up the frame after.
    bool queueTouch(Vec2 position);
    /// The mouse's left button (the mouse finger).
    bool queuePointer(Vec2 position, bool isDown);
    /// The mouse moved; it drags only while its button is down.
    bool queuePointerMove(Vec2 position);
    /// Finger reports waiting for the next input step.
    std::size_t queuedFingerReports() const { return fingerQueue.size(); }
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
    struct FingerEvent { int id; FingerAction action; Vec2 pos; };
    // Each finger with reports waiting: where it is once they are applied (down or not), and
    // its last report's place in the queue. At most one per waiting report, so a look-up is
    // bounded by the queue's bound, whatever was sent before.
    struct Waiting { int id; bool down; Vec2 pos; std::size_t last; };
    Waiting* waitingOf(int fingerId);
    const Waiting* waitingOf(int fingerId) const;
    bool pushFinger(const FingerEvent& e);
    void follow(const FingerEvent& e, std::size_t index);
    void rebuildWaiting();
    std::vector<Waiting> waiting;
    static constexpr int kKeys = static_cast<int>(Key::Count);
    std::array<bool, kKeys> down{}, held{}, up{};
    std::vector<KeyEvent> keyQueue, laterKeys;
    std::vector<FingerEvent> fingerQueue;
    std::vector<Touch> fingers;  ///< sorted by id
    std::vector<Touch> began;
    std::array<Vec2, static_cast<int>(SteerSource::Count)> steer{};
    int nextTapFinger = 0;
};

}  // namespace engine
