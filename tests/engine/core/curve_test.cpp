#include "engine/core/curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using engine::AnimationCurve;
using engine::Keyframe;

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(AnimationCurve, HitsKeyValuesExactly) {
    const std::vector<Keyframe> keys = {
        {0, 1, 0, 3}, {0.3f, -2, 7, -1}, {1.1f, 4.25f, 0.5f, 0.5f}, {2, 0.1f, -9, 0}};
    AnimationCurve c(keys);
    for (const auto& k : keys) EXPECT_EQ(c.evaluate(k.time), k.value) << "t=" << k.time;
    EXPECT_EQ(c.length(), 4);
}

TEST(AnimationCurve, LinearFollowsTheLine) {
    AnimationCurve c = AnimationCurve::linear(1, 2, 3, 12);
    for (float t : {1.0f, 1.5f, 2.0f, 2.25f, 3.0f}) EXPECT_NEAR(c.evaluate(t), 2 + (t - 1) * 5, 1e-5f) << t;
    // Bounds given backwards describe the same line.
    AnimationCurve back = AnimationCurve::linear(3, 12, 1, 2);
    EXPECT_NEAR(back.evaluate(2), 7, 1e-5f);
}

TEST(AnimationCurve, EaseInOutIsSymmetricSmoothstep) {
    AnimationCurve c = AnimationCurve::easeInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(c.evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(c.evaluate(0.25f), 0.15625f);  // 3t^2 - 2t^3
    for (float t : {0.05f, 0.1f, 0.3f, 0.45f}) EXPECT_NEAR(c.evaluate(t) + c.evaluate(1 - t), 1, 1e-6f) << t;
    // Flat ends: it starts slower than a straight line would.
    EXPECT_LT(c.evaluate(0.01f), 0.001f);

    AnimationCurve scaled = AnimationCurve::easeInOut(2, 10, 6, 30);
    EXPECT_FLOAT_EQ(scaled.evaluate(4), 20);
}

TEST(AnimationCurve, TangentsAreScaledBySegmentLength) {
    // Over a segment of length 2, slopes 1 and -1 give a bump of 0.5 at the middle
    // (it would be 0.25 if the tangents were used unscaled).
    AnimationCurve c({{0, 0, 0, 1}, {2, 0, -1, 0}});
    EXPECT_FLOAT_EQ(c.evaluate(1), 0.5f);
}

TEST(AnimationCurve, ClampsOutsideTheKeys) {
    AnimationCurve c = AnimationCurve::linear(0, 3, 1, 8);
    struct Case { float t, want; };
    const Case cases[] = {{-1, 3}, {-1e9f, 3}, {-kInf, 3}, {2, 8}, {1e9f, 8}, {kInf, 8}};
    for (const auto& k : cases) EXPECT_EQ(c.evaluate(k.t), k.want) << "t=" << k.t;
    // Curves read slightly past their end by the last frame of an animation.
    EXPECT_EQ(c.evaluate(1.0001f), 8);
    EXPECT_EQ(c.evaluate(-0.0001f), 3);
}

TEST(AnimationCurve, InfiniteTangentsStep) {
    struct Case { Keyframe k0, k1; };
    const Case cases[] = {
        {{0, 1, 0, kInf}, {1, 5, 0, 0}},
        {{0, 1, 0, 0}, {1, 5, kInf, 0}},
        {{0, 1, 0, -kInf}, {1, 5, -kInf, 0}},
    };
    for (const auto& c : cases) {
        AnimationCurve curve({c.k0, c.k1});
        for (float t : {0.0f, 0.01f, 0.5f, 0.999f}) EXPECT_EQ(curve.evaluate(t), 1) << "t=" << t;
        EXPECT_EQ(curve.evaluate(1), 5);
    }
    // A step in one segment leaves the next one smooth.
    AnimationCurve mixed({{0, 0, 0, kInf}, {1, 1, 1, 1}, {2, 2, 1, 1}});
    EXPECT_EQ(mixed.evaluate(0.7f), 0);
    EXPECT_NEAR(mixed.evaluate(1.5f), 1.5f, 1e-6f);
}

TEST(AnimationCurve, UnsortedKeysAreOrdered) {
    const std::vector<Keyframe> sorted = {{0, 0, 1, 1}, {1, 2, 0, 0}, {3, -1, 2, 2}};
    AnimationCurve a(sorted);
    AnimationCurve b({sorted[2], sorted[0], sorted[1]});
    AnimationCurve c;
    for (int i : {1, 2, 0}) c.addKey(sorted[static_cast<size_t>(i)]);
    for (const auto* curve : {&b, &c}) {
        ASSERT_EQ(curve->length(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(curve->keys()[static_cast<size_t>(i)].time, sorted[static_cast<size_t>(i)].time);
        for (float t = -0.5f; t <= 3.5f; t += 0.125f) EXPECT_EQ(curve->evaluate(t), a.evaluate(t)) << "t=" << t;
    }
}

TEST(AnimationCurve, DegenerateCurves) {
    EXPECT_EQ(AnimationCurve().evaluate(0.5f), 0);
    EXPECT_EQ(AnimationCurve().length(), 0);

    AnimationCurve one({{2, 7, 5, 5}});
    for (float t : {-10.0f, 2.0f, 3.0f}) EXPECT_EQ(one.evaluate(t), 7);

    AnimationCurve flat = AnimationCurve::constant(0, 4, 2.5f);
    for (float t : {0.0f, 1.3f, 4.0f, 9.0f}) EXPECT_EQ(flat.evaluate(t), 2.5f);

    // Zero-length spans collapse to one key rather than dividing by zero.
    EXPECT_EQ(AnimationCurve::linear(1, 4, 1, 9).evaluate(1), 4);
    EXPECT_EQ(AnimationCurve::easeInOut(1, 4, 1, 9).length(), 1);

    // Two keys at one time make a jump; nothing in between divides by zero.
    AnimationCurve jump({{0, 0, 0, 0}, {1, 1, 0, 0}, {1, 5, 0, 0}, {2, 5, 0, 0}});
    for (float t : {0.5f, 0.999f, 1.0f, 1.5f}) EXPECT_TRUE(std::isfinite(jump.evaluate(t))) << t;
    EXPECT_EQ(jump.evaluate(1.0f), 5);
    EXPECT_EQ(jump.evaluate(1.5f), 5);
}

TEST(AnimationCurve, NonFiniteInputsAreHarmless) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AnimationCurve c({{nan, 9, 0, 0}, {0, 1, 0, 0}, {kInf, 9, 0, 0}, {1, 2, 0, 0}});
    EXPECT_EQ(c.length(), 2);  // keys without a usable time are dropped
    c.addKey({nan, 3, 0, 0});
    EXPECT_EQ(c.length(), 2);
    EXPECT_EQ(c.evaluate(nan), 1);
}

}  // namespace
