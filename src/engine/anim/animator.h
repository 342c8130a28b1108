// The animation state machine as the game reads it: named float parameters and an enabled flag.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

/// Holds an object's animation parameters; locomotion writes "Forward", the game reads it.
/// Parameters keep their values while the component is disabled.
class Animator : public Component {
public:
    static constexpr std::string_view typeName = "Animator";
    static void reflect(TypeBuilder<Animator>& t);

    /// The parameter's value; 0 for one never set.
    float getFloat(std::string_view name) const;
    /// Sets a parameter (non-finite values are stored as 0).
    void setFloat(std::string_view name, float value);
    bool hasParameter(std::string_view name) const;
    const std::vector<std::pair<std::string, float>>& parameters() const { return params; }

    /// "Forward": 0 standing … 1 full speed.
    float forward() const { return getFloat("Forward"); }
    void setForward(float v) { setFloat("Forward", v); }

private:
    std::vector<std::pair<std::string, float>> params;  // few entries: a flat list beats a map
};

/// Registers this folder's component types by name (see registerType).
void registerAnimTypes();

}  // namespace engine
