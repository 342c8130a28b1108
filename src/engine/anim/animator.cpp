/*
 * Keeps float parameters in a list searched by name; a name not yet set reads as 0 and is added on
 * its first write.
 */
#include "engine/anim/animator.h"

#include <cmath>

namespace engine {

void Animator::reflect(TypeBuilder<Animator>& t) {
    t.property<float>("Forward", &Animator::forward, &Animator::setForward);
}

float Animator::getFloat(std::string_view name) const {
    for (auto& [k, v] : params)
        if (k == name) return v;
    return 0;
}

void Animator::setFloat(std::string_view name, float value) {
    // Keeps NaN and infinities out, so comparisons such as the gait's 0.1 threshold work on
    // ordinary numbers.
    if (!std::isfinite(value)) value = 0;
    for (auto& [k, v] : params)
        if (k == name) {
            v = value;
            return;
        }
    params.emplace_back(std::string(name), value);
}

bool Animator::hasParameter(std::string_view name) const {
    for (auto& p : params)
        if (p.first == name) return true;
    return false;
}

}  // namespace engine
