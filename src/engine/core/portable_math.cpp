// The polynomials and reductions are the classic fdlibm ones (Sun's freely usable maths library),
// evaluated in plain double arithmetic.
#include "engine/core/portable_math.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine::pmath {

namespace {

constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kPiLo = 1.22464679914735317720e-16;  // pi - kPi
constexpr double kHalfPi = 1.57079632679489655800e+00;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// pi/2 in three parts of 33 bits: n * part is exact for the n reduction meets.
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
// Up to 1e6, where reduce() changes method, n stays below 2^20 (about 636,620). 20 bits times 33
// bits fit the 53 of a double, which keeps these products exact.
constexpr double kPio2_1 = 1.57079632673412561417e+00;
constexpr double kPio2_2 = 6.07710050630396597660e-11;
// What is left of pi/2 after the first two parts. It matters when x lies close to a multiple of
// pi/2 and nearly all leading digits cancel.
constexpr double kPio2_2t = 2.02226624879595063154e-21;

// x in [-pi/4, pi/4].
double kernelSin(double x) {
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03, S3 = -1.98412698298579493134e-04,
                     S4 = 2.75573137070700676789e-06, S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    double z = x * x;
    double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    // x is added last, so rounding in the small correction hardly touches the result.
    return x + x * z * (S1 + z * r);
}

// Takes the same range as kernelSin().
double kernelCos(double x) {
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03, C3 = 2.48015872894767294178e-05,
                     C4 = -2.75573143513906633035e-07, C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    double z = x * x;
    double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    double hz = 0.5 * z;
    double w = 1.0 - hz;
    // w is 1 - hz after rounding, and (1 - w) - hz recovers what that rounding lost. Algebraically
    // the term is zero, so simplifying it away would cost accuracy.
    return w + (((1.0 - w) - hz) + z * r);
}

// x = n * pi/2 + r with r in about [-pi/4, pi/4]; returns n mod 4.
int reduce(double x, double& r) {
    // Far out (never in play) the remainder of the double nearest 2 pi: still the same everywhere.
    if (std::fabs(x) > 1.0e6) x = std::fmod(x, 2.0 * kPi);
    // The nearest whole number of quarter turns. For x = 3, 1.91 + 0.5 floors to 2 and r is 3 - pi
    // = -0.1416; sin() then returns -kernelSin(r) = 0.1411.
    double n = std::floor(x * kTwoOverPi + 0.5);
    // The parts must come off one at a time, largest first; adding them up beforehand would round
    // them back to a plain double pi/2.
    r = ((x - n * kPio2_1) - n * kPio2_2) - n * kPio2_2t;
    // The mask also works for negative n: -1 gives 3, where % would give -1 and miss the cases of
    // the callers.
    return static_cast<int>(static_cast<long long>(n) & 3);
}

}  // namespace

double sin(double x) {
    // This must precede reduce(), which converts to an integer and has no meaning for NaN or
    // infinity.
    if (!std::isfinite(x)) return kNaN;
    // Here x^3 / 6 is below half a unit in the last place, so x is the answer. It also keeps the
    // sign of -0, which the polynomial would lose.
    if (std::fabs(x) < 0x1p-27) return x;
    double r;
    switch (reduce(x, r)) {
    case 0: return kernelSin(r);
    case 1: return kernelCos(r);
    case 2: return -kernelSin(r);
    default: return -kernelCos(r);
    }
}

double cos(double x) {
    if (!std::isfinite(x)) return kNaN;
    double r;
    // The quarter turns of sin() moved on by one, as cos(x) = sin(x + pi/2).
    switch (reduce(x, r)) {
    case 0: return kernelCos(r);
    case 1: return -kernelSin(r);
    case 2: return -kernelCos(r);
    default: return kernelSin(r);
    }
}

double tan(double x) {
    if (!std::isfinite(x)) return kNaN;
    if (std::fabs(x) < 0x1p-27) return x;
    double r;
    int q = reduce(x, r);
    double s = kernelSin(r), c = kernelCos(r);
    // A quarter turn further the tangent is -1 / tan(r), hence the swapped quotient for odd q.
    return (q & 1) ? -c / s : s / c;
}

double atan(double x) {
    // The arctangents of 0.5, 1, 1.5 and infinity, indexed by id; atanLo holds what rounding cut
    // from each.
    constexpr double atanHi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01, 9.82793723247329054082e-01,
                                 1.57079632679489655800e+00};
    constexpr double atanLo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17, 1.39033110312309984516e-17,
                                 6.12323399573676603587e-17};
    constexpr double aT[] = {3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
                             -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
                             6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
                             -3.65315727442169155270e-02, 1.62858201153657823623e-02};
    if (std::isnan(x)) return x;
    // Taken now because x is replaced by values built from its magnitude below.
    bool negative = std::signbit(x);
    double ax = std::fabs(x);
    if (ax >= 0x1p66) return std::copysign(kHalfPi, x);
    int id = -1;
    if (ax < 0.4375) {
        if (ax < 0x1p-27) return x;
    } else {
        x = ax;
        if (ax < 1.1875) {
            if (ax < 0.6875) {
                id = 0;
                // Uses atan(x) = atan(c) + atan((x - c) / (1 + c * x)), here with c = 0.5. For x =
                // 0.6 the new x is 0.2 / 2.6 = 0.0769, and 0.4636 + 0.0768 = 0.5404.
                x = (2.0 * x - 1.0) / (2.0 + x);
            } else {
                id = 1;
                x = (x - 1.0) / (x + 1.0);
            }
        } else if (ax < 2.4375) {
            id = 2;
            x = (x - 1.5) / (1.0 + 1.5 * x);
        } else {
            id = 3;
            x = -1.0 / x;
        }
    }
    double z = x * x, w = z * z;
    // The series is split into alternate terms, s1 and s2, each a polynomial in w = x^4.
    double s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
    double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
    // In this range x was not replaced and still has its own sign, so negative is not applied.
    if (id < 0) return x - x * (s1 + s2);
    // The small terms are combined first and the large table value comes in last, so the low part
    // is not rounded away.
    double r = atanHi[id] - ((x * (s1 + s2) - atanLo[id]) - x);
    return negative ? -r : r;
}

double atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (std::isinf(y)) {
        if (std::isinf(x)) return std::copysign(x > 0 ? kPi / 4 : 3 * kPi / 4, y);
        return std::copysign(kHalfPi, y);
    }
    if (std::isinf(x)) return x > 0 ? std::copysign(0.0, y) : std::copysign(kPi, y);
    // Zeros keep their signs: y = -0 with a negative x, or x = -0, gives -pi, not pi. Testing this
    // before x == 0 also settles the case of two zeros.
    if (y == 0) return std::signbit(x) ? std::copysign(kPi, y) : y;
    if (x == 0) return std::copysign(kHalfPi, y);
    // A quotient that overflows to infinity is fine: atan() answers pi/2 for it.
    double a = atan(std::fabs(y / x));
    if (x > 0) return std::copysign(a, y);
    // Left of the y axis the angle is measured back from pi: for y = 1, x = -1, a is 0.7854 and
    // the result 2.3562.
    return std::copysign(kPi - (a - kPiLo), y);
}

double asin(double x) {
    // Written as a negated <= so that NaN is refused too.
    if (!(std::fabs(x) <= 1.0)) return kNaN;
    // The product form keeps digits that 1 - x * x would lose when x is close to 1 or -1.
    return atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double acos(double x) {
    if (!(std::fabs(x) <= 1.0)) return kNaN;
    // The first argument is not negative, so the angle falls in [0, pi]; acos(-1) becomes atan2(0,
    // -1) = pi.
    return atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

namespace {
// ln 2 in two parts. The high one ends in zero bits, so its product with a binary exponent is
// exact.
constexpr double kLn2Hi = 6.93147180369123816490e-01, kLn2Lo = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;
}  // namespace

double exp(double x) {
    constexpr double P1 = 1.66666666666666019037e-01, P2 = -2.77777777770155933842e-03, P3 = 6.61375632143793436117e-05,
                     P4 = -1.65339022054652515390e-06, P5 = 4.13813679705723846039e-08;
    if (std::isnan(x)) return x;
    if (x > 709.782712893383973096) return kInf;
    if (x < -745.13321910194110842) return 0.0;
    if (std::fabs(x) < 0x1p-28) return 1.0 + x;
    // Splits x into k * ln 2 + r with r within about 0.35 of 0. For x = 1, k is 1 and r 0.3069;
    // e^r = 1.3591, doubled by ldexp, gives 2.7183.
    double k = std::floor(x * kInvLn2 + 0.5);
    double hi = x - k * kLn2Hi, lo = k * kLn2Lo;
    double r = hi - lo;
    double t = r * r;
    double c = r - t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))));
    double y = 1.0 - ((lo - (r * c) / (2.0 - c)) - hi);
    return std::ldexp(y, static_cast<int>(k));
}

double exp2(double x) {
    if (std::isnan(x)) return x;
    if (x > 1024) return kInf;
    if (x < -1075) return 0.0;
    // Whole powers of two stay exact.
    double k = std::floor(x + 0.5);
    // f lies within half of 0. For x = 3 it is 0, exp() returns exactly 1, and ldexp makes it 8.
    double f = x - k;
    constexpr double kLn2 = 6.93147180559945286227e-01;
    return std::ldexp(exp(f * kLn2), static_cast<int>(k));
}

namespace {
// x = 2^k * (1 + f) with 1 + f in [sqrt(1/2), sqrt(2)); returns log(1 + f).
double logKernel(double x, int& k) {
    constexpr double Lg1 = 6.666666666666735130e-01, Lg2 = 3.999999999940941908e-01, Lg3 = 2.857142874366239149e-01,
                     Lg4 = 2.222219843214978396e-01, Lg5 = 1.818357216161805012e-01, Lg6 = 1.531383769920937332e-01,
                     Lg7 = 1.479819860511658591e-01;
    double m = std::frexp(x, &k);
    // frexp gives m in [0.5, 1). Doubling the small ones centres the range on 1, so x just above
    // or below 1 has k = 0 and log() need not cancel k * ln 2 against the rest.
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        --k;
    }
    double f = m - 1.0;
    // With this s, 1 + f = (1 + s) / (1 - s), whose logarithm is a fast-converging series in odd
    // powers of s.
    double s = f / (2.0 + f);
    double z = s * s, w = z * z;
    double t1 = w * (Lg2 + w * (Lg4 + w * Lg6));
    double t2 = z * (Lg1 + w * (Lg3 + w * (Lg5 + w * Lg7)));
    double hfsq = 0.5 * f * f;
    return f - (hfsq - s * (hfsq + t1 + t2));
}
}  // namespace

double log(double x) {
    if (std::isnan(x)) return x;
    if (x < 0) return kNaN;
    // Catches -0 as well, since -0 < 0 is false.
    if (x == 0) return -kInf;
    if (std::isinf(x)) return x;
    int k;
    double l = logKernel(x, k);
    return k * kLn2Hi + (l + k * kLn2Lo);
}

double log2(double x) {
    if (std::isnan(x)) return x;
    if (x < 0) return kNaN;
    if (x == 0) return -kInf;
    if (std::isinf(x)) return x;
    int k;
    double l = logKernel(x, k);
    // Powers of two come out exact: 8 gives k = 3 and l = 0.
    return k + l * kInvLn2;
}

double pow(double x, double y) {
    // Must come before the NaN test: a zero exponent or a base of 1 gives 1 even when the other
    // argument is NaN.
    if (y == 0 || x == 1) return 1.0;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    bool whole = std::floor(y) == y;
    // Doubles from 2^53 up are all even, so they are not odd whatever fmod would say.
    bool odd = whole && std::fabs(y) < 0x1p53 && std::fmod(y, 2.0) != 0;
    if (std::isinf(y)) {
        double ax = std::fabs(x);
        if (ax == 1) return 1.0;
        // Growth when the base exceeds 1 and y is positive, or when both are reversed: 0.5 to
        // minus infinity is infinity.
        return (ax > 1) == (y > 0) ? kInf : 0.0;
    }
    if (x == 0) {
        // Only an odd power carries the sign of the zero: -0 to the -3 is minus infinity, to the
        // -2 plus infinity.
        if (y < 0) return odd ? std::copysign(kInf, x) : kInf;
        return odd ? x : 0.0;
    }
    if (std::isinf(x)) {
        if (x > 0) return y > 0 ? kInf : 0.0;
        if (y > 0) return odd ? -kInf : kInf;
        return odd ? -0.0 : 0.0;
    }
    if (x < 0) {
        if (!whole) return kNaN;
        // log() takes no negative number, so the magnitude is raised and the sign put back: (-2)^3
        // is -(2^3).
        double r = exp(y * log(-x));
        return odd ? -r : r;
    }
    return exp(y * log(x));
}

double hypot(double x, double y) {
    double ax = std::fabs(x), ay = std::fabs(y);
    // Tested before NaN because an infinite side makes the length infinite whatever the other is.
    if (std::isinf(ax) || std::isinf(ay)) return kInf;
    if (std::isnan(ax) || std::isnan(ay)) return ax + ay;
    double big = ax > ay ? ax : ay, small = ax > ay ? ay : ax;
    if (big == 0) return 0.0;
    // Dividing by the larger side keeps the squares from overflowing: 3e200 and 4e200 give r =
    // 0.75, a root of 1.25 and 5e200.
    double r = small / big;
    return big * std::sqrt(1.0 + r * r);
}

}  // namespace engine::pmath
