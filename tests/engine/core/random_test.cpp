/*
 * Checks a seeded random generator at three levels: the exact numbers it yields, the limits of its
 * ranges, and how evenly its draws spread. The statistical tests seed their Random with a
 * constant, so they repeat the same draws on every run instead of failing now and then by chance.
 * The range tests feed in normal, empty, reversed and extreme bounds, and the sphere test checks
 * the length and spread of points in three dimensions.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

namespace {

using engine::Random;
using engine::Vec3;

TEST(Random, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        uint64_t x = a.next();
        ASSERT_EQ(x, b.next());
        differs |= x != c.next();
    }
    EXPECT_TRUE(differs);

    // seed() restarts exactly like construction, across every kind of draw.
    Random d(7);
    std::vector<float> first;
    // The loop after d.seed(7) must repeat this expression exactly, because each kind of draw
    // moves the generator on and a different mix would shift the later values.
    for (int i = 0; i < 50; ++i) first.push_back(d.value() + d.range(-3.0f, 3.0f) + float(d.range(0, 100)) + d.onUnitSphere().x);
    d.seed(7);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(first[i], d.value() + d.range(-3.0f, 3.0f) + float(d.range(0, 100)) + d.onUnitSphere().x);
}

// Pinned outputs of xoshiro256** seeded through splitmix64 (from an independent model of the
// reference algorithm), so saved replays and tests draw the same numbers on every platform.
TEST(Random, MatchesReferenceGenerator) {
    struct Case { uint64_t seed; std::array<uint64_t, 3> out; };
    const Case cases[] = {
        {0, {0x99ec5f36cb75f2b4ull, 0xbf6e1f784956452aull, 0x1a5f849d4933e6e0ull}},
        {0x9E3779B97F4A7C15ull, {0x422ea740d0977210ull, 0xe062b061b42e2928ull, 0x5a071fc5930841b6ull}},
        {12345, {0xbe6a36374160d49bull, 0x214aaa0637a688c6ull, 0xf69d16de9954d388ull}},
    };
    for (const auto& c : cases) {
        Random r(c.seed);
        for (uint64_t want : c.out) EXPECT_EQ(r.next(), want) << "seed " << c.seed;
    }
    // A default-built generator must start like the second case above, so its built-in seed is
    // part of the pinned behaviour.
    Random def;
    EXPECT_EQ(def.next(), 0x422ea740d0977210ull);
}

TEST(Random, FloatRangeStaysInBounds) {
    struct Case { float a, b; };
    // The distance from -FLT_MAX to FLT_MAX overflows a float, so that pair and its reverse catch
    // a range computed as plain b - a.
    const Case cases[] = {
        {0, 1}, {-5, 5}, {3, -2} /* reversed */, {2, 2} /* empty */, {-0.001f, 0.001f},
        {1e6f, 1e6f + 1}, {-FLT_MAX, FLT_MAX}, {FLT_MAX, -FLT_MAX},
    };
    Random r(1);
    for (const auto& c : cases) {
        const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        float seenLo = hi, seenHi = lo;
        for (int i = 0; i < 20000; ++i) {
            float v = r.range(c.a, c.b);
            ASSERT_TRUE(v >= lo && v <= hi) << v << " outside [" << c.a << ", " << c.b << "]";
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
        // The draws cover the range, not just one end of it.
        const double span = double(hi) - double(lo);
        // For {-5, 5} the lowest draw must be at most -4.9 and the highest at least 4.9. span is a
        // double because the FLT_MAX case would overflow a float.
        EXPECT_LE(seenLo, lo + span * 0.01) << c.a << ", " << c.b;
        EXPECT_GE(seenHi, hi - span * 0.01) << c.a << ", " << c.b;
    }
    for (int i = 0; i < 20000; ++i) {
        float v = r.value();
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
    }
}

TEST(Random, IntRangeStaysInBounds) {
    // The upper bound is exclusive, unlike for floats: range(0, 10) gives 0 to 9. Empty and
    // reversed bounds give min, so range(7, 2) is 7.
    struct Case { int min, max; int expectLo, expectHi; };
    const Case cases[] = {
        {0, 10, 0, 9}, {-3, 3, -3, 2}, {0, 1, 0, 0},
        {5, 5, 5, 5} /* empty */, {7, 2, 7, 7} /* reversed */,
        {INT_MAX - 2, INT_MAX, INT_MAX - 2, INT_MAX - 1}, {INT_MIN, INT_MIN + 2, INT_MIN, INT_MIN + 1},
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1},
    };
    Random r(2);
    for (const auto& c : cases) {
        for (int i = 0; i < 20000; ++i) {
            int v = r.range(c.min, c.max);
            ASSERT_TRUE(v >= c.expectLo && v <= c.expectHi) << v << " from range(" << c.min << ", " << c.max << ")";
        }
    }
    // Small ranges reach both ends.
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 1000; ++i) {
        int v = r.range(-3, 3);
        sawLo |= v == -3;
        sawHi |= v == 2;
    }
    EXPECT_TRUE(sawLo && sawHi);
}

TEST(Random, DrawsAreRoughlyUniform) {
    Random r(3);
    constexpr int kDraws = 100000;
    std::array<int, 10> ints{}, floats{};
    for (int i = 0; i < kDraws; ++i) {
        ++ints[static_cast<size_t>(r.range(0, 10))];
        // value() may return exactly 1, which would give index 10, one past the last bucket; min
        // folds it into bucket 9.
        ++floats[static_cast<size_t>(std::min(9, static_cast<int>(r.value() * 10)))];
    }
    for (int b = 0; b < 10; ++b) {
        // Each bucket expects 10000 and may be off by 500, about five standard deviations (roughly
        // 95 each) for a uniform source.
        EXPECT_NEAR(ints[b], kDraws / 10, kDraws / 10 * 0.05) << "int bucket " << b;
        EXPECT_NEAR(floats[b], kDraws / 10, kDraws / 10 * 0.05) << "float bucket " << b;
    }
    // Low and high bits are both random (a weak generator shows in odd/even of small ranges).
    int odd = 0;
    for (int i = 0; i < kDraws; ++i) odd += r.range(0, 2);
    EXPECT_NEAR(odd, kDraws / 2, kDraws / 2 * 0.02);
}

TEST(Random, SpherePoints) {
    Random r(4);
    constexpr int kDraws = 50000;
    Vec3 meanIn{}, meanOn{};
    int innerBall = 0;
    std::array<int, 6> axisSign{};  // +x, -x, +y, -y, +z, -z counts for surface points
    for (int i = 0; i < kDraws; ++i) {
        Vec3 p = r.insideUnitSphere();
        ASSERT_LE(p.lengthSq(), 1.0f + 1e-6f);
        meanIn += p;
        // Picking the radius uniformly would put half the points in here instead of 1/8, so this
        // count catches points crowded at the centre.
        innerBall += p.lengthSq() <= 0.25f;  // radius 0.5 holds 1/8 of the volume

        Vec3 q = r.onUnitSphere();
        ASSERT_NEAR(q.length(), 1.0f, 1e-5f);
        meanOn += q;
        axisSign[q.x >= 0 ? 0 : 1]++;
        axisSign[q.y >= 0 ? 2 : 3]++;
        axisSign[q.z >= 0 ? 4 : 5]++;
    }
    meanIn = meanIn / float(kDraws);
    meanOn = meanOn / float(kDraws);
    EXPECT_LT(meanIn.length(), 0.02f);
    EXPECT_LT(meanOn.length(), 0.02f);
    EXPECT_NEAR(innerBall / double(kDraws), 0.125, 0.01);
    for (int c : axisSign) EXPECT_NEAR(c, kDraws / 2, kDraws / 2 * 0.03);
}

}  // namespace
