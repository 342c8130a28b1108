#include "input.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace engine {

namespace {
// Indexed by the number of the Key, so the order must follow the enum.
const char* const kNames[] = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z",
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
    "Space", "Return", "Escape", "Tab", "Backspace",
    "Left", "Right", "Up", "Down",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Back",
};
// Catches a key added to only one of the two lists; names in the wrong order would still pass.
static_assert(std::size(kNames) == static_cast<std::size_t>(Key::Count));

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    // A bare digit counts up from Digit0, so "7" gives Digit7; this needs the digit keys to stay
    // consecutive in the enum.
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (name[0] - '0'));
    if (iequals(name, "Enter")) return Key::Return;
    if (iequals(name, "Esc")) return Key::Escape;
    // Starts past None, so the name "None" gives nullopt rather than a key.
    for (int i = 1; i < static_cast<int>(Key::Count); ++i)
        if (iequals(name, kNames[i])) return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view keyName(Key k) {
    int i = static_cast<int>(k);
    return i >= 0 && i < static_cast<int>(Key::Count) ? kNames[i] : "None";
}

bool Input::anyKeyDown() const {
    return std::any_of(down.begin(), down.end(), [](bool b) { return b; });
}

Vec2 Input::steering() const {
    Vec2 best;
    // The longest axis wins and sources are not added up; on a tie the earlier source stays. A
    // winner of (1,1) has length 1.41 and is scaled to about (0.71,0.71).
    for (auto& s : steer)
        if (s.length() > best.length()) best = s;
    float l = best.length();
    return l > 1.0f ? best * (1.0f / l) : best;
}

void Input::queueKey(Key k, bool isDown) {
    // Neither is a real key, and Count would index past the end of the state arrays. Returning
    // before the report also keeps them from the observer.
    if (k == Key::None || k == Key::Count) return;
    report({InputFeed::Kind::Key, k, isDown, {}, SteerSource::Keyboard, 0});
    keyQueue.push_back({k, isDown});
}

void Input::queueKeyPress(Key k) {
    queueKey(k, true);
    queueKey(k, false);
}

namespace {
// Taps from automation and old replays use fingers of their own, clear of a screen's ids.
constexpr int kTapFingerBase = 100;
// More fingers than any screen reports: further downs are dropped.
constexpr std::size_t kFingerCap = 32;
}  // namespace

Input::Waiting* Input::waitingOf(int fingerId) {
    for (auto& w : waiting)
        if (w.id == fingerId) return &w;
    return nullptr;
}

const Input::Waiting* Input::waitingOf(int fingerId) const { return const_cast<Input*>(this)->waitingOf(fingerId); }

// Queues one report and keeps its finger's state after the queue; false when the queue is full.
// A move right after the same finger's move only updates it: the input step would apply both
// in the same frame, and the last place is what stays.
bool Input::pushFinger(const FingerEvent& e) {
    Waiting* w = waitingOf(e.id);
    if (e.action == FingerAction::Move && w && fingerQueue[w->last].action == FingerAction::Move) {
        fingerQueue[w->last].pos = e.pos;
        if (w->down) w->pos = e.pos;
        return true;
    }
    if (fingerQueue.size() >= kMaxQueuedFingerReports) return false;
    fingerQueue.push_back(e);
    follow(e, fingerQueue.size() - 1);
    return true;
}

// The finger's state after the queue, with `e` (at `index` in it) applied, as the input step
// applies it: an up lifts it, a down puts it down (or moves it), a move moves it if down.
void Input::follow(const FingerEvent& e, std::size_t index) {
    Waiting* w = waitingOf(e.id);
    if (!w) {
        const Touch* t = touch(e.id);
        bool down = t && t->phase != TouchPhase::Ended;
        waiting.push_back({e.id, down, down ? t->position : Vec2{}, 0});
        w = &waiting.back();
    }
    if (e.action == FingerAction::Up) w->down = false;
    else if (e.action == FingerAction::Down || w->down) w->down = true, w->pos = e.pos;
    w->last = index;
}

void Input::rebuildWaiting() {
    waiting.clear();
    for (std::size_t i = 0; i < fingerQueue.size(); ++i) follow(fingerQueue[i], i);
}

bool Input::queueFinger(int fingerId, FingerAction action, Vec2 position) {
    // Refused before it is reported: a replay sees only what was taken.
    if (fingerQueue.size() >= kMaxQueuedFingerReports && !(action == FingerAction::Move && waitingOf(fingerId) &&
                                                          fingerQueue[waitingOf(fingerId)->last].action == FingerAction::Move))
        return false;
    static constexpr InputFeed::Kind kinds[] = {InputFeed::Kind::FingerDown, InputFeed::Kind::FingerMove, InputFeed::Kind::FingerUp};
    InputFeed f{kinds[static_cast<int>(action)], Key::None, action == FingerAction::Down, position};
    f.finger = fingerId;
    report(f);
    return pushFinger({fingerId, action, position});
}

bool Input::queueTouch(Vec2 position) {
    if (fingerQueue.size() + 2 > kMaxQueuedFingerReports) return false;
    report({InputFeed::Kind::Touch, Key::None, true, position, SteerSource::Keyboard, 0});
    int id = kTapFingerBase + nextTapFinger;
    for (int k = 0; k < kMaxFingers; ++k) {
        int candidate = kTapFingerBase + (nextTapFinger + k) % kMaxFingers;
        if (!fingerAfterQueue(candidate)) { id = candidate; break; }
    }
    nextTapFinger = (id - kTapFingerBase + 1) % kMaxFingers;
    pushFinger({id, FingerAction::Down, position});
    pushFinger({id, FingerAction::Up, position});
    return true;
}
bool Input::queuePointer(Vec2 position, bool isDown) {
    if (fingerQueue.size() >= kMaxQueuedFingerReports) return false;
    report({InputFeed::Kind::Pointer, Key::None, isDown, position, SteerSource::Keyboard, 0});
    return pushFinger({kMouseFinger, isDown ? FingerAction::Down : FingerAction::Up, position});
}
bool Input::queuePointerMove(Vec2 position) {
    const Waiting* w = waitingOf(kMouseFinger);
    if (fingerQueue.size() >= kMaxQueuedFingerReports && !(w && fingerQueue[w->last].action == FingerAction::Move)) return false;
    report({InputFeed::Kind::PointerMove, Key::None, false, position, SteerSource::Keyboard, 0});
    return pushFinger({kMouseFinger, FingerAction::Move, position});
}

const Touch* Input::touch(int fingerId) const {
    for (auto& t : fingers)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

std::optional<Vec2> Input::fingerAfterQueue(int fingerId) const {
    if (const Waiting* w = waitingOf(fingerId)) return w->down ? std::optional<Vec2>(w->pos) : std::nullopt;
    if (const Touch* t = touch(fingerId); t && t->phase != TouchPhase::Ended) return t->position;
    return std::nullopt;
}

void Input::setSteering(SteerSource s, Vec2 axis) {
    // Clamped before the comparison below, so 1.5 following a stored 1 is no change and is not
    // reported.
    axis.x = std::clamp(axis.x, -1.0f, 1.0f);
    axis.y = std::clamp(axis.y, -1.0f, 1.0f);
    // The bot's own axis is the bot's: a replay runs the bot again.
    if (s != SteerSource::Bot && steer[static_cast<int>(s)] != axis) report({InputFeed::Kind::Steer, Key::None, false, axis, s, 0});
    steer[static_cast<int>(s)] = axis;
}

// Goes through the public feeding calls, so the observer sees the call again unless quiet is
// nonzero.
void Input::feed(const InputFeed& f) {
    switch (f.kind) {
        case InputFeed::Kind::Key: queueKey(f.key, f.down); break;
        case InputFeed::Kind::Touch: queueTouch(f.position); break;
        case InputFeed::Kind::Pointer: queuePointer(f.position, f.down); break;
        case InputFeed::Kind::PointerMove: queuePointerMove(f.position); break;
        case InputFeed::Kind::Steer:
            // The source becomes an array index in setSteering, so a number outside the enum is
            // dropped here.
            if (f.source >= SteerSource::Keyboard && f.source < SteerSource::Count) setSteering(f.source, f.position);
            break;
        case InputFeed::Kind::Reset: reset(); break;
        case InputFeed::Kind::FingerDown: queueFinger(f.finger, FingerAction::Down, f.position); break;
        case InputFeed::Kind::FingerMove: queueFinger(f.finger, FingerAction::Move, f.position); break;
        case InputFeed::Kind::FingerUp: queueFinger(f.finger, FingerAction::Up, f.position); break;
    }
}

void Input::reset() {
    report({InputFeed::Kind::Reset, Key::None, false, {}, SteerSource::Keyboard, 0});
    down.fill(false);
    held.fill(false);
    up.fill(false);
    keyQueue.clear();
    fingerQueue.clear();
    waiting.clear();
    fingers.clear();
    began.clear();
    steer.fill({});
}

void Input::beginFrame() {
    down.fill(false);
    up.fill(false);
    began.clear();

    // A key's change of state shows for a whole frame: a second change of the same key waits
    // for the next frame, so a quick tap still reads as down, then up.
    std::array<bool, kKeys> changed{};
    std::vector<KeyEvent>& later = laterKeys;  // the two lists trade places: neither gives up its room
    later.clear();
    for (auto& e : keyQueue) {
        int i = idx(e.key);
        if (changed[i]) { later.push_back(e); continue; }
        if (e.down == held[i]) continue;
        changed[i] = true;
        held[i] = e.down;
        (e.down ? down : up)[i] = true;
    }
    keyQueue.swap(later);
    // The arrow keys steer wherever their presses come from: a keyboard, automation or a replay.
    auto axis = [this](Key plus, Key minus) { return (held[idx(plus)] ? 1.0f : 0.0f) - (held[idx(minus)] ? 1.0f : 0.0f); };
    steer[static_cast<int>(SteerSource::Keyboard)] = {axis(Key::Right, Key::Left), axis(Key::Up, Key::Down)};

    // Fingers lifted last frame are gone; the others rest until they move.
    std::erase_if(fingers, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (auto& t : fingers) t.phase = TouchPhase::Stationary;
    // As with keys, a finger's down or up shows for a whole frame; what that finger sent after it
    // waits for the next frame, so its reports stay in order.
    std::vector<int> changedFingers;
    std::vector<FingerEvent> laterFingers;
    for (auto& e : fingerQueue) {
        if (std::find(changedFingers.begin(), changedFingers.end(), e.id) != changedFingers.end()) {
            laterFingers.push_back(e);
            continue;
        }
        auto it = std::find_if(fingers.begin(), fingers.end(), [&](const Touch& t) { return t.fingerId == e.id; });
        bool present = it != fingers.end();
        switch (e.action) {
            case FingerAction::Down:
                if (present) {  // a second down without an up: the finger only moved
                    it->position = e.pos;
                    if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
                    break;
                }
                if (fingers.size() >= kFingerCap) break;
                began.push_back({e.id, e.pos, TouchPhase::Began});
                fingers.insert(std::lower_bound(fingers.begin(), fingers.end(), e.id,
                                                [](const Touch& t, int id) { return t.fingerId < id; }),
                               began.back());
                changedFingers.push_back(e.id);
                break;
            case FingerAction::Move:
                if (!present) break;  // a move of a finger that is not down (the mouse hovering)
                it->position = e.pos;
                if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
                break;
            case FingerAction::Up:
                if (!present) break;
                it->position = e.pos;
                it->phase = TouchPhase::Ended;
                changedFingers.push_back(e.id);
                break;
        }
    }
    fingerQueue = std::move(laterFingers);
    rebuildWaiting();
}

}  // namespace engine
