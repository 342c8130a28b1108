/*
 * Turns the engine's scene into FramePackets for a RenderBackend, and holds the matrix, camera,
 * particle and follow-camera code this rests on. Render hooks renderStep into the render phase; it
 * refills one kept packet through gather and passes it to the backend. Gather settles camera and
 * light first, since culling, shape detail and the shadow box depend on them, then adds meshes,
 * particles, 3D text and UI. Screenshot runs the same gather on a packet of its own. Pose
 * histories, wall fades and text layouts outlive a gather, and are stamped with frame or fixed
 * time so that a second gather in one frame does not advance the first two.
 */
#include "render.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/render/internal/gl_backend.h"
#include "engine/ui/internal/font.h"

namespace engine {

// ---- matrices ----

Mat4 Mat4::operator*(const Mat4& o) const {
    // Entry (row, column) is a row of this matrix times a column of the other, so the right-hand
    // matrix acts first: projection * view takes a world point through the view before it is
    // projected.
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += (*this)(rr, k) * o(k, c);
            r(rr, c) = s;
        }
    return r;
}

// Treats the point as having a fourth coordinate of 1, so translation applies. The divide by w
// matters for projections only; a w of 0 has no finite point, and the undivided coordinates come
// back.
Vec3 Mat4::transformPoint(Vec3 p) const {
    float x = (*this)(0, 0) * p.x + (*this)(0, 1) * p.y + (*this)(0, 2) * p.z + (*this)(0, 3);
    float y = (*this)(1, 0) * p.x + (*this)(1, 1) * p.y + (*this)(1, 2) * p.z + (*this)(1, 3);
    float z = (*this)(2, 0) * p.x + (*this)(2, 1) * p.y + (*this)(2, 2) * p.z + (*this)(2, 3);
    float w = (*this)(3, 0) * p.x + (*this)(3, 1) * p.y + (*this)(3, 2) * p.z + (*this)(3, 3);
    return w != 0 && w != 1 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
}

// Storage is column by column: the three scaled and rotated axes, then the translation in elements
// 12 to 14. Scale therefore acts first, then rotation, then the move.
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
    Mat4 r;
    Vec3 ax = q * Vec3{1, 0, 0} * s.x, ay = q * Vec3{0, 1, 0} * s.y, az = q * Vec3{0, 0, 1} * s.z;
    r.m = {ax.x, ax.y, ax.z, 0, ay.x, ay.y, ay.z, 0, az.x, az.y, az.z, 0, t.x, t.y, t.z, 1};
    return r;
}

// Maps the box to -1..1 on each axis, with depth looking down negative z. For n = 1 and f = 80, z
// = -1 gives 2/79 - 81/79 = -1. Equal opposite sides would divide by zero.
Mat4 Mat4::ortho(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    o.m = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -2 / (f - n), 0, -(r + l) / (r - l), -(t + b) / (t - b), -(f + n) / (f - n), 1};
    return o;
}

// The field of view is vertical and in degrees. The -1 puts -z into w, which gives the perspective
// divide. With n = 1 and f = 3, z = -1 yields (2 - 3) / 1 = -1 and z = -3 yields (6 - 3) / 3 = 1.
Mat4 Mat4::perspective(float fovY, float aspect, float n, float f) {
    float t = 1.0f / std::tan(fovY * kDeg2Rad * 0.5f);
    Mat4 r;
    r.m = {t / aspect, 0, 0, 0, 0, t, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, 2 * f * n / (n - f), 0};
    return r;
}

// The inverse of the camera's pose, written out directly: the rotation is transposed and the
// position becomes negative dot products. This holds only for a unit quaternion, and the camera's
// scale plays no part.
Mat4 Mat4::view(Vec3 pos, Quat q) {
    // Screen x along the camera's right, y along its up, and depth along its forward.
    Vec3 r = q * Vec3::right(), u = q * Vec3::up(), f = q * Vec3::forward();
    Mat4 v;
    v.m = {r.x, u.x, -f.x, 0, r.y, u.y, -f.y, 0, r.z, u.z, -f.z, 0, -dot(r, pos), -dot(u, pos), dot(f, pos), 1};
    return v;
}

// Inverts a general 4x4 matrix by cofactors, so it works for projections as well as poses. The
// determinant reuses four of the cofactors already worked out.
Mat4 Mat4::inverse() const {
    const auto& a = m;
    std::array<float, 16> inv{};
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // A matrix with almost no determinant has no usable inverse; the default-constructed matrix is
    // returned instead of infinities, and the caller gets no other sign of it.
    if (std::abs(det) < 1e-20f) return r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

// ---- camera ----

namespace {
// Falls back to 1280 by 720 when no Ui service exists, so aspect ratios and picture sizes still
// have something to work from.
Vec2 screenSizeOf(Engine& e) {
    if (auto* ui = e.findService<Ui>()) return ui->screenSize();
    return {1280, 720};
}
}  // namespace

void Camera::reflect(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("depth", &Camera::depth)
        .field("backgroundColor", &Camera::backgroundColor);
}

// Least depth comes first. The stable sort leaves cameras of equal depth in the order the engine
// listed them, so their order does not flicker between calls.
std::vector<Camera*> Camera::allCameras(Engine& e) {
    std::vector<Camera*> out;
    for (auto* c : e.findObjectsOfType<Camera>())
        if (c->isActiveAndEnabled()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera* Camera::main(Engine& e) {
    // Asked every frame: the tagged camera of least depth (the first of them on a tie), else
    // the camera of least depth, without sorting a list.
    Camera *tagged = nullptr, *first = nullptr;
    for (auto* c : e.objectsOfType<Camera>()) {
        if (!c->isActiveAndEnabled()) continue;
        if (!first || c->depth < first->depth) first = c;
        if (c->gameObject().compareTag("MainCamera") && (!tagged || c->depth < tagged->depth)) tagged = c;
    }
    return tagged ? tagged : first;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    return Mat4::view(t.position(), t.rotation());
}

// Tangent of half the vertical view angle. On screens narrower than 16:9 it grows so that the
// width seen stays what 16:9 would show: at 90 degrees and aspect 1 it is 1.78, and 1.78 * 1
// equals the 16:9 half width. Projection and both point conversions go through here, so picking
// agrees with the picture.
float Camera::tanHalfFov(float aspect) const {
    constexpr float kWide = 16.0f / 9.0f;
    float t = std::tan(std::clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad * 0.5f);
    if (aspect > 0 && aspect < kWide) t = std::min(t * kWide / aspect, 57.0f);  // 57: under 179 degrees
    return t;
}

Mat4 Camera::projectionMatrix(float aspect) const {
    // Near stays above zero and far at least 1% beyond it, because the perspective matrix divides
    // by their difference.
    float n = std::max(0.001f, nearClipPlane), f = std::max(n * 1.01f, farClipPlane);
    return Mat4::perspective(2 * std::atan(tanHalfFov(aspect)) / kDeg2Rad, aspect, n, f);
}

// Takes a point in the fixed 1280 by 720 layout, whatever the window's real size, with y growing
// downwards. The window only supplies the aspect ratio.
ScreenRay Camera::screenPointToRay(Vec2 p) const {
    Vec2 s = screenSizeOf(engine());
    float aspect = s.x / s.y;
    // To -1..1 with y turned upwards: the point (960, 180) becomes (0.5, 0.5), half way to the
    // right edge and half way to the top.
    float nx = p.x / 640.0f - 1, ny = 1 - p.y / 360.0f;
    float th = tanHalfFov(aspect);
    Quat q = transform().rotation();
    Vec3 f = q * Vec3::forward(), r = q * Vec3::right(), u = q * Vec3::up();
    Vec3 d = (f + r * (nx * th * aspect) + u * (ny * th)).normalized();
    // The ray starts on the near plane, not at the eye. Dividing by the cosine to the forward axis
    // makes slanted rays travel further, so each start lies at the same depth.
    return {transform().position() + d * (nearClipPlane / std::max(1e-6f, dot(d, f))), d};
}

// The reverse of screenPointToRay, in the same 1280 by 720 layout. The returned z is depth along
// the view direction, not distance; it is negative behind the camera, where x and y come out
// mirrored, so test z before using them.
Vec3 Camera::worldToScreenPoint(Vec3 w) const {
    Vec2 s = screenSizeOf(engine());
    float aspect = s.x / s.y;
    float th = tanHalfFov(aspect);
    Quat q = transform().rotation();
    Vec3 d = w - transform().position();
    float z = dot(d, q * Vec3::forward());
    // A point level with the camera has no projection; the screen's centre stands in for it and
    // avoids a division by zero.
    if (std::abs(z) < 1e-6f) return {640, 360, z};
    float nx = dot(d, q * Vec3::right()) / (z * th * aspect), ny = dot(d, q * Vec3::up()) / (z * th);
    return {(nx + 1) * 640.0f, (1 - ny) * 360.0f, z};
}

void Light::reflect(TypeBuilder<Light>& t) {
    t.field("color", &Light::color).field("intensity", &Light::intensity).field("ambient", &Light::ambient);
}

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
    t.field("shape", &MeshRenderer::shape)
        .field("size", &MeshRenderer::size)
        .field("color", &MeshRenderer::color)
        .field("transparent", &MeshRenderer::transparent)
        .field("castShadow", &MeshRenderer::castShadow)
        .field("glass", &MeshRenderer::glass)
        .field("showThrough", &MeshRenderer::showThrough);
}

void TextMesh::reflect(TypeBuilder<TextMesh>& t) {
    t.field("text", &TextMesh::text)
        .field("fontSize", &TextMesh::fontSize)
        .field("characterSize", &TextMesh::characterSize)
        .field("anchor", &TextMesh::anchor)
        .field("color", &TextMesh::color);
}

// ---- particles ----

void ParticleBurst::reflect(TypeBuilder<ParticleBurst>& t) {
    t.field("count", &ParticleBurst::count)
        .field("speed", &ParticleBurst::speed)
        .field("lifetime", &ParticleBurst::lifetime)
        .field("size", &ParticleBurst::size)
        .field("color", &ParticleBurst::color)
        .op("play", &ParticleBurst::play);
}

// Adds up to 2000 particles to those still alive, so bursts overlap when played again quickly. The
// seed mixes the component's slot, the live particle count and the frame, which makes bursts
// started together differ.
void ParticleBurst::play() {
    // Its own little generator: looks must not consume the game's random numbers.
    std::uint32_t s = 0x9E3779B9u ^ (handleSlot() * 2654435761u) ^ static_cast<std::uint32_t>(parts.size() * 40503u + time().frameCount);
    auto rnd = [&s] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The low 24 bits fit a float exactly, so the result covers 0 to 1 with both ends
        // possible.
        return (s & 0xFFFFFF) / float(0xFFFFFF);
    };
    Vec3 at = transform().position();
    int n = std::clamp(count, 0, 2000);
    parts.reserve(parts.size() + static_cast<std::size_t>(n));  // one allocation, not one per doubling
    for (int i = 0; i < n; ++i) {
        // The vertical part runs from -0.25 to 1.25 while the sides run from -1 to 1, so most
        // particles fly upwards. Speeds then range from 40% to 100% of the set speed.
        Vec3 d{rnd() * 2 - 1, rnd() * 1.5f - 0.25f, rnd() * 2 - 1};
        parts.push_back({at, d.normalized() * (speed * (0.4f + 0.6f * rnd())), 0});
    }
}

void ParticleBurst::onEnable() {
    if (playOnEnable) play();
}

// Particles live in world space: play stores the world position and nothing here reads the
// transform again, so moving the object leaves a running burst where it is.
void ParticleBurst::update() {
    float dt = time().deltaTime;
    for (auto& p : parts) {
        p.age += dt;
        // Velocity changes before position, so each step already moves with the new speed.
        // Swapping the two would change the arcs.
        p.vel.y -= gravity * dt;
        p.pos += p.vel * dt;
    }
    std::erase_if(parts, [this](const Part& p) { return p.age >= lifetime; });
}

// ---- follow camera ----

void FollowCamera::reflect(TypeBuilder<FollowCamera>& t) {
    t.field("target", &FollowCamera::target)
        .field("offset", &FollowCamera::offset)
        .field("smoothTime", &FollowCamera::smoothTime)
        .op("snap", &FollowCamera::snap);
}

// The point to look at: one unit above the target, shifted over the ground towards the probe's
// nearby point. The target is not checked here, so callers must have found it alive first.
Vec3 FollowCamera::aim() const {
    GameObject* t = target.get();
    Vec3 at = t->transform().position() + Vec3{0, 1, 0};
    // A nearby point is framed too: the view's centre leans towards it, and a nearer one leans
    // harder, so the target's own body does not hide it.
    if (nearbyProbe)
        if (auto th = nearbyProbe(t->transform().position()); th) {
            Vec3 d = *th - t->transform().position();
            d.y = 0;
            float dist = d.length();
            if (dist < nearbyRange && dist > 1e-3f) {
                // With nearbyRange 10, a point at 5 or nearer pulls with the full share, one at
                // 7.5 with three quarters and one just inside 10 with half. Past the range the
                // pull ends at once, and the easing in lateUpdate hides that step.
                float w = nearbyShare * clamp01(1.5f - dist / nearbyRange);
                at += d * w;
            }
        }
    return at;
}

// Where the camera wants to stand for a given look point. Without a target it wants to stay where
// it is.
Vec3 FollowCamera::desired(Vec3 aimAt) const {
    GameObject* t = target.get();
    if (!t) return transform().position();
    // Takes back the unit of height that aim added, so the offset counts from the target's own
    // position.
    return aimAt - Vec3{0, 1, 0} + offset;
}

// Jumps straight to the settled pose. Storing the focus as well matters: the next lateUpdate then
// eases from here and not from an older look point.
void FollowCamera::snap() {
    GameObject* t = target.get();
    if (!t) return;
    focus = aim();
    hasFocus = true;
    transform().setPosition(desired(focus));
    transform().lookAt(focus);
}

void FollowCamera::lateUpdate() {
    GameObject* t = target.get();
    if (!t) return;
    float dt = time().deltaTime;
    // Exponential easing gives the same motion at any frame rate: with smoothTime 0.2, one step of
    // 0.2 s covers 63% of the way, and so do two steps of 0.1 s. A smoothTime of zero follows
    // rigidly.
    float k = smoothTime > 0 ? 1 - std::exp(-dt / smoothTime) : 1;
    Vec3 aimNow = aim();
    // The look point rides the same spring, so a nearby point coming or going swings the view gently.
    focus = hasFocus ? lerp(focus, aimNow, k) : aimNow;
    hasFocus = true;
    Vec3 want = desired(focus);
    Vec3 cur = transform().position();
    Vec3 next = lerp(cur, want, k);
    // Never lag behind a wall: coming closer to the target happens at once.
    Vec3 head = t->transform().position() + Vec3{0, 1, 0};
    // Compares distances to the target's head: if the wanted spot is closer than the eased one,
    // the easing is dropped for this frame. Moving away again stays smooth.
    if (distance(want, head) < distance(next, head) - 1e-3f) next = want;
    transform().setPosition(next);
    // A fixed world offset never swings over the top, so the view cannot flip.
    if ((focus - next).lengthSq() > 1e-6f) transform().lookAt(focus);
}

// ---- the render system ----

Render::Render(Engine& e) : eng(e), layouts(std::make_unique<Layouts>()) {
    hook = eng.addHook(Phase::Render, [this] { renderStep(); });
}
// The hook's callback holds a plain pointer to this object, so it has to be gone before the object
// is.
Render::~Render() { eng.removeHook(hook); }

// Draws one frame and times its two halves: collecting the packet and submitting it. While paused
// or without a backend it leaves the packet and the draw statistics as they were.
void Render::renderStep() {
    if (!backend || paused) return;
    Vec2 s = screenSizeOf(eng);
    auto t0 = std::chrono::steady_clock::now();
    gather(packet, static_cast<int>(s.x), static_cast<int>(s.y));
    auto t1 = std::chrono::steady_clock::now();
    int calls = backend->draw(packet);
    auto t2 = std::chrono::steady_clock::now();
    last.drawCalls = calls;
    last.gatherMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    last.submitMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
}

// Gathers afresh into a local packet, so it does not disturb the kept one and also works while
// rendering is paused. An empty string is success; otherwise the text says what failed.
std::string Render::screenshot(const std::string& path) {
    if (!backend) return "no renderer is available (no GL context could be made)";
    Vec2 s = screenSizeOf(eng);
    FramePacket p = gather(static_cast<int>(s.x), static_cast<int>(s.y));
    return backend->capture(p, path);
}

// Slab test in the box's own frame: turning both ends by the conjugate, valid for a unit rotation,
// makes the box axis-aligned. Each axis narrows the part of the segment that may be inside, and
// touching counts as a hit. The margin grows the box on each side.
bool Render::segmentHitsBox(Vec3 a, Vec3 b, Vec3 centre, Quat rot, Vec3 size, float margin) {
    Quat inv = rot.conjugate();
    Vec3 la = inv * (a - centre), lb = inv * (b - centre);
    Vec3 d = lb - la;
    // The part still inside, as fractions of the segment. From x = -2 to 2 against a box 2 wide,
    // the x axis leaves 0.25 to 0.75; the limits 0 and 1 keep hits beyond either end out.
    float t0 = 0, t1 = 1;
    for (int axis = 0; axis < 3; ++axis) {
        float o = axis == 0 ? la.x : axis == 1 ? la.y : la.z;
        float v = axis == 0 ? d.x : axis == 1 ? d.y : d.z;
        float h = std::abs(axis == 0 ? size.x : axis == 1 ? size.y : size.z) * 0.5f + margin;
        // A segment parallel to this pair of faces never crosses them: it misses outright if it
        // runs outside, otherwise the axis sets no limit. It also avoids dividing by almost zero.
        if (std::abs(v) < 1e-9f) {
            if (o < -h || o > h) return false;
            continue;
        }
        float e0 = (-h - o) / v, e1 = (h - o) / v;
        if (e0 > e1) std::swap(e0, e1);
        t0 = std::max(t0, e0);
        t1 = std::min(t1, e1);
        if (t0 > t1) return false;
    }
    return true;
}

// Returns where to draw an object between physics steps, by blending its last two sampled poses.
// The history must belong to this transform alone, since each call may update it.
std::pair<Vec3, Quat> Render::drawnPose(PoseHistory& h, const Transform& t) {
    const Time& clk = eng.time();
    Vec3 pos = t.position();
    Quat rot = t.rotation();
    // A first sight, or one after a frame in which the object was not gathered, starts the history
    // over. Blending from a stale pose would slide it in from where it was last seen.
    if (h.t1 < 0 || h.seenFrame < clk.frameCount - 1) {
        h.p0 = h.p1 = pos;
        h.q0 = h.q1 = rot;
        h.t0 = h.t1 = clk.fixedTime;
    } else if (sampleNow) {
        h.p0 = h.p1;
        h.q0 = h.q1;
        h.t0 = h.t1;
        h.p1 = pos;
        h.q1 = rot;
        h.t1 = clk.fixedTime;
    }
    h.seenFrame = clk.frameCount;
    // Paused, or moved by code while nothing steps: what is there now is what shows.
    if (!interpolate || clk.timeScale <= 0 || h.t1 <= h.t0) return {pos, rot};
    // A jump of metres in one step is a teleport (respawn, snap): no sweep across the arena.
    if ((h.p1 - h.p0).lengthSq() > 4.0f) return {pos, rot};
    // Drawing runs one physics step behind, so there are two known poses to blend and none is
    // guessed ahead. With steps of 0.02 s sampled at 1.00 and 1.02, drawing at 1.03 looks at 1.01
    // and blends half and half.
    double at = clk.time - Time::fixedDeltaTime;
    float a = clamp01(static_cast<float>((at - h.t0) / (h.t1 - h.t0)));
    return {lerp(h.p0, h.p1, a), slerp(h.q0, h.q1, a)};
}

// The worst gap between the true round outline and the cut one, as a fraction of the radius. With
// 16 segments and 4 rings both terms are 1 - cos(11.25 degrees), about 0.019.
float RoundDetail::outlineError() const {
    // Around: the chord's sag between two segments; up and down: the same between two rings.
    float around = 1 - std::cos(kPi / static_cast<float>(segments));
    float across = 1 - std::cos(kPi * 0.25f / static_cast<float>(rings));
    return std::max(around, across);
}

// Picks the last entry of the table whose error still fits, so the table has to run from finest to
// coarsest. Entry 0 is the answer when nothing fits. Radius and tolerance share a unit, pixels or
// shadow texels: a radius of 20 pixels with an error of 0.019 is off by 0.38 pixels.
int roundDetailFor(float radius, float tolerance) {
    int pick = 0;
    for (std::size_t i = 1; i < kRoundDetails.size(); ++i)
        if (radius * kRoundDetails[i].outlineError() <= tolerance) pick = static_cast<int>(i);
    return pick;
}

namespace {
/// The six planes of a view-projection's clip box, to tell what lies wholly outside it.
struct ClipBox {
    std::array<std::array<float, 4>, 6> planes;
    explicit ClipBox(const Mat4& m) {
        for (int axis = 0; axis < 3; ++axis)
            for (int sign = 0; sign < 2; ++sign) {
                auto& pl = planes[static_cast<std::size_t>(axis * 2 + sign)];
                // A point is inside when -w <= x <= w, and likewise for y and z. Adding or
                // subtracting an axis row from the w row writes each half of that as one plane
                // facing inwards.
                for (int c = 0; c < 4; ++c) pl[static_cast<std::size_t>(c)] = m(3, c) + (sign ? -m(axis, c) : m(axis, c));
                // Unit normals turn the plane's value into a true distance, which touches compares
                // with a radius.
                float len = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
                if (len > 0)
                    for (float& v : pl) v /= len;
            }
    }
    /// Whether any of a sphere may show inside.
    bool touches(Vec3 c, float radius) const {
        // Errs on the side of drawing: a sphere near a corner may pass all six planes and still be
        // outside, but one that shows is not rejected.
        for (auto& pl : planes)
            if (pl[0] * c.x + pl[1] * c.y + pl[2] * c.z + pl[3] < -radius) return false;
        return true;
    }
};
}  // namespace

// Triangles in one instance of mesh 0 (box), 1 (sphere) or 2 (capsule), for the statistics. With
// 16 segments and 4 rings a sphere has 2 * 16 * 8 = 256 and a capsule 2 * 16 * 9 = 288.
int builtinTriangles(int mesh, int detail) {
    if (mesh == 0) return 12;
    const RoundDetail& d = kRoundDetails[static_cast<std::size_t>(std::clamp(detail, 0, static_cast<int>(kRoundDetails.size()) - 1))];
    // Bands between rings, two triangles per segment; the capsule adds its cylinder's band.
    return 2 * d.segments * (2 * d.rings + (mesh == 2 ? 1 : 0));
}

FramePacket Render::gather(int w, int h) {
    FramePacket p;
    gather(p, w, h);
    return p;
}

// Fills the packet with what one picture of this size needs. It also advances state kept outside
// the packet, such as pose histories and fades, so it is not a pure read of the scene.
void Render::gather(FramePacket& p, int w, int h) {
    // Objects move in physics steps (50 Hz): a new step means a new pose to sample.
    sampleNow = eng.time().fixedTime != sampledAt;
    // A second gather at the same fixed time, as when a screenshot follows the frame, finds
    // nothing new. Sampling again would make both poses of each history equal and stop the
    // blending.
    sampledAt = eng.time().fixedTime;
    // The packet is refilled in place: its lists (and last frame's batches) keep their room.
    for (auto& b : p.batches) {
        // Emptied before being set aside, so a batch taken from the spares starts with no
        // instances but with its memory.
        b.instances.clear();
        spareBatches.push_back(std::move(b));
    }
    p.batches.clear();
    p.meshes.clear();
    p.particles.clear();
    p.text3d.clear();
    p.ui.clear();
    p.uiBatches.clear();
    p.fonts = nullptr;
    p.hasCamera = false;
    p.sunShadows = false;
    {
        // Camera and light values return to their defaults, so a scene that lost its camera or
        // light does not keep the last frame's.
        const FramePacket fresh;
        p.view = fresh.view;
        p.projection = fresh.projection;
        p.cameraPosition = fresh.cameraPosition;
        p.clearColor = fresh.clearColor;
        p.lightDirection = fresh.lightDirection;
        p.lightColor = fresh.lightColor;
        p.ambient = fresh.ambient;
        p.lightViewProjection = fresh.lightViewProjection;
    }
    p.width = std::max(1, w);
    p.height = std::max(1, h);
    p.sceneWidth = p.width;
    p.sceneHeight = p.height;
    // Caps the pixels of the 3D scene while the full size stays for the UI. The square root
    // spreads the cut over both sides: 3840 by 2160 with a limit of 2073600 gives k = 0.5 and a
    // scene of 1920 by 1080.
    if (double all = static_cast<double>(p.width) * p.height; sceneMaxPixels > 0 && all > sceneMaxPixels) {
        double k = std::sqrt(sceneMaxPixels / all);
        p.sceneWidth = std::max(1, static_cast<int>(std::lround(p.width * k)));
        p.sceneHeight = std::max(1, static_cast<int>(std::lround(p.height * k)));
    }
    int instances = 0;
    Camera* cam = Camera::main(eng);
    // Without a camera the whole 3D part is left out, but the UI below is still gathered.
    if (cam) {
        p.hasCamera = true;
        // Named, not a structured binding: clang 14 cannot capture one in a lambda (below).
        const auto camPose = drawnPose(cam->drawPose, cam->transform());
        const Vec3 camPos = camPose.first;
        const Quat camRot = camPose.second;
        p.view = Mat4::view(camPos, camRot);
        p.projection = cam->projectionMatrix(static_cast<float>(p.width) / p.height);
        p.cameraPosition = camPos;
        p.clearColor = cam->backgroundColor;
        // Only the first active light counts. Intensity is multiplied into its colour here; the
        // ambient part is passed on as it is.
        for (auto* l : eng.objectsOfType<Light>())
            if (l->isActiveAndEnabled()) {
                p.lightDirection = l->transform().forward();
                float i = l->intensity;
                p.lightColor = {l->color.r * i, l->color.g * i, l->color.b * i, 1};
                p.ambient = l->ambient;
                break;
            }

        // What the camera keeps in sight: walls on the way there turn see-through.
        std::vector<Vec3>& sight = sightScratch;
        sight.clear();
        if (auto* fc = cam->gameObject().getComponent<FollowCamera>(); fc && fc->isActiveAndEnabled())
            for (auto& ref : fc->keepInSight)
                if (GameObject* g = ref.get()) sight.push_back(g->transform().position());
        // Fades move once per frame, so taking a screenshot does not push them a step further.
        bool newFrame = fadedFrame != eng.time().frameCount;
        // After frames that drew nothing (a headless run asked for one picture) the fade is
        // where it would have settled, not one step along.
        bool skipped = eng.time().frameCount > fadedFrame + 1;
        fadedFrame = eng.time().frameCount;
        // Uses unscaled time, so walls keep fading while the game's clock is stopped.
        float fadeStep = skipped ? 1.0f : std::min(1.0f, eng.time().unscaledDeltaTime * 10.0f);

        {
            // The sun's view of the ground around where the camera looks: an orthographic box
            // that moves in whole texels, so shadow edges do not crawl as the camera glides.
            Vec3 fwd = camRot * Vec3::forward();
            Vec3 centre = camPos + fwd * 10;
            // Centres the shadow box where the view ray meets the shadow plane, at most 40 units
            // out: 10 above the plane with fwd.y = -0.5 gives 20 units along. A view that is level
            // or looks up has no useful meeting point and uses 10 units ahead.
            if (fwd.y < -0.05f) centre = camPos + fwd * std::min(40.0f, (camPos.y - shadowPlaneY) / -fwd.y);
            Vec3 dir = p.lightDirection.lengthSq() > 1e-6f ? p.lightDirection.normalized() : Vec3{0, -1, 0};
            // A look rotation needs an up vector that is not parallel to its direction, so a sun
            // almost straight overhead takes the z axis instead.
            Quat lrot = Quat::lookRotation(dir, std::abs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3::up());
            // The width of one shadow map texel in world units: a reach of 16 on a map 2048 wide
            // gives 32 / 2048, or 1/64.
            float texel = 2 * shadowReach / shadowMapSize;
            Vec3 r = lrot * Vec3::right(), u = lrot * Vec3::up();
            float cx = std::floor(dot(centre, r) / texel) * texel, cy = std::floor(dot(centre, u) / texel) * texel;
            // Rebuilds the centre from its rounded sideways parts. The part along the light stays
            // exact, since moving that way does not shift the map's texels.
            Vec3 snapped = r * cx + u * cy + dir * dot(centre, dir);
            // The light's eye stands 40 units back from the centre, so the depth range of 1 to 80
            // covers casters 39 units before it and ground 40 units behind it.
            Mat4 lview = Mat4::view(snapped - dir * 40, lrot);
            p.lightViewProjection = Mat4::ortho(-shadowReach, shadowReach, -shadowReach, shadowReach, 1, 80) * lview;
            p.sunShadows = true;
        }

        // Round shapes are cut as finely as their size on screen (and in the shadow map) needs.
        Vec3 camFwd = camRot * Vec3::forward();
        // How many pixels one world unit covers at depth 1, from the projection's vertical scale.
        // A scene 1080 high at 90 degrees gives 540, so a sphere of radius 1 at depth 10 is 54
        // pixels in radius.
        float pixelsAtOne = 0.5f * static_cast<float>(p.sceneHeight) * p.projection(1, 1);
        float texelsPerUnit = static_cast<float>(shadowMapSize) / (2 * shadowReach);
        // Things wholly out of view or out of the sun's map are left out of that pass: a
        // software vertex pipeline pays for every one of them.
        ClipBox view(p.projection * p.view), sunBox(p.lightViewProjection);
        // A frame has a dozen or two batches and a few meshes: looked up by walking them.
        auto batchFor = [&](int mesh, bool transparent, bool caster, int detail, int shadowDetail, bool onScreen,
                            bool silhouette = false) -> MeshBatch& {
            // Silhouettes count as see-through, and see-through things cast no shadow. Settling
            // this before the search keeps requests that mean the same in one batch.
            transparent = transparent || silhouette;
            caster = caster && !transparent;
            // A detail level that no pass will use is set to 0, here and for things off screen, so
            // it cannot split instances over needless batches.
            if (!caster) shadowDetail = 0;
            if (!onScreen) detail = 0;
            for (MeshBatch& b : p.batches)
                if (b.mesh == mesh && b.detail == detail && b.shadowDetail == shadowDetail && b.transparent == transparent &&
                    b.castShadow == caster && b.onScreen == onScreen && b.silhouette == silhouette)
                    return b;
            MeshBatch b;
            if (!spareBatches.empty()) {
                b = std::move(spareBatches.back());
                spareBatches.pop_back();
            }
            b.mesh = mesh;
            b.transparent = transparent;
            b.castShadow = caster;
            b.detail = detail;
            b.shadowDetail = shadowDetail;
            b.onScreen = onScreen;
            b.silhouette = silhouette;
            p.batches.push_back(std::move(b));
            // The reference points into the packet's vector and holds only until the next batch is
            // added, so callers use it at once.
            return p.batches.back();
        };
        auto roundDetails = [&](Vec3 centre, float radius) {
            float depth = dot(centre - camPos, camFwd);
            // Nearer than a radius (or behind): the finest; the view may be right against it.
            int onScreen = depth > radius ? roundDetailFor(radius * pixelsAtOne / depth, roundTolerancePixels) : 0;
            return std::pair{onScreen, roundDetailFor(radius * texelsPerUnit, roundToleranceTexels)};
        };
        for (auto* r : eng.objectsOfType<MeshRenderer>()) {
            if (!r->isActiveAndEnabled()) continue;
            const Transform& t = r->transform();
            auto [pos, rot] = drawnPose(r->drawPose, t);
            Vec3 ls = t.lossyScale();
            Instance in;
            in.color = r->color;
            bool glass = r->transparent;
            if (r->fadeWhenBlocking) {
                // Tests the segment from the camera to each watched object against this renderer's
                // box of size times scale, whatever its real shape. The margin of 0.35 starts the
                // fade slightly before the wall covers the object.
                if (newFrame) {
                    bool blocks = false;
                    Vec3 full = scale(ls, r->size);
                    for (Vec3 s : sight)
                        if (segmentHitsBox(p.cameraPosition, s, pos, rot, full, 0.35f)) blocks = true;
                    // Fading out of the way is twice as fast as coming back: at 60 frames a second
                    // the step is 0.167, so about 6 frames one way and 12 the other.
                    r->seeThrough = std::clamp(r->seeThrough + (blocks ? fadeStep : -fadeStep * 0.5f), 0.0f, 1.0f);
                }
                if (r->seeThrough > 0.01f) {
                    glass = true;
                    // At full fade 22% of the alpha is left, so the wall stays faintly visible. It
                    // also goes to the see-through batches and stops casting a shadow while faded.
                    in.color.a *= 1 - 0.78f * r->seeThrough;
                }
            }
            int mesh = 0;
            std::pair<int, int> detail{0, 0};
            float reach = 0;  // of a sphere around `pos` holding the whole shape
            switch (r->shape) {
                case ShapeKind::Box: {
                    // A box looks the same mirrored: a positive scale keeps its faces wound outwards.
                    Vec3 full = scale(ls, r->size);
                    in.model = Mat4::trs(pos, rot, {std::abs(full.x), std::abs(full.y), std::abs(full.z)});
                    reach = full.length() * 0.5f;
                    // For boxes, extra = -1 marks glass. Capsules use the same field for their
                    // length, so its meaning depends on the mesh.
                    if (r->glass && r->transparent) in.extra = -1;
                    break;
                }
                case ShapeKind::Sphere: {
                    // The largest scale sets the diameter, so an unevenly scaled sphere stays
                    // round instead of becoming an ellipsoid.
                    float d = std::abs(r->size.x) * std::max({std::abs(ls.x), std::abs(ls.y), std::abs(ls.z)});
                    in.model = Mat4::trs(pos, rot, {d, d, d});
                    mesh = 1;
                    detail = roundDetails(pos, d * 0.5f);
                    reach = d * 0.5f;
                    break;
                }
                case ShapeKind::Capsule: {
                    float d = std::abs(r->size.x) * std::max(std::abs(ls.x), std::abs(ls.z));
                    // A capsule is never shorter than it is wide; at that limit it is a sphere.
                    float hgt = std::max(d, std::abs(r->size.y * ls.y));
                    in.model = Mat4::trs(pos, rot, {d, d, d});
                    // Half the length of the straight part, measured in diameters because the
                    // model matrix scales by d. A height of 2 and a diameter of 1 give 0.5.
                    in.extra = d > 0 ? (hgt - d) * 0.5f / d : 0;
                    mesh = 2;
                    // Its nearest round end sets the cut: the whole capsule is one mesh.
                    detail = roundDetails(pos - camFwd * ((hgt - d) * 0.5f), d * 0.5f);
                    reach = hgt * 0.5f;
                    break;
                }
                case ShapeKind::ConvexMesh: {
                    if (!r->mesh || r->mesh->indices.empty()) continue;
                    // Renderers sharing a mesh share one entry in the packet. Numbers 0 to 2 are
                    // the built-in shapes, so the entry at position 0 becomes mesh 3; the triangle
                    // count below takes the 3 off again.
                    auto known = std::find(p.meshes.begin(), p.meshes.end(), r->mesh);
                    if (known == p.meshes.end()) known = p.meshes.insert(p.meshes.end(), r->mesh);
                    in.model = Mat4::trs(pos, rot, scale(ls, r->size));
                    mesh = 3 + static_cast<int>(known - p.meshes.begin());
                    Vec3 full = scale(ls, r->size);
                    // The farthest scaled vertex from the mesh's origin, not from its middle,
                    // because the culling sphere sits at the object's position.
                    float far = 0;
                    for (Vec3 v : r->mesh->vertices) far = std::max(far, scale(v, full).lengthSq());
                    reach = std::sqrt(far);
                    break;
                }
            }
            // The two passes cull separately: something out of view may still throw a shadow into
            // it, and stays in a batch for the shadow map alone.
            bool seen = view.touches(pos, reach), casts = r->castShadow && !glass && sunBox.touches(pos, reach);
            if (!seen && !casts) continue;
            batchFor(mesh, glass, casts, detail.first, detail.second, seen).instances.push_back(in);
            ++instances;
            if (r->showThrough && seen && !glass) {
                // The same shape in its own colour, brightened past full so that even its shaded
                // side stands out from what covers it, and a little see-through.
                Instance ghost = in;
                // A channel of 0.5 becomes 0.95 and a full one 1.8. The ghost goes into a batch of
                // its own that casts nothing, beside the normal instance.
                ghost.color = {0.1f + 1.7f * in.color.r, 0.1f + 1.7f * in.color.g, 0.1f + 1.7f * in.color.b, 0.85f};
                batchFor(mesh, true, false, detail.first, 0, true, true).instances.push_back(ghost);
            }
        }
        // Solid batches first, glass after, silhouettes last: the backend draws in this order.
        // An insertion sort keeps the order within each and needs no buffer (std::stable_sort
        // takes one).
        auto rank = [](const MeshBatch& b) { return b.silhouette ? 2 : b.transparent ? 1 : 0; };
        for (std::size_t i = 1; i < p.batches.size(); ++i)
            for (std::size_t j = i; j > 0 && rank(p.batches[j - 1]) > rank(p.batches[j]); --j) std::swap(p.batches[j - 1], p.batches[j]);
        for (auto* b : eng.objectsOfType<ParticleBurst>()) {
            if (!b->isActiveAndEnabled()) continue;
            for (auto& part : b->particles()) {
                Instance in;
                // Each particle is an unrotated box of the burst's size, which is why the
                // statistics count 12 triangles for each.
                in.model = Mat4::trs(part.pos, Quat{}, Vec3::one() * b->size);
                // Alpha falls evenly with age: with a lifetime of 2, a particle aged 0.5 keeps
                // 75%. A lifetime of zero gives an invisible one, not a division by zero.
                float fade = b->lifetime > 0 ? clamp01(1 - part.age / b->lifetime) : 0;
                in.color = {b->color.r, b->color.g, b->color.b, b->color.a * fade};
                p.particles.push_back(in);
            }
        }
        gatherText3d(p, camRot);
    }
    gatherUi(p);
    // Comes after the 3D text and the UI, when no reference to a cached layout is in use any more.
    forgetOldLayouts();
    // Ghosts are left out of the instance count, though their batches do add to the triangles
    // below.
    last.instances = instances + static_cast<int>(p.particles.size());
    last.triangles = 12 * static_cast<int>(p.particles.size());
    last.shadowTriangles = 0;
    for (const MeshBatch& b : p.batches) {
        auto n = static_cast<int>(b.instances.size());
        auto per = [&](int detail) {
            return b.mesh < 3 ? builtinTriangles(b.mesh, detail) : static_cast<int>(p.meshes[static_cast<std::size_t>(b.mesh - 3)]->indices.size() / 3);
        };
        if (b.onScreen) last.triangles += n * per(b.detail);
        if (b.castShadow && p.sunShadows) last.shadowTriangles += n * per(b.shadowDetail);
    }
    last.uiQuads = static_cast<int>(p.ui.size() / 6);
}

// Layouts kept from frame to frame, one for each text component. The component's address serves
// purely as a key and is not followed, so an entry may outlive its owner until the sweep removes
// it.
struct Render::Layouts {
    struct Laid {
        std::string text;
        TextStyle style;
        const FontSystem* fonts = nullptr;
        TextLayout layout;
        std::int64_t usedAt = 0;
        bool laid = false;
        bool unbroken = false;  // no line wrapped, none was cut
    };
    std::unordered_map<const Component*, Laid> byOwner;
    TextLayoutScratch scratch;  // shared: one text is laid out at a time
    std::int64_t sweptAt = 0;
};

// Returns the cached layout for a text, making a new one only when needed. The caller must add the
// shift to each glyph. The reference stays valid while other texts are added, because an
// unordered_map does not move its elements.
const TextLayout& Render::laidOut(const Component* owner, FontSystem& fonts, const std::string& text, const TextStyle& st, Vec2& shift) {
    // A text is laid out again only when it, its style or the fonts change. Keyed by its
    // component; a new one at a freed one's address finds the key's content compared anyway.
    auto& l = layouts->byOwner[owner];
    shift = {};
    l.usedAt = eng.time().frameCount;
    const TextStyle& was = l.style;
    // Leaves the box's width and height out on purpose: a change in those alone may be met by
    // moving the old layout.
    bool sameText = l.laid && l.fonts == &fonts && l.text == text && was.px == st.px && was.bold == st.bold &&
                    was.alignment == st.alignment && was.horizontal == st.horizontal && was.vertical == st.vertical &&
                    was.lineSpacing == st.lineSpacing;
    if (sameText && was.width == st.width && was.height == st.height) return l.layout;
    if (sameText && l.unbroken) {
        // Only the box changed (a button that pulses): where no line wraps and none is cut,
        // in the old box or the new, the lines are the same and only move with the alignment.
        float widest = 0;
        for (float w : l.layout.lineWidths) widest = std::max(widest, w);
        bool fits = st.horizontal == HorizontalWrapMode::Overflow || widest <= st.width;
        float lh = fonts.lineHeight(st.px);
        // The height of all lines: the first takes a full line height and each later one adds the
        // spaced height. At line height 20 and spacing 1.5, three lines need 20 + 2 * 30 = 80.
        float all = lh + static_cast<float>(l.layout.lines.size() - 1) * lh * st.lineSpacing;
        bool tall = st.vertical == VerticalWrapMode::Overflow || all <= st.height + 0.5f;
        if (fits && tall && !l.layout.lines.empty()) {
            int va = static_cast<int>(st.alignment) / 3, ha = static_cast<int>(st.alignment) % 3;
            // Moves by none, half or all of the growth for left, centre and right, and likewise
            // downwards. From 200 to 220 wide, centred text shifts by 10. The stored style keeps
            // the box of the real layout, so shifts do not add up over many changes.
            shift = {(st.width - was.width) * 0.5f * static_cast<float>(ha), (st.height - was.height) * 0.5f * static_cast<float>(va)};
            return l.layout;
        }
    }
    layoutText(fonts, text, st, l.layout, layouts->scratch);
    l.text = text;
    l.style = st;
    l.fonts = &fonts;
    l.laid = true;
    // Every paragraph on one line, and every line shown.
    l.unbroken = l.layout.lines.size() == static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    return l.layout;
}

void Render::forgetOldLayouts() {
    // Now and then the layouts of texts not drawn for a while go.
    std::int64_t now = eng.time().frameCount;
    // Sweeps at most once every 600 frames, and drops what has not been drawn for more than 600. A
    // text that comes back later is simply laid out anew.
    if (now - layouts->sweptAt < 600) return;
    layouts->sweptAt = now;
    std::erase_if(layouts->byOwner, [now](const auto& kv) { return now - kv.second.usedAt > 600; });
}

// Writes the glyphs of 3D texts as world-space quads built on the camera's right and up, so they
// face the camera whatever their own rotation. Position and scale still come from the transform.
void Render::gatherText3d(FramePacket& p, Quat cq) {
    const auto& meshes = eng.objectsOfType<TextMesh>();
    if (meshes.empty()) return;
    FontSystem& fonts = eng.service<Ui>().fonts();
    p.fonts = &fonts;

    Vec3 right = cq * Vec3::right(), up = cq * Vec3::up();
    constexpr float inv = 1.0f / AtlasPage::kSize;
    for (auto* tm : meshes) {
        if (!tm->isActiveAndEnabled() || tm->text.empty()) continue;
        TextStyle st;
        st.px = std::clamp(tm->fontSize, 4, 256);
        st.bold = tm->bold;
        st.horizontal = HorizontalWrapMode::Overflow;
        st.vertical = VerticalWrapMode::Overflow;
        Vec2 moved;
        const TextLayout& l = laidOut(tm, fonts, tm->text, st, moved);
        // The anchor counts in rows of three, top to bottom and left to right: value 5 gives row 1
        // and column 2, the middle right. The offsets then move the text so that this point lies
        // on the origin.
        int va = static_cast<int>(tm->anchor) / 3, ha = static_cast<int>(tm->anchor) % 3;
        float ox = ha == 0 ? 0 : ha == 1 ? -l.width * 0.5f : -l.width;
        float oy = va == 0 ? 0 : va == 1 ? -l.height * 0.5f : -l.height;
        Vec3 ls = tm->transform().lossyScale();
        // World units for one pixel of the font. Only the vertical scale counts, so text is not
        // stretched by an uneven scale; a larger fontSize adds sharpness as well as size.
        float cs = tm->characterSize * std::abs(ls.y);
        Vec3 origin = tm->transform().position();
        const Color& c = tm->color;
        for (auto& g : l.glyphs) {
            const AtlasGlyph& ag = fonts.glyph(g.cp, st.px, st.bold);
            // Only glyphs on atlas page 0 are drawn, as these vertices carry no page number.
            // Glyphs without width, such as spaces, need no quad.
            if (ag.page != 0 || ag.w == 0) continue;
            float x0 = g.x + moved.x + ox + ag.bearingX, y0 = g.baseline + moved.y + oy - ag.bearingY;
            float x1 = x0 + ag.w, y1 = y0 + ag.h;
            // Layout y grows downwards, so it is taken along the negative up axis.
            auto at = [&](float x, float y) { return origin + right * (x * cs) - up * (y * cs); };
            Vec3 a = at(x0, y0), b = at(x1, y0), cc = at(x1, y1), d = at(x0, y1);
            float u0 = ag.x * inv, v0 = ag.y * inv, u1 = (ag.x + ag.w) * inv, v1 = (ag.y + ag.h) * inv;
            TextVertex va_{a.x, a.y, a.z, u0, v0, c.r, c.g, c.b, c.a}, vb{b.x, b.y, b.z, u1, v0, c.r, c.g, c.b, c.a};
            TextVertex vc{cc.x, cc.y, cc.z, u1, v1, c.r, c.g, c.b, c.a}, vd{d.x, d.y, d.z, u0, v1, c.r, c.g, c.b, c.a};
            p.text3d.insert(p.text3d.end(), {va_, vb, vc, va_, vc, vd});
        }
    }
}

namespace {
// Appends UI quads and groups neighbours that use the same texture into batches. Only the last
// batch is ever extended, so quads keep the order they were given in and later ones cover earlier
// ones.
struct UiBuilder {
    FramePacket& p;
    const Rect* clip = nullptr;  // pixels of the packet; what lies outside is cut off
    // The mode tells how a quad is coloured: 0 is a plain rectangle, 1 a glyph from a font page
    // and 2 a sprite.
    void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color c, float mode,
              const SpritePtr& sprite, int page) {
        if (clip) {
            // Cut the quad to the clip, its texture coordinates with it.
            float cx0 = std::max(x0, clip->x), cy0 = std::max(y0, clip->y);
            float cx1 = std::min(x1, clip->x + clip->w), cy1 = std::min(y1, clip->y + clip->h);
            // Leaving here when nothing overlaps also guarantees that the widths divided by below
            // are above zero.
            if (cx0 >= cx1 || cy0 >= cy1) return;
            auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
            float w = x1 - x0, h = y1 - y0;
            // Texture coordinates are cut in proportion: a quad from 0 to 100 clipped at 25 starts
            // at u = 0.25, so the picture is cropped and not squeezed.
            float nu0 = lerp(u0, u1, (cx0 - x0) / w), nu1 = lerp(u0, u1, (cx1 - x0) / w);
            float nv0 = lerp(v0, v1, (cy0 - y0) / h), nv1 = lerp(v0, v1, (cy1 - y0) / h);
            x0 = cx0, x1 = cx1, y0 = cy0, y1 = cy1, u0 = nu0, u1 = nu1, v0 = nv0, v1 = nv1;
        }
        // Plain rectangles ignore the texture, so they never break a run.
        bool fits = !p.uiBatches.empty() && (mode == 0 || (p.uiBatches.back().sprite == sprite && p.uiBatches.back().atlasPage == page));
        if (!fits) {
            UiBatch b;
            b.sprite = mode == 0 ? nullptr : sprite;
            b.atlasPage = page;
            b.first = static_cast<int>(p.ui.size());
            p.uiBatches.push_back(b);
        }
        UiVertex a{x0, y0, u0, v0, c.r, c.g, c.b, c.a, mode}, b{x1, y0, u1, v0, c.r, c.g, c.b, c.a, mode};
        UiVertex cc{x1, y1, u1, v1, c.r, c.g, c.b, c.a, mode}, d{x0, y1, u0, v1, c.r, c.g, c.b, c.a, mode};
        p.ui.insert(p.ui.end(), {a, b, cc, a, cc, d});
        p.uiBatches.back().count += 6;
    }
};
}  // namespace

// Turns the Ui's draw list into quads at the packet's size, in the list's order. Each item yields
// its outline copies first, so the graphic itself lies on top.
void Render::gatherUi(FramePacket& p) {
    Ui* ui = eng.findService<Ui>();
    if (!ui) return;
    UiBuilder out{p};
    Vec2 s = ui->screenSize();
    float sx = p.width / s.x, sy = p.height / s.y;  // a capture may differ from the window
    constexpr float inv = 1.0f / AtlasPage::kSize;
    ui->drawList(uiItems);
    for (const UiDrawItem& item : uiItems) {
        const Graphic* g = item.graphic;
        Rect r{item.rect.x * sx, item.rect.y * sy, item.rect.w * sx, item.rect.h * sy};
        Rect clip;
        if (item.clip) {
            clip = {item.clip->x * sx, item.clip->y * sy, item.clip->w * sx, item.clip->h * sy};
            if (clip.w <= 0 || clip.h <= 0) continue;
        }
        // The builder outlives each item but the clip does not, so the pointer is set anew every
        // time, to null when the item has no clip.
        out.clip = item.clip ? &clip : nullptr;
        float scaleNow = item.scale * sy;
        // The outline's four shifted copies, then the graphic itself.
        struct Passes {
            // Room for exactly four outline copies and the graphic itself. Adding does not check
            // the bound, so another pass needs a larger array.
            std::array<std::pair<Vec2, Color>, 5> items;
            std::size_t n = 0;
            void push_back(std::pair<Vec2, Color> v) { items[n++] = v; }
            auto begin() { return items.begin(); }
            auto end() { return items.begin() + static_cast<std::ptrdiff_t>(n); }
            std::pair<Vec2, Color>& back() { return items[n - 1]; }
        } passes;
        if (auto* o = g->gameObject().getComponent<Outline>(); o && o->enabled()) {
            float dx = o->effectDistance.x * scaleNow, dy = o->effectDistance.y * scaleNow;
            for (Vec2 d : {Vec2{dx, dy}, Vec2{dx, -dy}, Vec2{-dx, dy}, Vec2{-dx, -dy}}) passes.push_back({d, o->effectColor});
        }
        Color main = g->drawColor();
        if (auto* img = dynamic_cast<const Image*>(g)) {
            // A filled image is cut from the right: half full, it draws the left half of its
            // rectangle with the left half of its sprite.
            float fill = img->type == Image::Type::Filled ? clamp01(img->fillAmount) : 1.0f;
            passes.push_back({{}, main});
            for (auto& [d, c] : passes) {
                Color cc = c;
                // The last pass is the image itself, told apart by its address. The outline copies
                // before it take on the image's alpha, so both fade together.
                if (&c != &passes.back().second) cc.a *= main.a;
                float x1 = r.x + r.w * fill;
                // The vertical offset is subtracted because screen y grows downwards while an
                // effect distance points up.
                if (img->sprite) out.quad(r.x + d.x, r.y - d.y, x1 + d.x, r.y + r.h - d.y, 0, 0, fill, 1, cc, 2, img->sprite, 0);
                else out.quad(r.x + d.x, r.y - d.y, x1 + d.x, r.y + r.h - d.y, 0, 0, 0, 0, cc, 0, nullptr, 0);
            }
        } else if (auto* txt = dynamic_cast<const Text*>(g)) {
            if (txt->text.empty()) continue;
            FontSystem& fonts = ui->fonts();
            p.fonts = &fonts;
            TextStyle st;
            // Glyphs are rasterised at their final pixel size, including the interface's scale, so
            // text stays sharp in a capture of another size. A text whose scale is animated
            // changes px, and is laid out again each time it rounds to a new value.
            st.px = std::clamp(static_cast<int>(std::lround(txt->fontSize * scaleNow)), 1, 512);
            st.bold = txt->bold();
            st.width = r.w;
            st.height = r.h;
            st.alignment = txt->alignment;
            st.horizontal = txt->horizontalOverflow;
            st.vertical = txt->verticalOverflow;
            st.lineSpacing = txt->lineSpacing;
            Vec2 moved;
            const TextLayout& l = laidOut(txt, fonts, txt->text, st, moved);
            passes.push_back({{}, main});
            for (auto& [d, c] : passes) {
                for (auto& gl : l.glyphs) {
                    const AtlasGlyph& ag = fonts.glyph(gl.cp, st.px, st.bold);
                    // Unlike 3D text, glyphs from any page are drawn here, since each batch
                    // records its page. A negative page has nothing to draw.
                    if (ag.page < 0 || ag.w == 0) continue;
                    float x0 = r.x + gl.x + moved.x + ag.bearingX + d.x, y0 = r.y + gl.baseline + moved.y - ag.bearingY - d.y;
                    out.quad(x0, y0, x0 + ag.w, y0 + ag.h, ag.x * inv, ag.y * inv, (ag.x + ag.w) * inv, (ag.y + ag.h) * inv, c, 1,
                             nullptr, ag.page);
                }
            }
        }
    }
}

// Hands back writePng's result unchanged, so an empty string means the file was written.
std::string writePngFile(const std::string& path, int width, int height, const unsigned char* rgba) {
    return writePng(path, width, height, rgba);
}

}  // namespace engine
