/*
 * Builds a rotation from a direction, reads one back as degrees, blends two and measures the angle
 * between them. The quaternion arguments are taken to be of unit length. Since pmath's asin and
 * acos give NaN outside [-1, 1], a value that rounding may push past 1 is bounded or branched away
 * before it reaches them.
 */
#include "math.h"

namespace engine {

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    // A direction too short to normalize comes back as zero, and the answer is then no rotation.
    if (f.lengthSq() < 1e-12f) return {};
    Vec3 r = cross(up, f);
    if (r.lengthSq() < 1e-12f) r = cross(Vec3::forward(), f);  // forward parallel to up
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Columns r, u, f form the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch takes its root from a component that is sure to be large. Near a half turn w is
    // about 0, and the first formula would divide by almost nothing.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Vec3 Quat::eulerAngles() const {
    // Inverse of euler(): Y * X * Z order.
    float sinx = 2 * (w * x - y * z);
    sinx = std::clamp(sinx, -1.0f, 1.0f);
    float ex = engine::pmath::asin(sinx);
    float ey, ez;
    // With X near 90 degrees, Y and Z turn about one axis and only their combination is known. Y
    // then carries it all: euler(90, 30, 10) reads back as about (90, 20, 0).
    if (std::abs(sinx) < 0.9999f) {
        ey = engine::pmath::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y));
        ez = engine::pmath::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z));
    } else {
        ey = engine::pmath::atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z));
        ez = 0;
    }
    auto wrap = [](float d) { d = std::fmod(d, 360.0f); return d < 0 ? d + 360.0f : d; };
    return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), wrap(ez * kRad2Deg)};
}

Quat slerp(Quat a, Quat b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping b blends along the shorter arc.
    if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
    // Nearly equal rotations would divide by a sine close to 0 below, so they are blended
    // linearly.
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float th = engine::pmath::acos(d), s = engine::pmath::sin(th);
    float wa = engine::pmath::sin((1 - t) * th) / s, wb = engine::pmath::sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

float angleBetween(Quat a, Quat b) {
    // The absolute value makes q and -q count as equal, an angle of 0.
    float d = std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * engine::pmath::acos(std::min(d, 1.0f)) * kRad2Deg;
}

}  // namespace engine
