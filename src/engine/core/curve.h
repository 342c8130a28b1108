// Keyframed float curves (designer-set shapes for pulses and panel slides), Hermite between keys.
#pragma once
#include <vector>

namespace engine {

/// One key: slopes are value per unit of time; an infinite out (or next key's in) tangent holds the value.
struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

/// Piecewise cubic Hermite curve, clamped outside its keys.
class AnimationCurve {
public:
    /// An empty curve (evaluates to 0).
    AnimationCurve() = default;
    /// A curve through `keys`, sorted by time; keys with a non-finite time are dropped.
    explicit AnimationCurve(std::vector<Keyframe> keys);
    /// Straight line from (t0, v0) to (t1, v1).
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    /// S-shaped curve from (t0, v0) to (t1, v1) with flat ends.
    static AnimationCurve easeInOut(float t0, float v0, float t1, float v1);
    /// Flat curve of `v` from t0 to t1.
    static AnimationCurve constant(float t0, float t1, float v);
    /// Inserts `k` in time order (after keys at the same time); a non-finite time is ignored.
    void addKey(Keyframe k);
    /// Value at `t`, clamped to the key range; empty curve 0, one key its value.
    float evaluate(float t) const;
    /// Keys in time order.
    const std::vector<Keyframe>& keys() const { return keys_; }
    /// Number of keys.
    int length() const { return static_cast<int>(keys_.size()); }

private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine
