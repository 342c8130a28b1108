/*
 * Checks engine::pmath in three ways: closeness to the long double C functions, standard behaviour
 * at special inputs, and identical bits across CPUs. The first test samples each function in a
 * table and keeps only the worst error, so a failure names one input. The second compares values,
 * sign bits and NaNs. The third folds thousands of results into one number and compares it with a
 * stored constant, so it notices a change too small for the accuracy test.
 */
#include "engine/core/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

namespace pm = engine::pmath;

// Distance in units in the last place between a float result and the exact value.
double ulps(float got, long double exact) {
    // A correctly rounded result counts as 0, which also covers two equal infinities, whose
    // difference would be NaN. Otherwise the error is taken from the unrounded value: for an exact
    // value 0.4 steps above 1.0, an answer of one step above 1.0 scores 0.6.
    float nearest = static_cast<float>(exact);
    if (got == nearest) return 0;
    // The step is the gap to the next float away from zero, so it stays positive for negative
    // results and for zero.
    float step = std::nextafter(std::fabs(nearest), std::numeric_limits<float>::infinity()) - std::fabs(nearest);
    return static_cast<double>(std::fabs(static_cast<long double>(got) - exact) / step);
}

struct Fn {
    const char* name;
    float (*ours)(float);
    long double (*exact)(long double);
    float from, to;
};

// tan stops at 1.5, short of its pole near 1.5708, and the logarithms start above zero.
const Fn kFunctions[] = {
    {"sin", [](float x) { return pm::sin(x); }, [](long double x) { return sinl(x); }, -60, 60},
    {"cos", [](float x) { return pm::cos(x); }, [](long double x) { return cosl(x); }, -60, 60},
    {"tan", [](float x) { return pm::tan(x); }, [](long double x) { return tanl(x); }, -1.5f, 1.5f},
    {"asin", [](float x) { return pm::asin(x); }, [](long double x) { return asinl(x); }, -1, 1},
    {"acos", [](float x) { return pm::acos(x); }, [](long double x) { return acosl(x); }, -1, 1},
    {"atan", [](float x) { return pm::atan(x); }, [](long double x) { return atanl(x); }, -40, 40},
    {"exp", [](float x) { return pm::exp(x); }, [](long double x) { return expl(x); }, -80, 80},
    {"exp2", [](float x) { return pm::exp2(x); }, [](long double x) { return exp2l(x); }, -100, 100},
    {"log", [](float x) { return pm::log(x); }, [](long double x) { return logl(x); }, 1e-6f, 1e6f},
    {"log2", [](float x) { return pm::log2(x); }, [](long double x) { return log2l(x); }, 1e-6f, 1e6f},
};

// Every float function within one ulp of the exact value over the ranges the game uses.
TEST(PortableMath, FloatResultsAreWithinAnUlp) {
    for (const Fn& f : kFunctions) {
        SCOPED_TRACE(f.name);
        double worst = 0;
        float worstAt = 0;
        for (int i = 0; i <= 20000; ++i) {
            // Both ends are sampled: i = 0 gives from and i = 20000 gives to, so sin moves in
            // steps of 0.006.
            float x = f.from + (f.to - f.from) * static_cast<float>(i) / 20000.0f;
            double u = ulps(f.ours(x), f.exact(x));
            if (u > worst) worst = u, worstAt = x;
        }
        EXPECT_LE(worst, 1.0) << "at " << worstAt;
    }
    double worst = 0;
    for (int i = -100; i <= 100; ++i)
        for (int j = -100; j <= 100; ++j) {
            float y = static_cast<float>(i) * 0.07f, x = static_cast<float>(j) * 0.05f;
            worst = std::max(worst, ulps(pm::atan2(y, x), atan2l(y, x)));
            // A negative base with a fractional exponent has no real power, so pow is tried for
            // positive x only.
            if (x > 0) worst = std::max(worst, ulps(pm::pow(x, y), powl(x, y)));
        }
    EXPECT_LE(worst, 1.0) << "atan2 and pow";
}

// The C standard's answers at the edges, which the callers rely on (signs of zero, infinities).
TEST(PortableMath, EdgeValuesAreTheStandardOnes) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { const char* what; double got, want; } cases[] = {
        {"atan2(+0, -0)", pm::atan2(0.0, -0.0), M_PI},
        {"atan2(-0, +0)", pm::atan2(-0.0, 0.0), -0.0},
        {"atan2(1, 0)", pm::atan2(1.0, 0.0), M_PI / 2},
        {"atan2(-1, -inf)", pm::atan2(-1.0, -inf), -M_PI},
        {"atan2(inf, inf)", pm::atan2(inf, inf), M_PI / 4},
        {"pow(-2, 3)", pm::pow(-2.0, 3.0), -8},
        {"pow(0, -1)", pm::pow(0.0, -1.0), inf},
        {"pow(-0, -3)", pm::pow(-0.0, -3.0), -inf},
        {"pow(x, 0)", pm::pow(std::nan(""), 0.0), 1},
        {"pow(0.5, inf)", pm::pow(0.5, inf), 0},
        {"exp2(10)", pm::exp2(10.0), 1024},
        {"exp2(-3)", pm::exp2(-3.0), 0.125},
        {"log2(1024)", pm::log2(1024.0), 10},
        {"log(1)", pm::log(1.0), 0},
        {"log(0)", pm::log(0.0), -inf},
        {"exp(0)", pm::exp(0.0), 1},
        {"exp(1000)", pm::exp(1000.0), inf},
        {"exp(-1000)", pm::exp(-1000.0), 0},
        {"acos(1)", pm::acos(1.0), 0},
        {"asin(-1)", pm::asin(-1.0), -M_PI / 2},
        {"sin(-0)", pm::sin(-0.0), -0.0},
        {"cos(0)", pm::cos(0.0), 1},
        {"hypot(3, 4)", pm::hypot(3.0, 4.0), 5},
        {"hypot(-inf, nan)", pm::hypot(-inf, std::nan("")), inf},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(c.got, c.want);
        // EXPECT_DOUBLE_EQ takes -0.0 and 0.0 as equal, so the sign needs its own check.
        EXPECT_EQ(std::signbit(c.got), std::signbit(c.want));
    }
    for (double nan : {pm::sin(inf), pm::cos(std::nan("")), pm::log(-1.0), pm::acos(1.5), pm::pow(-2.0, 0.5)}) EXPECT_TRUE(std::isnan(nan));
}

// The point of it all: the same bits on every CPU. The digest of many results, taken on x86-64,
// must come out of the arm64 build too (its tests run under qemu); the C library's functions
// give another digest there.
TEST(PortableMath, ResultsAreTheSameBitsOnEveryArchitecture) {
    std::uint64_t h = 1469598103934665603ull;
    auto add = [&h](double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        // Bytes are picked by shifting, lowest first, so the machine's byte order does not reach
        // the digest.
        for (int i = 0; i < 8; ++i) h = (h ^ ((bits >> (8 * i)) & 0xff)) * 1099511628211ull;
    };
    for (int i = -3000; i <= 3000; ++i) {
        double x = i * 0.0123456789;
        float xf = static_cast<float>(x);
        add(pm::sin(x)), add(pm::cos(x)), add(pm::tan(x)), add(pm::atan(x)), add(pm::atan2(x, 0.75 - x)), add(pm::exp(x * 0.1));
        add(pm::sin(xf)), add(pm::cos(xf)), add(pm::atan2(xf, 1.5f)), add(pm::exp(xf)), add(pm::pow(0.9f, xf)), add(pm::hypot(x, 2.0));
        // x reaches about 37.04, so a stays within -1 to 1, the domain of asin and acos.
        double a = x / 37.1;
        add(pm::asin(a)), add(pm::acos(a));
        // Logarithms and fractional powers of negative numbers are NaN, whose bits may differ
        // between CPUs.
        if (x > 0) add(pm::log(x)), add(pm::log2(xf)), add(pm::pow(x, 0.37)), add(pm::exp2(xf));
    }
    // Every add feeds the next, so reordering the calls or changing the loop gives another digest
    // too.
    EXPECT_EQ(h, 0xeca4ba28293bb1f6ull) << std::hex << h;
}

}  // namespace
