/*
 * Connects the physics components to the Bullet world held by `PhysWorld`. Setters check their
 * input, store it in the component and flag or change the matching record; the velocity accessors
 * first call `ensureStructure()`, then use the live Bullet body, or the stored values when there
 * is none. Enabling and disabling a component adds it to the world or removes it, and `rec`, null
 * without a record, is the link both sides share. The `Physics` service owns the world, is stepped
 * by an engine hook, and syncs from components and transforms before it casts a ray or collects
 * static geometry.
 */
#include "engine/physics/physics.h"

#include <cmath>

#include "engine/physics/internal/world.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>

namespace engine {

namespace {
detail::PhysWorld& worldOf(const Component& c) { return c.engine().service<Physics>().world(); }

// Gate for vectors that come from game code: one NaN handed to Bullet would spread through the
// solver to whatever the body touches. It logs the object's path and returns false, and the caller
// then leaves its state as it was.
bool finiteVec(Vec3 v, Log& log, const Component& c, const char* what) {
    if (v.isFinite()) return true;
    log.warning(std::string("physics: non-finite ") + what + " on " + c.gameObject().path() + " ignored");
    return false;
}
}  // namespace

// ---- Rigidbody ----

void Rigidbody::reflect(TypeBuilder<Rigidbody>& t) {
    // Bound through getter and setter, not as plain fields, so a value written by reflection
    // passes the same checks and raises the same flags as a call from code.
    t.property<float>("mass", &Rigidbody::mass, &Rigidbody::setMass);
    t.property<float>("drag", &Rigidbody::drag, &Rigidbody::setDrag);
    t.property<float>("angularDrag", &Rigidbody::angularDrag, &Rigidbody::setAngularDrag);
    t.property<bool>("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity);
    t.property<bool>("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setKinematic);
    t.property<int>("constraints", &Rigidbody::constraints, &Rigidbody::setConstraints);
    t.property<Vec3>("velocity", &Rigidbody::velocity, &Rigidbody::setVelocity);
    t.property<Vec3>("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::setAngularVelocity);
}

Rigidbody::~Rigidbody() = default;

Physics& Rigidbody::physics() const { return engine().service<Physics>(); }

namespace {
// Only raises flags; nothing is sent to Bullet here. Without a record there is nothing to flag,
// and the new value simply stays in the component's members.
void markProps(detail::BodyRec* rec, Engine& e) {
    if (!rec) return;
    rec->propsDirty = true;
    e.service<Physics>().world().structureDirty = true;
}
// Stronger than `markProps`: the body leaves the Bullet world at once, and the structure flag asks
// for it to be brought up to date later. Used where a changed value alters what kind of body it
// is.
void markShape(detail::BodyRec* rec, Engine& e) {
    if (!rec) return;
    auto& w = e.service<Physics>().world();
    w.removeFromWorld(*rec);
    w.structureDirty = true;
}
}  // namespace

void Rigidbody::setMass(float m) {
    // Written as `!(m > 0)` so that NaN, which fails every comparison, is refused along with zero
    // and negatives; infinity needs the second test. `addForce` divides by this mass, so it must
    // stay positive.
    if (!(m > 0) || !std::isfinite(m)) {
        log().warning("physics: mass of " + gameObject().path() + " must be positive; kept " + std::to_string(massValue));
        return;
    }
    massValue = m;
    markProps(rec, engine());
}
void Rigidbody::setDrag(float d) {
    // Unlike a bad mass, a bad drag isn't refused: negative, NaN and infinite values all become 0.
    dragValue = std::isfinite(d) && d > 0 ? d : 0;
    markProps(rec, engine());
}
void Rigidbody::setAngularDrag(float d) {
    angularDragValue = std::isfinite(d) && d > 0 ? d : 0;
    markProps(rec, engine());
}
void Rigidbody::setUseGravity(bool on) {
    gravityOn = on;
    markProps(rec, engine());
}
void Rigidbody::setKinematic(bool on) {
    if (kinematic == on) return;
    // Leaving the kinematic state clears the stored speeds, so that old values from before can't
    // come back as motion.
    if (rec && rec->bt && !on) storedVelocity = {}, storedAngularVelocity = {};
    kinematic = on;
    markShape(rec, engine());
}
void Rigidbody::setConstraints(int bits) {
    // Drops bits that name no axis: 113 & 126 gives 112, which is `FreezeRotation`.
    constraintBits = bits & FreezeAll;
    markProps(rec, engine());
}

Vec3 Rigidbody::velocity() const {
    // Pending changes may still have to create or replace the Bullet body, so this runs before
    // `bt` is looked at. `rec` is tested again afterwards, and the stored velocity answers when
    // there is no live body.
    if (rec) worldOf(*this).ensureStructure();
    if (rec && rec->bt) return detail::fromBt(rec->bt->getLinearVelocity());
    return storedVelocity;
}

void Rigidbody::setVelocity(Vec3 v) {
    if (!finiteVec(v, log(), *this, "velocity")) return;
    if (kinematic) return;
    if (rec) worldOf(*this).ensureStructure();
    if (rec && rec->bt) {
        // The linear factor scales each axis, so a frozen one gets no speed: with a factor of (1,
        // 0, 1), a velocity of (3, 5, 2) becomes (3, 0, 2).
        rec->bt->setLinearVelocity(detail::toBt(v) * rec->bt->getLinearFactor());
        // Bullet doesn't move a sleeping body, so without this a new velocity would have no effect
        // until something else woke it.
        rec->bt->activate(true);
    } else {
        storedVelocity = v;
    }
}

Vec3 Rigidbody::angularVelocity() const {
    if (rec) worldOf(*this).ensureStructure();
    if (rec && rec->bt) return detail::fromBt(rec->bt->getAngularVelocity());
    return storedAngularVelocity;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    if (!finiteVec(w, log(), *this, "angular velocity")) return;
    if (kinematic) return;
    if (rec) worldOf(*this).ensureStructure();
    if (rec && rec->bt) {
        rec->bt->setAngularVelocity(detail::toBt(w) * rec->bt->getAngularFactor());
        rec->bt->activate(true);
    } else {
        storedAngularVelocity = w;
    }
}

Vec3 Rigidbody::position() const { return transform().position(); }

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
    if (!finiteVec(f, log(), *this, "force")) return;
    if (kinematic) return;
    // Continuous modes only add to a sum that waits for the next step, so they return here. The
    // instant modes go on below as an impulse; a velocity change is first multiplied by the mass,
    // which the later division by mass cancels. With mass 2, a change of 3 m/s becomes an impulse
    // of 6 and again 3 m/s.
    switch (mode) {
        case ForceMode::Force: accumulatedForce += f; return;
        case ForceMode::Acceleration: accumulatedForce += f * massValue; return;
        case ForceMode::VelocityChange: f = f * massValue; break;
        case ForceMode::Impulse: break;
    }
    if (rec) worldOf(*this).ensureStructure();
    if (rec && rec->bt) {
        rec->bt->applyCentralImpulse(detail::toBt(f));
        rec->bt->activate(true);
    } else {
        // With no live body the impulse is turned into speed by hand, and frozen axes must be
        // cleared here since Bullet's linear factor isn't involved. Mass 2, impulse (0, 6, 4) and
        // `FreezePositionZ` give (0, 3, 2), then (0, 3, 0).
        Vec3 dv = f / massValue;
        if (constraintBits & FreezePositionX) dv.x = 0;
        if (constraintBits & FreezePositionY) dv.y = 0;
        if (constraintBits & FreezePositionZ) dv.z = 0;
        storedVelocity += dv;
    }
}

void Rigidbody::addTorque(Vec3 t, ForceMode mode) {
    if (!finiteVec(t, log(), *this, "torque")) return;
    if (kinematic) return;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        accumulatedTorque += t;
        return;
    }
    if (rec) worldOf(*this).ensureStructure();
    if (rec && rec->bt) {
        rec->bt->applyTorqueImpulse(detail::toBt(t));
        rec->bt->activate(true);
    }
}

bool Rigidbody::isSleeping() const {
    if (rec) worldOf(*this).ensureStructure();
    // A body that isn't in the world counts as awake, not asleep.
    return rec && rec->bt && !rec->bt->isActive();
}

void Rigidbody::wakeUp() {
    if (rec) worldOf(*this).ensureStructure();
    if (rec && rec->bt) rec->bt->activate(true);
}

void Rigidbody::onEnable() { worldOf(*this).addBody(*this); }
void Rigidbody::onDisable() { worldOf(*this).removeBody(*this); }
void Rigidbody::onDestroy() {
    // Skipped when the component holds no record, so nothing is removed for a body that was never
    // added.
    if (rec) worldOf(*this).removeBody(*this);
}

// ---- colliders ----

void Collider::reflect(TypeBuilder<Collider>& t) {
    t.property<bool>("isTrigger", &Collider::isTrigger, &Collider::setTrigger);
    t.property<Vec3>("center", &Collider::center, &Collider::setCenter);
}

Collider::~Collider() = default;

void Collider::setTrigger(bool on) {
    if (trigger == on) return;
    trigger = on;
    shapeChanged();
}

void Collider::setCenter(Vec3 c) {
    // Refused without a log line, unlike the vectors given to a rigid body; the old centre stays.
    if (!c.isFinite()) return;
    centre = c;
    shapeChanged();
}

// The collider setters defined here end in this call. Without a record it does nothing, and the
// new values wait in the members until the collider is enabled.
void Collider::shapeChanged() {
    if (rec) worldOf(*this).colliderChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // The search starts at the collider's own object, so a body there wins over one on a parent.
    // Disabled bodies are passed over: a collider on an arm whose body is off belongs to the
    // enabled body on the torso above it.
    for (const Transform* t = &transform(); t; t = t->parent())
        for (auto* rb : t->gameObject().getComponents<Rigidbody>())
            if (rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

std::pair<Vec3, Vec3> Collider::bounds() const {
    if (!rec) return {};
    worldOf(*this).ensureStructure();
    // Tested again because the update above may change the record or leave it without a shape.
    if (!rec || !rec->shape) return {};
    btVector3 mn, mx;
    // The box is aligned to the world axes and so grows as the shape turns: a unit cube turned 45
    // degrees about Y measures about 1.41 along X and Z.
    rec->shape->getAabb(rec->worldTransform(), mn, mx);
    return {detail::fromBt(mn), detail::fromBt(mx)};
}

void Collider::onEnable() { worldOf(*this).addCollider(*this); }
void Collider::onDisable() { worldOf(*this).removeCollider(*this); }
void Collider::onDestroy() {
    if (rec) worldOf(*this).removeCollider(*this);
}

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) {
    t.base<Collider>();
    t.property<Vec3>("size", &BoxCollider::size, &BoxCollider::setSize);
}
void BoxCollider::setSize(Vec3 s) {
    if (!s.isFinite()) return;
    extent = s;
    shapeChanged();
}

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
    t.base<Collider>();
    t.property<float>("radius", &SphereCollider::radius, &SphereCollider::setRadius);
}
void SphereCollider::setRadius(float v) {
    if (!std::isfinite(v)) return;
    r = v;
    shapeChanged();
}

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
    t.base<Collider>();
    t.property<float>("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius);
    t.property<float>("height", &CapsuleCollider::height, &CapsuleCollider::setHeight);
    t.property<int>("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection);
}
void CapsuleCollider::setRadius(float v) {
    if (!std::isfinite(v)) return;
    r = v;
    shapeChanged();
}
void CapsuleCollider::setHeight(float v) {
    if (!std::isfinite(v)) return;
    h = v;
    shapeChanged();
}
void CapsuleCollider::setDirection(int d) {
    // Anything outside 0 to 2 falls back to the Y axis, so 5 becomes 1.
    dir = d < 0 || d > 2 ? 1 : d;
    shapeChanged();
}

void MeshCollider::reflect(TypeBuilder<MeshCollider>& t) {
    t.base<Collider>();
    t.property<bool>("convex", &MeshCollider::convex, &MeshCollider::setConvex);
    t.property<std::vector<Vec3>>("vertices", &MeshCollider::vertices, &MeshCollider::setVertices);
}
void MeshCollider::setVertices(std::vector<Vec3> v) {
    points = std::move(v);
    shapeChanged();
}

// ---- constant force ----

void ConstantForce::reflect(TypeBuilder<ConstantForce>& t) {
    t.field("force", &ConstantForce::force);
    t.field("torque", &ConstantForce::torque);
}
void ConstantForce::onEnable() {
    auto& w = worldOf(*this);
    w.constantForces.push_back(Ref<ConstantForce>(this));
}
void ConstantForce::onDisable() {
    auto& w = worldOf(*this);
    // Also sweeps out references whose component is already gone, so dead entries don't pile up in
    // the list.
    std::erase_if(w.constantForces, [this](const Ref<ConstantForce>& r) { return !r || r.get() == this; });
}

// ---- joints ----

void CharacterJoint::reflect(TypeBuilder<CharacterJoint>& t) {
    t.field("connectedBody", &CharacterJoint::connectedBody);
    t.field("anchor", &CharacterJoint::anchor);
    t.field("axis", &CharacterJoint::axis);
    t.field("swingAxis", &CharacterJoint::swingAxis);
    t.field("swing1Limit", &CharacterJoint::swing1Limit);
    t.field("swing2Limit", &CharacterJoint::swing2Limit);
    t.field("twistLimit", &CharacterJoint::twistLimit);
    t.field("enableCollision", &CharacterJoint::enableCollision);
}
CharacterJoint::~CharacterJoint() = default;
void CharacterJoint::onEnable() { worldOf(*this).addJoint(*this); }
void CharacterJoint::onDisable() { worldOf(*this).removeJoint(*this); }
void CharacterJoint::onDestroy() {
    if (rec) worldOf(*this).removeJoint(*this);
}

float CharacterJoint::pivotError() const {
    if (!rec || !rec->c) return 0;
    // Each frame holds the pivot relative to its own body, so both products give the same world
    // point while the joint holds. Pivots at (0, 1, 0) and (0.03, 1, 0.04) give an error of 0.05.
    btTransform pa = rec->a->getWorldTransform() * rec->frameA;
    btTransform pb = rec->b->getWorldTransform() * rec->frameB;
    return (pa.getOrigin() - pb.getOrigin()).length();
}

// ---- rays ----

Ray screenPointToRay(Vec3 camPos, Quat camRot, float fovDeg, Vec2 screen, Vec2 point) {
    // A screen size of zero, as with a minimised window, is taken as 1 to avoid dividing by zero.
    float w = screen.x > 0 ? screen.x : 1, h = screen.y > 0 ? screen.y : 1;
    // Maps pixels to -1…1 and flips Y, since pixels count downwards. For an 800 by 600 screen, 90
    // degrees and the point (800, 300): nx is 1, ny is 0 and t is 1, so d is (1.333, 0, 1), or
    // (0.8, 0, 0.6) once normalized, before the camera's rotation.
    float nx = 2 * point.x / w - 1, ny = 1 - 2 * point.y / h;
    float t = engine::pmath::tan(0.5f * fovDeg * kDeg2Rad);
    Vec3 d{nx * t * (w / h), ny * t, 1};
    return {camPos, (camRot * d).normalized()};
}

// ---- the service ----

Physics::Physics(Engine& e) : eng(e), w(std::make_unique<detail::PhysWorld>(*this)) {
    // The hook captures `this`, so it must not outlive the service; `hookId` is kept for the
    // destructor.
    hookId = e.addHook(Phase::PhysicsStep, [this] { step(Time::fixedDeltaTime); });
}

Physics::~Physics() {
    // The hook goes first, so that no step can reach a world that has been destroyed.
    eng.removeHook(hookId);
    w.reset();
}

Vec3 Physics::gravity() const { return detail::fromBt(w->gravity); }

void Physics::setGravity(Vec3 g) {
    if (!g.isFinite()) return;
    w->gravity = detail::toBt(g);
    w->world.setGravity(w->gravity);
    // Bullet keeps gravity per body, and its world call passes over sleeping ones. This loop sets
    // it on them too and wakes them, so a resting body reacts to the new direction. Bodies with
    // gravity switched off are left alone.
    for (auto& b : w->bodies)
        if (b->bt && b->comp->useGravity()) b->bt->setGravity(w->gravity), b->bt->activate(true);
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        eng.log().warning("physics: layer numbers must be 0..31, got " + std::to_string(a) + " and " + std::to_string(b));
        return;
    }
    bool now = w->layerIgnored(a, b);
    if (now == ignore) return;
    if (ignore) {
        // Both rows are written to keep the matrix symmetric, so the order of the two layers
        // doesn't matter: ignoring 3 and 5 sets bit 5 in row 3 and bit 3 in row 5.
        w->ignoreMatrix[a] |= 1u << b;
        w->ignoreMatrix[b] |= 1u << a;
    } else {
        w->ignoreMatrix[a] &= ~(1u << b);
        w->ignoreMatrix[b] &= ~(1u << a);
    }
    w->refilterAll = true;
}

bool Physics::getIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return w->layerIgnored(a, b);
}

void Physics::step(float dt) {
    // Refuses zero, negative and NaN time steps alike.
    if (!(dt > 0)) return;
    w->step(dt, lastStats);
}

void Physics::sync() { w->syncAll(0); }

namespace {
// Closest-hit callback that filters by layer and trigger state, and remembers which child of a
// compound shape was struck.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    std::uint32_t mask = Physics::allLayers;
    bool triggers = false;
    int child = -1;
    // Replaces Bullet's own group and mask test. Objects without an entry are never hit. With mask
    // 5 (binary 101), layers 0 and 2 pass and layer 1 doesn't; `& 31` keeps the shift within the
    // 32 bits.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* e = static_cast<const detail::Entry*>(o->getUserPointer());
        if (!e) return false;
        if (e->trigger && !triggers) return false;
        return (mask >> (e->layer & 31)) & 1u;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound shape Bullet reports the child's index in the triangle field. It is
        // overwritten with each closer hit, so it stays in step with the object the base class
        // records; -1 means there was no shape info.
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};
}  // namespace

std::optional<RaycastHit> Physics::raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask, bool hitTriggers) {
    Vec3 dir = ray.direction.normalized();
    // A unit vector has squared length 1, so the 0.5 test separates a usable direction from a zero
    // one without an exact comparison.
    if (!ray.origin.isFinite() || dir.lengthSq() < 0.5f || !(maxDistance > 0)) return std::nullopt;
    // Also turns an infinite distance into a finite end point, which the ray test needs.
    maxDistance = std::min(maxDistance, 1e5f);
    sync();
    btVector3 from = detail::toBt(ray.origin), to = detail::toBt(ray.origin + dir * maxDistance);
    RayCallback cb(from, to);
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
    w->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    // Several colliders can share one collision object, so the child index is needed to find the
    // one that was hit.
    detail::ColRec* c = w->colliderOf(cb.m_collisionObject, cb.child);
    if (!c || !c->comp) return std::nullopt;
    RaycastHit hit;
    hit.collider = c->comp;
    hit.gameObject = &c->comp->gameObject();
    hit.rigidbody = c->body ? c->body->comp : nullptr;
    hit.point = detail::fromBt(cb.m_hitPointWorld);
    hit.normal = detail::fromBt(cb.m_hitNormalWorld).normalized();
    // The fraction runs along the clamped ray, so it is scaled by the clamped distance: 0.25 of 40
    // m is 10 m.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    return hit;
}

void Physics::staticGeometry(std::vector<float>& verts, std::vector<int>& tris, std::uint32_t layerMask,
                             const std::function<bool(const Collider&)>& include) {
    sync();
    // Appends one triangle with three vertices of its own. The cross product's length is twice the
    // area, so slivers below about 5e-7 m² are dropped. A normal pointing towards `centre` means
    // inward winding, and swapping two corners turns it; this relies on a convex shape with
    // `centre` inside.
    auto addTri = [&](btVector3 a, btVector3 b, btVector3 c, const btVector3& centre) {
        btVector3 n = (b - a).cross(c - a);
        if (n.length2() < 1e-12f) return;
        if (n.dot((a + b + c) / 3 - centre) < 0) std::swap(b, c);
        // Counted from what the buffer already holds, so the output can be added to geometry the
        // caller has gathered before.
        int base = static_cast<int>(verts.size() / 3);
        for (const btVector3* v : {&a, &b, &c}) {
            verts.push_back(v->x());
            verts.push_back(v->y());
            verts.push_back(v->z());
        }
        tris.push_back(base);
        tris.push_back(base + 1);
        tris.push_back(base + 2);
    };
    for (auto& up : w->cols) {
        detail::ColRec& c = *up;
        if (!c.shape || c.entry.trigger) continue;
        // Dynamic bodies are left out because they move under simulation; kinematic ones count as
        // part of the scene.
        if (c.body && !c.body->comp->isKinematic()) continue;
        if (!((layerMask >> (c.comp->gameObject().layer() & 31)) & 1u)) continue;
        if (include && !include(*c.comp)) continue;
        btTransform tf = c.worldTransform();
        btVector3 centre = tf.getOrigin();
        if (c.shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            auto* box = static_cast<btBoxShape*>(c.shape.get());
            // Bullet stores a box shrunk by its collision margin; this accessor adds the margin
            // back to give the full size.
            btVector3 h = box->getHalfExtentsWithMargin();
            btVector3 p[8];
            // The bits of the index choose the sides: bit 0 is X, bit 1 is Y, bit 2 is Z. Corner 5
            // (binary 101) is +X, -Y, +Z.
            for (int i = 0; i < 8; ++i)
                p[i] = tf * btVector3(i & 1 ? h.x() : -h.x(), i & 2 ? h.y() : -h.y(), i & 4 ? h.z() : -h.z());
            // Each row goes round the edge of a face, so cutting it from its first to its third
            // corner gives two triangles that cover it, 12 for the box. The direction of travel
            // doesn't matter, as `addTri` sets the winding.
            static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
            for (auto& f : faces) {
                addTri(p[f[0]], p[f[1]], p[f[2]], centre);
                addTri(p[f[0]], p[f[2]], p[f[3]], centre);
            }
        } else if (c.shape->isConvex()) {
            // The hull is built from a limited set of sampled directions, so spheres and capsules
            // come out as coarse facets. A shape that is neither a box nor convex adds nothing.
            btShapeHull hull(static_cast<btConvexShape*>(c.shape.get()));
            hull.buildHull(c.shape->getMargin());
            const btVector3* v = hull.getVertexPointer();
            const unsigned* idx = hull.getIndexPointer();
            for (int i = 0; i + 2 < hull.numIndices(); i += 3)
                addTri(tf * v[idx[i]], tf * v[idx[i + 1]], tf * v[idx[i + 2]], centre);
        }
    }
}

}  // namespace engine
