#include "input.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace engine {

namespace {
const char* const kNames[] = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z",
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
    "Space", "Return", "Escape", "Tab", "Backspace",
    "Left", "Right", "Up", "Down",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};
static_assert(std::size(kNames) == static_cast<std::size_t>(Key::Count));

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])))
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (name[0] - '0'));
    if (iequals(name, "Enter")) return Key::Return;
    if (iequals(name, "Esc")) return Key::Escape;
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
    for (auto& s : steer)
        if (s.length() > best.length()) best = s;
    float l = best.length();
    return l > 1.0f ? best * (1.0f / l) : best;
}

void Input::queueKey(Key k, bool isDown) {
    if (k == Key::None || k == Key::Count) return;
    report({InputFeed::Kind::Key, k, isDown});
    keyQueue.push_back({k, isDown});
}

void Input::queueKeyPress(Key k) {
    queueKey(k, true);
    queueKey(k, false);
}

void Input::queueTouch(Vec2 position) {
    report({InputFeed::Kind::Touch, Key::None, true, position});
    pointerQueue.push_back({position, 3});
}
void Input::queuePointer(Vec2 position, bool isDown) {
    report({InputFeed::Kind::Pointer, Key::None, isDown, position});
    pointerQueue.push_back({position, isDown ? 1 : 0});
}
void Input::queuePointerMove(Vec2 position) {
    report({InputFeed::Kind::PointerMove, Key::None, false, position});
    pointerQueue.push_back({position, 2});
}

void Input::setSteering(SteerSource s, Vec2 axis) {
    axis.x = std::clamp(axis.x, -1.0f, 1.0f);
    axis.y = std::clamp(axis.y, -1.0f, 1.0f);
    // The bot's own axis is the bot's: a replay runs the bot again.
    if (s != SteerSource::Bot && steer[static_cast<int>(s)] != axis) report({InputFeed::Kind::Steer, Key::None, false, axis, s});
    steer[static_cast<int>(s)] = axis;
}

void Input::feed(const InputFeed& f) {
    switch (f.kind) {
        case InputFeed::Kind::Key: queueKey(f.key, f.down); break;
        case InputFeed::Kind::Touch: queueTouch(f.position); break;
        case InputFeed::Kind::Pointer: queuePointer(f.position, f.down); break;
        case InputFeed::Kind::PointerMove: queuePointerMove(f.position); break;
        case InputFeed::Kind::Steer:
            if (f.source >= SteerSource::Keyboard && f.source < SteerSource::Count) setSteering(f.source, f.position);
            break;
        case InputFeed::Kind::Reset: reset(); break;
    }
}

void Input::reset() {
    report({InputFeed::Kind::Reset});
    down.fill(false);
    held.fill(false);
    up.fill(false);
    keyQueue.clear();
    pointerQueue.clear();
    began.clear();
    steer.fill({});
    pointerIsDown = pointerWentDown = pointerWentUp = false;
}

void Input::beginFrame() {
    down.fill(false);
    up.fill(false);
    began.clear();
    pointerWentDown = pointerWentUp = false;

    // A key's change of state shows for a whole frame: a second change of the same key waits
    // for the next frame, so a quick tap still reads as down, then up.
    std::array<bool, kKeys> changed{};
    std::vector<KeyEvent> later;
    for (auto& e : keyQueue) {
        int i = idx(e.key);
        if (changed[i]) { later.push_back(e); continue; }
        if (e.down == held[i]) continue;
        changed[i] = true;
        held[i] = e.down;
        (e.down ? down : up)[i] = true;
    }
    keyQueue = std::move(later);
    // The arrow keys steer wherever their presses come from: a keyboard, automation or a replay.
    auto axis = [this](Key plus, Key minus) { return (held[idx(plus)] ? 1.0f : 0.0f) - (held[idx(minus)] ? 1.0f : 0.0f); };
    steer[static_cast<int>(SteerSource::Keyboard)] = {axis(Key::Right, Key::Left), axis(Key::Up, Key::Down)};

    std::vector<PointerEvent> pending;
    bool pointerChanged = false;
    for (auto& e : pointerQueue) {
        if (pointerChanged && e.kind != 2) { pending.push_back(e); continue; }
        pointer = e.pos;
        if (e.kind == 2) continue;
        if (e.kind == 3) {
            began.push_back({nextFinger++, e.pos, TouchPhase::Began});
            // A touch is a press now and a release next frame.
            pointerIsDown = pointerWentDown = true;
            pending.push_back({e.pos, 0});
            pointerChanged = true;
        } else if ((e.kind == 1) != pointerIsDown) {
            pointerIsDown = e.kind == 1;
            (pointerIsDown ? pointerWentDown : pointerWentUp) = true;
            pointerChanged = true;
            // The mouse is a single finger: its press is also a touch that begins.
            if (pointerIsDown) began.push_back({nextFinger++, e.pos, TouchPhase::Began});
        }
    }
    pointerQueue = std::move(pending);
}

}  // namespace engine
