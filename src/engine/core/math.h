// Small vector, quaternion and colour types for scene transforms (Y up, metres, radians inside).
#pragma once
#include <algorithm>
#include <cmath>

#include "engine/core/portable_math.h"

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
// Angles are degrees in euler(), eulerAngles(), angleBetween() and moveTowardsAngle(), but radians
// in angleAxis().
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

/// 2D vector (screen points, steering axis).
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

/// 3D vector.
struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    // Compare this with squared limits: the 1e-12 tests in lookRotation() stand for a length of
    // 1e-6.
    constexpr float lengthSq() const { return x * x + y * y + z * z; }
    // A vector too short to have a direction gives zero. A NaN length fails the test and gives
    // zero as well, so ask isFinite() before normalizing, not after.
    Vec3 normalized() const { float l = length(); return l > 1e-12f ? *this / l : Vec3{}; }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of operands sets the sign: cross(up, forward) is right, and the swapped call is its
// negative. lookRotation() builds its axes on this.
constexpr Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
// t is not clamped: 1.5 goes past b by half the distance.
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

/// Unit quaternion rotation.
struct Quat {
    // The default is the identity, so a bare {} means no rotation, not a zero quaternion.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat identity() { return {}; }
    // Compares components exactly. q and -q turn a vector alike yet are unequal here;
    // angleBetween() treats them as the same.
    constexpr bool operator==(const Quat&) const = default;

    // The right operand turns first: (a * b) * v is a * (b * v) up to rounding. euler() relies on
    // this for its Z, X, Y order.
    constexpr Quat operator*(Quat q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y,
                w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w,
                w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Holds only for a unit quaternion. A quarter turn about Y, (0, 0.707, 0, 0.707), on forward
    // (0, 0, 1) gives t = (1.414, 0, 0); adding t * w = (1, 0, 0) and cross(u, t) = (0, 0, -1)
    // leaves (1, 0, 0), which is right.
    constexpr Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = cross(u, v) * 2.0f;
        return v + t * w + cross(u, t);
    }
    // This is the inverse rotation only while the length is 1.
    constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
    // Products drift from unit length through rounding, and this brings them back. A length near
    // zero gives the identity.
    Quat normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        return l > 1e-12f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
    }
    /// Rotation of `radians` about `axis`.
    static Quat angleAxis(float radians, Vec3 axis) {
        // The axis may have any usable length. Without this step its length would scale x, y and z
        // but not w, and the angle would come out wrong.
        Vec3 a = axis.normalized();
        float s = engine::pmath::sin(radians * 0.5f);
        return {a.x * s, a.y * s, a.z * s, engine::pmath::cos(radians * 0.5f)};
    }
    /// Euler angles in degrees, applied Z, then X, then Y (the usual engine order).
    static Quat euler(float xDeg, float yDeg, float zDeg) {
        return angleAxis(yDeg * kDeg2Rad, Vec3::up()) * angleAxis(xDeg * kDeg2Rad, Vec3::right()) *
               angleAxis(zDeg * kDeg2Rad, Vec3::forward());
    }
    /// Rotation whose forward (+Z) is `forward` and whose up is as close to `up` as possible.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
    // Takes apart what euler() builds, in the same argument order. Negative angles come back
    // positive, so -30 reads as 330, and near X = 90 degrees other numbers may describe the same
    // rotation.
    Vec3 eulerAngles() const;
};
Quat slerp(Quat a, Quat b, float t);
float angleBetween(Quat a, Quat b);  // degrees

/// RGBA colour, components 0…1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Returns the target itself once it is within reach, so repeated calls settle on it instead of
// stepping back and forth across it.
inline float moveTowards(float cur, float target, float maxDelta) {
    return std::abs(target - cur) <= maxDelta ? target : cur + (target > cur ? maxDelta : -maxDelta);
}
/// An angle in degrees turned at most `maxDelta` towards `target`, the short way round.
inline float moveTowardsAngle(float cur, float target, float maxDelta) {
    // The remainder lies in [-180, 180], which picks the short way: from 350 to 10 it is 20, not
    // -340. The result is not wrapped, so a step of 15 gives 365.
    float diff = std::remainder(target - cur, 360.0f);
    return std::abs(diff) <= maxDelta ? target : cur + (diff > 0 ? maxDelta : -maxDelta);
}

}  // namespace engine
