#include "random.h"

#include <cmath>

namespace engine {

namespace {

constexpr uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t splitmix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

Random::Random(uint64_t seedValue) { seed(seedValue); }

void Random::seed(uint64_t x) {
    // splitmix64 never yields four zero words, the one state xoshiro cannot leave.
    for (auto& word : s) word = splitmix64(x);
}

uint64_t Random::next() {
    const uint64_t result = rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

float Random::value() {
    // 24 bits fill a float mantissa exactly; dividing by 2^24 - 1 makes 1.0 reachable.
    return static_cast<float>(next() >> 40) * (1.0f / 16777215.0f);
}

float Random::range(float a, float b) {
    const double lo = a < b ? a : b;
    const double hi = a < b ? b : a;
    // One fused step: the same rounding whether or not the compiler would contract a*b+c.
    double r = std::fma(hi - lo, static_cast<double>(value()), lo);
    // Rounding must never step outside the bounds; NaN bounds pass through as NaN.
    if (r < lo) r = lo;
    if (r > hi) r = hi;
    return static_cast<float>(r);
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Reject the low remainder so every residue is equally likely.
    const uint64_t threshold = (0 - span) % span;
    uint64_t r;
    do r = next();
    while (r < threshold);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(r % span));
}

namespace {

// Squares of floats are exact in double, so this sum rounds the same on every platform,
// contracted into FMAs or not; accept/reject decisions (and so the sequence) never differ.
double lengthSq(Vec3 p) {
    const double x = p.x, y = p.y, z = p.z;
    return x * x + y * y + z * z;
}

}  // namespace

Vec3 Random::insideUnitSphere() {
    for (;;) {
        Vec3 p{value() * 2 - 1, value() * 2 - 1, value() * 2 - 1};
        if (lengthSq(p) <= 1) return p;
    }
}

Vec3 Random::onUnitSphere() {
    for (;;) {
        Vec3 p{value() * 2 - 1, value() * 2 - 1, value() * 2 - 1};
        const double l2 = lengthSq(p);
        // Points near the centre have no reliable direction.
        if (l2 <= 1 && l2 > 1e-6) {
            const double l = std::sqrt(l2);
            return {static_cast<float>(p.x / l), static_cast<float>(p.y / l), static_cast<float>(p.z / l)};
        }
    }
}

}  // namespace engine
