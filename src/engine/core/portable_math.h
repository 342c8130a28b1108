// The transcendental functions the simulation uses, computed the same way on every CPU: only
// +, -, *, / and sqrt (which IEEE 754 rounds exactly), never fused (the project builds with
// -ffp-contract=off), so an arm64 phone and an x86 desktop get the same bits and a replay made on
// one plays the same on the other. The C library's own differ between architectures and, on
// x86, between CPU features. Accuracy: within 2 ulp for float, a few ulp for double.
// sqrt, fabs, floor, fmod and the like are exact everywhere: use the standard ones.
#pragma once
#include <type_traits>

namespace engine::pmath {

double sin(double x);
double cos(double x);
double tan(double x);
double asin(double x);
double acos(double x);
double atan(double x);
double atan2(double y, double x);
double exp(double x);
double exp2(double x);
double log(double x);
double log2(double x);
double pow(double x, double y);
double hypot(double x, double y);

// Float versions: computed in double, rounded once.
inline float sin(float x) { return static_cast<float>(sin(static_cast<double>(x))); }
inline float cos(float x) { return static_cast<float>(cos(static_cast<double>(x))); }
inline float tan(float x) { return static_cast<float>(tan(static_cast<double>(x))); }
inline float asin(float x) { return static_cast<float>(asin(static_cast<double>(x))); }
inline float acos(float x) { return static_cast<float>(acos(static_cast<double>(x))); }
inline float atan(float x) { return static_cast<float>(atan(static_cast<double>(x))); }
inline float atan2(float y, float x) { return static_cast<float>(atan2(static_cast<double>(y), static_cast<double>(x))); }
inline float exp(float x) { return static_cast<float>(exp(static_cast<double>(x))); }
inline float exp2(float x) { return static_cast<float>(exp2(static_cast<double>(x))); }
inline float log(float x) { return static_cast<float>(log(static_cast<double>(x))); }
inline float log2(float x) { return static_cast<float>(log2(static_cast<double>(x))); }
inline float pow(float x, float y) { return static_cast<float>(pow(static_cast<double>(x), static_cast<double>(y))); }
inline float hypot(float x, float y) { return static_cast<float>(hypot(static_cast<double>(x), static_cast<double>(y))); }

// Mixed or whole-number arguments go to the double version, as the standard functions do.
template <class T>
    requires std::is_integral_v<T>
double sin(T x) { return sin(static_cast<double>(x)); }
template <class T>
    requires std::is_integral_v<T>
double cos(T x) { return cos(static_cast<double>(x)); }
template <class A, class B>
    requires(std::is_arithmetic_v<A> && std::is_arithmetic_v<B> && !(std::is_same_v<A, float> && std::is_same_v<B, float>))
double pow(A x, B y) { return pow(static_cast<double>(x), static_cast<double>(y)); }
template <class A, class B>
    requires(std::is_arithmetic_v<A> && std::is_arithmetic_v<B> && !(std::is_same_v<A, float> && std::is_same_v<B, float>))
double atan2(A y, B x) { return atan2(static_cast<double>(y), static_cast<double>(x)); }

}  // namespace engine::pmath
