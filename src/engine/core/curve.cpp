/*
 * Keeps keys sorted by time and evaluates the cubic between the two keys around a given time. The
 * constructor and addKey both keep that order and refuse non-finite times, since evaluate finds
 * its segment by binary search.
 */
#include "curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool earlier(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // A NaN time would break the ordering that sorting and lookup rely on.
    std::erase_if(keys_, [](const Keyframe& k) { return !std::isfinite(k.time); });
    // Stable, so keys sharing a time keep the order they were given in, matching addKey.
    std::stable_sort(keys_.begin(), keys_.end(), earlier);
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    // Equal times would make the slope below a division by zero; one key holding v0 stands in.
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0, 0}});
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::easeInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0, 0}});
    return AnimationCurve({Keyframe{t0, v0, 0, 0}, Keyframe{t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float v) {
    return AnimationCurve({Keyframe{t0, v, 0, 0}, Keyframe{t1, v, 0, 0}});
}

void AnimationCurve::addKey(Keyframe k) {
    if (!std::isfinite(k.time)) return;
    keys_.insert(std::upper_bound(keys_.begin(), keys_.end(), k, earlier), k);
}

float AnimationCurve::evaluate(float t) const {
    if (keys_.empty()) return 0;
    // NaN is caught here because it fails both range tests and would send the search to end().
    if (std::isnan(t) || t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;

    // First key after t; keys sharing a time resolve to the last of them, so dt > 0 below.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    if (t == k0.time) return k0.value;
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;

    // Tangents are per unit of time, so they are scaled by dt. For easeInOut(0, 0, 1, 10) at t =
    // 0.25, h01 is 0.15625 and the result 1.5625.
    const float dt = k1.time - k0.time;
    const float u = (t - k0.time) / dt;
    const float u2 = u * u, u3 = u2 * u;
    const float h00 = 2 * u3 - 3 * u2 + 1;
    const float h10 = u3 - 2 * u2 + u;
    const float h01 = -2 * u3 + 3 * u2;
    const float h11 = u3 - u2;
    return h00 * k0.value + h10 * k0.outTangent * dt + h01 * k1.value + h11 * k1.inTangent * dt;
}

}  // namespace engine
