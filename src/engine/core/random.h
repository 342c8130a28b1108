// The game's uniform random source: xoshiro256** seeded through splitmix64, so a seed gives the
// same sequence on every platform and compiler (no std distributions involved).
#pragma once
#include <array>
#include <cstdint>

#include "math.h"

namespace engine {

/// Seedable, platform-independent uniform random numbers.
class Random {
public:
    /// A generator seeded with `seed`.
    explicit Random(uint64_t seed = 0x9E3779B97F4A7C15ull);
    /// Restarts the sequence from `s`.
    void seed(uint64_t s);
    /// Uniform float in [0, 1], both ends included.
    float value();
    /// Uniform float between the bounds, both included; swapped bounds are allowed.
    float range(float minInclusive, float maxInclusive);
    /// Uniform int in [min, max); returns min when max <= min.
    int range(int minInclusive, int maxExclusive);
    /// Uniform point in the unit ball.
    Vec3 insideUnitSphere();
    /// Uniform point on the unit sphere.
    Vec3 onUnitSphere();
    /// Raw 64 bits.
    uint64_t next();

private:
    std::array<uint64_t, 4> s{};
};

}  // namespace engine
