#include "engine/physics/mover.h"

#include <cmath>

#include "engine/physics/internal/world.h"

namespace engine {

namespace detail {

namespace {
// Solid, non-moving geometry the mover stands on and bumps into.
struct MoverSweep : btCollisionWorld::ClosestConvexResultCallback {
    MoverSweep(const btVector3& a, const btVector3& b, const PhysWorld& w, int layer, const Transform& self)
        : ClosestConvexResultCallback(a, b), world(w), layer(layer), self(self) {}
    const PhysWorld& world;
    int layer;
    const Transform& self;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* e = static_cast<const Entry*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
        if (!e || e->trigger || e->dynamic) return false;
        if (world.layerIgnored(layer, e->layer)) return false;
        // Its own colliders (a body collider carried below the guide) are not in its way.
        const Transform* owner = e->col ? &e->col->comp->transform() : e->body ? &e->body->comp->transform() : nullptr;
        return !owner || !owner->isChildOf(self);
    }
};
}  // namespace

/// Nearest hit of a Y capsule swept from `from` to `to`: fraction and surface normal.
bool sweepCapsule(PhysWorld& w, float radius, float cyl, Vec3 from, Vec3 to, int layer, const Transform& self,
                  float& fraction, Vec3& normal) {
    if ((to - from).lengthSq() < 1e-12f) return false;
    btCapsuleShape shape(radius, cyl);
    btTransform a(btQuaternion::getIdentity(), toBt(from)), b(btQuaternion::getIdentity(), toBt(to));
    MoverSweep cb(a.getOrigin(), b.getOrigin(), w, layer, self);
    w.world.convexSweepTest(&shape, a, b, cb, 0.001f);
    if (!cb.hasHit()) return false;
    fraction = cb.m_closestHitFraction;
    normal = fromBt(cb.m_hitNormalWorld).normalized();
    if (dot(normal, to - from) > 0) normal = -normal;
    return true;
}

}  // namespace detail

void CharacterMover::reflect(TypeBuilder<CharacterMover>& t) {
    t.field("speed", &CharacterMover::speed);
    t.field("turnSpeed", &CharacterMover::turnSpeed);
    t.field("radius", &CharacterMover::radius);
    t.field("height", &CharacterMover::height);
    t.field("center", &CharacterMover::center);
    t.field("slopeLimit", &CharacterMover::slopeLimit);
    t.field("gravityScale", &CharacterMover::gravityScale);
    t.field("reference", &CharacterMover::reference);
    t.field("jumpBody", &CharacterMover::jumpBody);
}

void CharacterMover::madeSpeed(float v) {
    if (onSpeed) onSpeed(*this, v);
}

void CharacterMover::onDisable() {
    lastVelocity = {};
    planar = {};
    madeSpeed(0);
}

void CharacterMover::fixedUpdate() {
    auto& phys = engine().service<Physics>();
    phys.sync();
    auto& w = phys.world();
    const float dt = Time::fixedDeltaTime;
    const float skin = 0.01f;
    const float r = std::max(0.01f, radius);
    const float cyl = std::max(0.0f, height - 2 * r);
    const int layer = gameObject().layer();
    const float maxSpeed = std::isfinite(speed) && speed > 0 ? speed : 0;

    Transform& t = transform();
    Vec3 origin = t.position();
    if (!origin.isFinite()) return;
    Vec3 pos = origin + center;

    Vec2 steer = input().steering();
    if (!std::isfinite(steer.x) || !std::isfinite(steer.y)) steer = {};
    if (steer.length() > 1) steer = steer * (1.0f / steer.length());
    Vec3 fwd = Vec3::forward(), right = Vec3::right();
    if (GameObject* ref = reference.get()) {
        Vec3 f = ref->transform().forward();
        f.y = 0;
        if (f.lengthSq() > 1e-6f) {
            fwd = f.normalized();
            right = cross(Vec3::up(), fwd);
        }
    }
    Vec3 want = (right * steer.x + fwd * steer.y) * maxSpeed;
    // A body with weight gathers speed and slows down over a few steps instead of at once.
    if (std::isfinite(acceleration) && acceleration > 0) {
        Vec3 d = want - planar;
        float most = acceleration * dt;
        planar = d.length() > most ? planar + d * (most / d.length()) : want;
        want = planar;
    }

    // Lift a little first so that the floor under the capsule is not a wall; the vertical
    // pass below puts it back down (small steps are climbed this way).
    float lift = 0;
    {
        const float stepUp = std::min(0.1f, r);
        float f;
        Vec3 n;
        if (detail::sweepCapsule(w, r, cyl, pos, pos + Vec3{0, stepUp, 0}, layer, t, f, n))
            lift = std::max(0.0f, f * stepUp - skin);
        else
            lift = stepUp;
        pos.y += lift;
    }

    // Horizontal: collide and slide, a few bounces at most.
    Vec3 move = want * dt;
    for (int i = 0; i < 3 && move.lengthSq() > 1e-10f; ++i) {
        float f;
        Vec3 n;
        if (!detail::sweepCapsule(w, r, cyl, pos, pos + move, layer, t, f, n)) {
            pos += move;
            break;
        }
        float len = move.length();
        float go = std::max(0.0f, f * len - skin);
        pos += move * (go / len);
        Vec3 rest = move * (1 - go / len);
        n.y = 0;
        n = n.normalized();
        if (n.lengthSq() < 0.5f) break;
        move = rest - n * dot(rest, n);
    }

    // A jump: the jump body's upward speed, taken over once.
    if (Rigidbody* jb = jumpBody.get(); jb && jb->isActiveAndEnabled()) {
        Vec3 v = jb->velocity();
        if (v.isFinite() && v.y > 0.01f) {
            fall = v.y;
            grounded = false;
        }
        if (v.lengthSq() > 0) jb->setVelocity({});
    }

    // Vertical: fall, or stick to the floor.
    const float g = std::abs(phys.gravity().y) * gravityScale;
    fall = grounded ? std::min(fall, 0.0f) - g * dt : fall - g * dt;
    float dy = fall * dt;
    if (grounded) dy = std::min(dy, -2 * skin);  // keeps touch on flat floors
    dy -= lift;
    grounded = false;
    {
        float f;
        Vec3 n;
        Vec3 to = pos + Vec3{0, dy, 0};
        if (detail::sweepCapsule(w, r, cyl, pos, to, layer, t, f, n)) {
            float go = std::max(0.0f, f * std::abs(dy) - skin);
            pos.y += dy < 0 ? -go : go;
            if (dy < 0 && n.y >= engine::pmath::cos(slopeLimit * kDeg2Rad)) {
                grounded = true;
                fall = 0;
            } else if (dy > 0) {
                fall = 0;
            }
        } else {
            pos = to;
        }
    }

    Vec3 newOrigin = pos - center;
    Vec3 delta = newOrigin - origin;
    lastVelocity = delta / dt;
    // Sliding along a wall keeps only the speed actually made.
    if (acceleration > 0) {
        Vec3 made{lastVelocity.x, 0, lastVelocity.z};
        if (made.lengthSq() < planar.lengthSq()) planar = made;
    }
    t.setPosition(newOrigin);

    Vec3 flat{delta.x, 0, delta.z};
    if (want.lengthSq() > 1e-6f) {
        float target = engine::pmath::atan2(want.x, want.z) * kRad2Deg;
        float current = t.eulerAngles().y;
        t.setRotation(Quat::euler(0, moveTowardsAngle(current, target, turnSpeed * dt), 0));
    }
    madeSpeed(maxSpeed > 0 ? clamp01(flat.length() / (maxSpeed * dt)) : 0);
}

}  // namespace engine
