// The back button (a phone's back key, Escape, a gamepad's Start): it answers the topmost
// screen that is up, as a tap on that screen's own close, cancel or continue button would;
// in a level with nothing open it pauses, on the title and the home screen it asks before
// quitting. The panel it answers is the one on top of the UI's modal stack (engine::Modal);
// backLayers() says what back does on each.
#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace scenes {

/// A screen back can answer. While `up` holds, a back press goes to it and no further.
struct BackLayer {
    std::string_view name;
    std::function<bool(engine::Engine&)> up;
    /// What back does there; empty: the press stops there and nothing happens.
    std::function<void(engine::Engine&)> back;
};

/// Every screen back answers: the panels (each while it is on top), then the cards and screens
/// under every panel, in the order they answer.
const std::vector<BackLayer>& backLayers();

/// The question back asks on the title and the home screen.
inline constexpr const char* kQuitQuestion = "确定退出游戏吗？";

/// Hears the back action every frame, on an object kept across scenes.
class BackKey : public engine::Component {
public:
    static constexpr std::string_view typeName = "BackKey";
    static void reflect(engine::TypeBuilder<BackKey>& t);

    /// One press of back, now.
    void Back() { answer(); }
    /// As Back(); the name of the layer that took the press, "" when none did.
    std::string_view answer();

    void update() override;
};

/// The back key's object, unless one is there already.
void addBackKey(engine::Engine& e);

}  // namespace scenes
