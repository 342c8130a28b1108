// The back button (a phone's back key, Escape, a gamepad's Start): each press goes to the first
// screen that is up in a list the scenes hand over, in the order the screens answer.
#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace uikit {

/// A screen back can answer. While `up` holds, a back press goes to it and no further.
struct BackLayer {
    std::string_view name;
    std::function<bool(engine::Engine&)> up;
    /// What back does there; empty: the press stops there and nothing happens.
    std::function<void(engine::Engine&)> back;
};

/// Hears the back action every frame, on an object kept across scenes.
class BackKey : public engine::Component {
public:
    static constexpr std::string_view typeName = "BackKey";
    static void reflect(engine::TypeBuilder<BackKey>& t);

    /// The screens it answers, in the order they answer; none: a press does nothing.
    const std::vector<BackLayer>* layers = nullptr;

    /// One press of back, now.
    void Back() { answer(); }
    /// As Back(); the name of the layer that took the press, "" when none did.
    std::string_view answer();

    void update() override;
};

}  // namespace uikit
