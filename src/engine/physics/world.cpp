/*
 * Keeps a Bullet world in step with the engine's physics components through records for bodies,
 * colliders and joints. Adding, removing or changing a component mostly just marks the structure
 * dirty; ensureStructure later builds shapes, bodies and constraints in the order they depend on
 * each other. A step copies moved transforms into Bullet, applies gathered forces, simulates,
 * repairs bodies that blew up, writes poses back and then reports trigger pairs. The synced pose
 * and version fields tell a move made by game code from one the simulation wrote itself. Trigger
 * pairs are held by collider serial, not by pointer, because handlers may remove colliders during
 * delivery.
 */
#include "engine/physics/internal/world.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace engine::detail {

namespace {

bool finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
bool finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

bool allZero(const btVector3& v) { return v.x() == 0 && v.y() == 0 && v.z() == 0; }

// Entries hang on Bullet's user pointer, so a body or collider has to set it before it joins the
// world; the pair filter reads it from then on. An object without one yields null.
const Entry* entryOf(const btCollisionObject* o) { return o ? static_cast<const Entry*>(o->getUserPointer()) : nullptr; }

// Drag as "v /= 1 + drag·dt per step", expressed as Bullet's per-second damping.
float dampingFor(float drag) {
    // Written as a negated test so that NaN is caught along with zero and negative drag.
    if (!(drag > 0)) return 0;
    const float dt = Time::fixedDeltaTime;
    // Bullet applies (1 - damping)^dt in a step, so the power 1/dt cancels out and leaves 1 / (1 +
    // drag * dt). With drag 1 and dt 0.02 that is 1/1.02, about 0.98 of the speed kept per step.
    return std::clamp(1.0f - engine::pmath::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
}

int depthOf(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

// Changes to any parent show in the sum of their versions (and re-parenting touches the child).
std::uint64_t chainOf(const Transform& t) {
    std::uint64_t sum = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) sum += p->version();
    return sum;
}

// Tells a real move from a version bump or rounding noise, which would otherwise teleport and wake
// the body. The absolute value of the dot product treats q and -q as the same rotation. The
// rotation tolerance lets turns below roughly half a degree count as no move.
bool samePose(Vec3 p, Quat q, Vec3 p0, Quat q0) {
    const float e = 1e-5f;
    return std::abs(p.x - p0.x) <= e && std::abs(p.y - p0.y) <= e && std::abs(p.z - p0.z) <= e &&
           std::abs(std::abs(q.x * q0.x + q.y * q0.y + q.z * q0.z + q.w * q0.w) - 1) <= e;
}

btTransform poseOf(const Transform& t) { return btTransform(toBt(t.rotation()), toBt(t.position())); }

}  // namespace

// A solid collider has no collision object of its own, so its pose comes from the body times its
// local offset. Before anything is built the result is identity.
btTransform ColRec::worldTransform() const {
    if (body && body->bt) return body->bt->getWorldTransform() * local;
    if (obj) return obj->getWorldTransform();
    return btTransform::getIdentity();
}

// Bullet asks this when two bounding boxes start to overlap, and the answer stays with the cached
// pair. A later change of layer therefore needs the objects to be re-added, see readdAll.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* e0 = entryOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    auto* e1 = entryOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!e0 || !e1) return true;
    if (e0->body && e0->body == e1->body) return false;
    // A set bit means the two layers ignore each other. Row e0, column e1 is read, and the mask
    // keeps the index within 0 to 31.
    if ((matrix[e0->layer & 31] >> (e1->layer & 31)) & 1u) return false;
    // A trigger needs a body on at least one side, so a bodiless trigger does not report static
    // colliders. Solid pairs need a dynamic side, which leaves out kinematic against static.
    if (e0->trigger || e1->trigger) return e0->body || e1->body;
    return e0->dynamic || e1->dynamic;
}

// The same rule as PairFilter, for the trigger sweeps, which test shapes without going through
// cached broadphase pairs. Change both together, or fast and slow bodies will trigger on different
// things.
bool PhysWorld::validPair(const Entry& a, const Entry& b, const PhysWorld& w) {
    if (a.body && a.body == b.body) return false;
    if (w.layerIgnored(a.layer, b.layer)) return false;
    if (a.trigger || b.trigger) return a.body || b.body;
    return a.dynamic || b.dynamic;
}

namespace {
// Bullet's small blocks (broadphase nodes and proxies, contact manifolds past its pool, array
// growth) from free lists kept by 16-byte class up to 1 KB: a thrown enemy changes layer and
// the world re-adds every collider, a fist's hit volume comes and goes, every few frames of a
// fight. Each block carries a tag; one without it (made before these were installed) goes to
// the C library. A sanitizer build keeps the C library's, so that it sees every block.
#if !defined(__SANITIZE_ADDRESS__)
struct BlockPool {
    // Class c serves payloads of c * 16 bytes, and class 0 stands for blocks that are not kept.
    // The 16-byte head in front holds the tag and the class, and leaves the payload as well
    // aligned as the block itself. At most 1024 free blocks stay in a class.
    static constexpr std::size_t kStep = 16, kClasses = 64, kKeep = 1024, kHead = 16;
    static constexpr std::uint64_t kTag = 0x7261676272776C70ull;
    struct Free { Free* next; };
    Free* lists[kClasses] = {};
    std::size_t kept[kClasses] = {};
    // Releases the blocks waiting on the lists when the thread ends; blocks still in use are on no
    // list and stay as they are.
    ~BlockPool() {
        for (Free*& l : lists)
            while (l) std::free(std::exchange(l, l->next));
    }
};
// One pool per thread needs no lock. A block freed on another thread than the one that took it
// joins the freeing thread's list.
thread_local BlockPool blockPool;

void* pooledAlloc(std::size_t size) {
    // Rounds up to whole 16-byte units: 100 bytes become class 7, a 112-byte payload in a 128-byte
    // block. 1008 bytes is the largest size pooled, since 1009 gives class 64, which counts as
    // large.
    std::size_t c = (size + BlockPool::kStep - 1) / BlockPool::kStep;
    if (c >= BlockPool::kClasses) c = 0;  // large: not kept
    void* block = nullptr;
    if (c && blockPool.lists[c]) {
        block = std::exchange(blockPool.lists[c], blockPool.lists[c]->next);
        --blockPool.kept[c];
    } else {
        block = std::malloc(BlockPool::kHead + (c ? c * BlockPool::kStep : size));
        if (!block) return nullptr;
    }
    // Written for reused blocks too, because the list link overwrote the first word while the
    // block was free.
    auto* head = static_cast<std::uint64_t*>(block);
    head[0] = BlockPool::kTag;
    head[1] = c;
    return static_cast<char*>(block) + BlockPool::kHead;
}

void pooledFree(void* p) {
    if (!p) return;
    auto* head = reinterpret_cast<std::uint64_t*>(static_cast<char*>(p) - BlockPool::kHead);
    if (head[0] != BlockPool::kTag) {
        std::free(p);
        return;
    }
    // The tag is wiped before the block is released or listed, so a block that is not in use does
    // not carry it.
    head[0] = 0;
    std::size_t c = static_cast<std::size_t>(head[1]);
    // Large blocks and those of a full class go back to the C library, which bounds what a burst
    // of allocations leaves behind.
    if (c == 0 || c >= BlockPool::kClasses || blockPool.kept[c] >= BlockPool::kKeep) {
        std::free(head);
        return;
    }
    auto* f = reinterpret_cast<BlockPool::Free*>(head);
    f->next = blockPool.lists[c];
    blockPool.lists[c] = f;
    ++blockPool.kept[c];
}

#endif

void poolBulletBlocks() {
#if !defined(__SANITIZE_ADDRESS__)
    // A function-local static runs its initialiser once, so making further worlds does not install
    // the hooks again.
    static const bool installed = [] {
        btAlignedAllocSetCustom(&pooledAlloc, &pooledFree);
        return true;
    }();
    (void)installed;
#endif
}
}  // namespace

btDefaultCollisionConstructionInfo PhysWorld::collisionPools() {
    poolBulletBlocks();  // before the world's first block
    // Bullet's own pools hold 4096 contact manifolds and 4096 pair algorithms, 4.4 MB written
    // through when the world is made. A level's fight peaks near 220 manifolds and 290 pairs
    // (the bot's demo); past a pool Bullet takes from the heap.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

PhysWorld::PhysWorld(Physics& p) : phys(p), eng(p.engine()) {
    filter.matrix = ignoreMatrix;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(gravity);
    // Bullet then refreshes bounding boxes just for active objects. Code here that moves an object
    // between steps has to call updateSingleAabb itself, or queries and pairs would use the old
    // box.
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_numIterations = 10;
}

// Constraints leave first because they refer to bodies, then bodies, then collision objects.
// Components may outlive the world, so their record pointers are cleared; the add and remove
// methods test that pointer.
PhysWorld::~PhysWorld() {
    for (auto& j : joints)
        if (j->c) world.removeConstraint(j->c.get());
    for (auto& b : bodies) {
        if (b->bt && b->bt->getBroadphaseHandle()) world.removeRigidBody(b->bt.get());
        if (b->comp) b->comp->rec = nullptr;
    }
    for (auto& c : cols) {
        if (c->obj && c->obj->getBroadphaseHandle()) world.removeCollisionObject(c->obj.get());
        if (c->comp) c->comp->rec = nullptr;
    }
    for (auto& j : joints)
        if (j->comp) j->comp->rec = nullptr;
}

// ---- components → records ----

void PhysWorld::addBody(Rigidbody& rb) {
    if (rb.rec) return;
    auto b = std::make_unique<BodyRec>();
    b->comp = &rb;
    b->ref = &rb;
    b->entry.kind = Entry::BodyKind;
    b->entry.body = b.get();
    // The uid orders bodies by age. assignArticulations uses it to choose a group's root, and 0
    // there means not jointed.
    b->uid = nextBodyUid++;
    rb.rec = b.get();
    bodies.push_back(std::move(b));
    structureDirty = orderDirty = true;
}

// Takes a body out while its colliders and joints live on. Its velocity is stored on the component
// so that a body built for it later can carry on. Colliders are detached and find a new owner, or
// become static, at the next ensureStructure.
void PhysWorld::removeBody(Rigidbody& rb) {
    BodyRec* b = rb.rec;
    if (!b) return;
    if (b->bt) {
        rb.storedVelocity = fromBt(b->bt->getLinearVelocity());
        rb.storedAngularVelocity = fromBt(b->bt->getAngularVelocity());
    }
    // A Bullet constraint refers to its two bodies, so it has to go before either of them does.
    // The joint's record stays, and refreshJoints connects it again once both bodies exist.
    for (auto& j : joints)
        if (j->c && (j->a == b->bt.get() || j->b == b->bt.get())) {
            world.removeConstraint(j->c.get());
            j->c.reset();
            j->a = j->b = nullptr;
        }
    removeFromWorld(*b);
    // A copy is walked because detachCollider erases from both of the body's own lists.
    auto attached = b->solids;
    attached.insert(attached.end(), b->triggers.begin(), b->triggers.end());
    for (ColRec* c : attached) {
        dropPairsOf(c->serial);
        detachCollider(*c);
    }
    rb.rec = nullptr;
    std::erase_if(bodies, [b](const std::unique_ptr<BodyRec>& p) { return p.get() == b; });
    std::erase(writeOrder, b);
    structureDirty = orderDirty = true;
}

void PhysWorld::addCollider(Collider& c) {
    if (c.rec) return;
    auto r = std::make_unique<ColRec>();
    r->comp = &c;
    r->ref = &c;
    // Serials grow with each added collider. They identify it in trigger pairs and fix the order
    // of children in a compound shape.
    r->serial = nextSerial++;
    r->entry.col = r.get();
    c.rec = r.get();
    bySerial[r->serial] = r.get();
    cols.push_back(std::move(r));
    structureDirty = true;
}

void PhysWorld::removeCollider(Collider& c) {
    ColRec* r = c.rec;
    if (!r) return;
    // Dropping the pairs first means that the removal raises no exit event: the next step has
    // nothing left to compare against.
    dropPairsOf(r->serial);
    detachCollider(*r);
    bySerial.erase(r->serial);
    c.rec = nullptr;
    std::erase_if(cols, [r](const std::unique_ptr<ColRec>& p) { return p.get() == r; });
    structureDirty = true;
}

// Unassigning the collider is enough: assignColliders then rebuilds its shape and offset from the
// current component values. Its trigger pairs are kept, so an overlap that lasts does not enter
// again.
void PhysWorld::colliderChanged(Collider& c) {
    if (!c.rec) return;
    detachCollider(*c.rec);
    structureDirty = true;
}

void PhysWorld::addJoint(CharacterJoint& j) {
    if (j.rec) return;
    auto r = std::make_unique<JointRec>();
    r->comp = &j;
    j.rec = r.get();
    joints.push_back(std::move(r));
    structureDirty = true;
}

void PhysWorld::removeJoint(CharacterJoint& j) {
    JointRec* r = j.rec;
    if (!r) return;
    if (r->c) world.removeConstraint(r->c.get());
    j.rec = nullptr;
    std::erase_if(joints, [r](const std::unique_ptr<JointRec>& p) { return p.get() == r; });
}

// Erasing keeps the remaining pairs in order, which the set differences in step depend on.
void PhysWorld::dropPairsOf(std::uint64_t serial) {
    std::erase_if(pairs, [serial](const PairKey& k) { return k.first == serial || k.second == serial; });
}

// The Bullet body is kept, out of the world, so that rebuildBody can still read its velocity.
// shapeDirty is what brings it back in.
void PhysWorld::removeFromWorld(BodyRec& b) {
    if (b.bt && b.bt->getBroadphaseHandle()) world.removeRigidBody(b.bt.get());
    b.shapeDirty = true;
}

// Undoes what assignColliders did for one collider. The record and its shape stay; clearing
// `assigned` makes the next pass build them afresh.
void PhysWorld::detachCollider(ColRec& c) {
    if (c.obj) {
        if (c.obj->getBroadphaseHandle()) world.removeCollisionObject(c.obj.get());
        c.obj.reset();
    }
    if (BodyRec* b = c.body) {
        // The body's compound may point at this shape: take the body out until it is rebuilt.
        if (std::find(b->solids.begin(), b->solids.end(), &c) != b->solids.end()) {
            removeFromWorld(*b);
            std::erase(b->solids, &c);
        }
        std::erase(b->triggers, &c);
    }
    c.body = nullptr;
    c.assigned = false;
    c.childIndex = -1;
    c.synced = false;
    structureDirty = true;
}

// ---- building ----

void PhysWorld::buildColliderShape(ColRec& c) {
    Collider& col = *c.comp;
    Vec3 s = col.gameObject().transform().lossyScale();
    s = {std::abs(s.x), std::abs(s.y), std::abs(s.z)};
    auto positive = [](float v, float fallback) { return std::isfinite(v) && v > 1e-4f ? v : fallback; };
    c.shape.reset();
    if (auto* box = dynamic_cast<BoxCollider*>(&col)) {
        Vec3 h = scale(box->size(), s) * 0.5f;
        c.shape = std::make_unique<btBoxShape>(btVector3(positive(h.x, 1e-3f), positive(h.y, 1e-3f), positive(h.z, 1e-3f)));
    } else if (auto* sph = dynamic_cast<SphereCollider*>(&col)) {
        // A sphere cannot be squashed, so the largest axis scale sets its radius.
        c.shape = std::make_unique<btSphereShape>(positive(sph->radius() * std::max({s.x, s.y, s.z}), 1e-3f));
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(&col)) {
        int d = cap->direction();
        float along = d == 0 ? s.x : d == 2 ? s.z : s.y;
        float across = d == 0 ? std::max(s.y, s.z) : d == 2 ? std::max(s.x, s.y) : std::max(s.x, s.z);
        float r = positive(cap->radius() * across, 1e-3f);
        // Height counts the two round caps, while Bullet wants just the cylinder between them.
        // Radius 0.5 and height 2 along Y at scale (1, 2, 1) give 4 - 1 = 3. A capsule shorter
        // than its width becomes a sphere with length 0.
        float cyl = std::max(0.0f, cap->height() * along - 2 * r);
        if (!std::isfinite(cyl)) cyl = 0;
        if (d == 0) c.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (d == 2) c.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
        else c.shape = std::make_unique<btCapsuleShape>(r, cyl);
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(&col)) {
        std::vector<Vec3> pts = mesh->vertices();
        // Fewer than four points cannot enclose a volume, so a unit cube stands in for them. The
        // three low bits of i choose the sign on each axis.
        if (pts.size() < 4) {
            pts.clear();
            for (int i = 0; i < 8; ++i) pts.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
        }
        auto hull = std::make_unique<btConvexHullShape>();
        for (auto& p : pts)
            if (p.isFinite()) hull->addPoint(toBt(scale(p, s)), false);
        // Points were added without updating the box, so it is computed once here instead of once
        // per point.
        hull->recalcLocalAabb();
        hull->setMargin(0.01f);
        c.shape = std::move(hull);
    } else {
        c.shape = std::make_unique<btSphereShape>(0.01f);
    }
    btVector3 mn, mx;
    c.shape->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 ext = (mx - mn) * 0.5f;
    // Half of the smallest half-extent. A 0.3 m cube has half-extents of 0.15 and gets 0.075.
    // gatherTriggers sweeps a collider that moved further than this in a step, and rebuildBody
    // doubles it for Bullet's own sweep.
    c.sweepThreshold = 0.5f * std::min({ext.x(), ext.y(), ext.z()});
}

// Skips bodies that are being destroyed or have no record, so a collider looks further up its
// parents instead of joining a body on its way out.
BodyRec* PhysWorld::bodyOn(const GameObject& go) {
    for (auto& c : go.components())
        if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && !c->beingDestroyed() && rb->rec) return rb->rec;
    return nullptr;
}

// Gives each collider its owner, the nearest body on its own object or a parent. Solids with an
// owner become part of that body's shape; triggers and ownerless solids get a collision object of
// their own. Colliders whose owner is unchanged are skipped, so a repeated pass costs little.
void PhysWorld::assignColliders() {
    anyTrigger = false;
    for (auto& up : cols) {
        ColRec& c = *up;
        Collider& col = *c.comp;
        anyTrigger |= col.isTrigger();
        BodyRec* owner = nullptr;
        for (Transform* t = &col.transform(); t && !owner; t = t->parent()) owner = bodyOn(t->gameObject());
        if (c.assigned && c.body == owner) continue;
        // A collider that changed owner must leave the old body first, which takes that body out
        // of the world and marks it for a rebuild.
        if (c.assigned) detachCollider(c);
        buildColliderShape(c);
        c.body = owner;
        c.assigned = true;
        c.entry.trigger = col.isTrigger();
        c.entry.body = owner;
        c.entry.col = &c;
        GameObject& go = col.gameObject();
        Transform& t = go.transform();
        btTransform pose(toBt(t.rotation()), toBt(t.transformPoint(col.center())));
        // The offset is taken between two world poses, so it already includes the scale of the
        // objects in between.
        if (owner) c.local = poseOf(owner->comp->transform()).inverse() * pose;
        if (!col.isTrigger() && owner) {
            c.entry.kind = Entry::BodyKind;
            owner->solids.push_back(&c);
            // Sorting by serial keeps child indices independent of the order in which colliders
            // were assigned.
            std::sort(owner->solids.begin(), owner->solids.end(),
                      [](const ColRec* a, const ColRec* b) { return a->serial < b->serial; });
            // No collision object is made here: rebuildBody folds the solid in and copies the
            // body's entry, layer included, onto it.
            removeFromWorld(*owner);
            continue;
        }
        c.entry.kind = col.isTrigger() ? Entry::TriggerKind : Entry::StaticKind;
        c.entry.layer = owner ? owner->comp->gameObject().layer() : go.layer();
        if (col.isTrigger()) c.entry.layer = go.layer();
        c.entry.dynamic = owner && !owner->comp->isKinematic();
        c.obj = std::make_unique<btCollisionObject>();
        c.obj->setCollisionShape(c.shape.get());
        c.obj->setUserPointer(&c.entry);
        c.obj->setFriction(0.6f);
        int flags = col.isTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        if (owner) {
            // A trigger on a body is moved by code to follow it, so it is marked kinematic and
            // kept awake. syncAll places it.
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            c.obj->setActivationState(DISABLE_DEACTIVATION);
            owner->triggers.push_back(&c);
            c.obj->setWorldTransform(owner->bt ? owner->bt->getWorldTransform() * c.local : pose);
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            c.obj->setWorldTransform(pose);
            // Recording the pose now keeps the next syncAll from treating a freshly placed
            // collider as moved.
            c.syncedPos = t.position();
            c.syncedRot = t.rotation();
            c.syncedVersion = t.version();
            c.syncedChain = chainOf(t);
            c.synced = true;
        }
        c.obj->setCollisionFlags(flags);
        addToWorld(c);
    }
}

// Makes the Bullet body anew from the component and its solids. Velocity is carried over, from the
// old body if there is one and otherwise from the component. Constraints on the old body are
// dropped here because its address goes away, which is why refreshJoints has to run afterwards.
void PhysWorld::rebuildBody(BodyRec& b) {
    Rigidbody& rb = *b.comp;
    btVector3 lin = toBt(rb.storedVelocity), ang = toBt(rb.storedAngularVelocity);
    if (b.bt) {
        lin = b.bt->getLinearVelocity();
        ang = b.bt->getAngularVelocity();
        for (auto& j : joints)
            if (j->c && (j->a == b.bt.get() || j->b == b.bt.get())) {
                world.removeConstraint(j->c.get());
                j->c.reset();
                j->a = j->b = nullptr;
            }
        if (b.bt->getBroadphaseHandle()) world.removeRigidBody(b.bt.get());
        b.bt.reset();
    }
    b.ownShape.reset();
    for (std::size_t i = 0; i < b.solids.size(); ++i) b.solids[i]->childIndex = -1;
    if (b.solids.empty()) {
        b.ownShape = std::make_unique<btEmptyShape>();
        // A body without solids still needs a shape for Bullet; the empty one collides with
        // nothing.
        b.shape = b.ownShape.get();
    } else if (b.solids.size() == 1 && b.solids[0]->local.getOrigin().length2() < 1e-12f &&
               std::abs(std::abs(b.solids[0]->local.getRotation().w()) - 1) < 1e-6f) {
        // A lone solid without offset or turn is used directly, which spares the compound. The
        // body then points at a shape that the collider's record owns.
        b.shape = b.solids[0]->shape.get();
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
        for (std::size_t i = 0; i < b.solids.size(); ++i) {
            // A child's place in the compound equals its index in `solids`. colliderOf relies on
            // this to turn a contact's child index back into a collider.
            compound->addChildShape(b.solids[i]->local, b.solids[i]->shape.get());
            b.solids[i]->childIndex = static_cast<int>(i);
        }
        b.ownShape = std::move(compound);
        b.shape = b.ownShape.get();
    }
    // Bullet treats zero mass as immovable, which is what a kinematic body needs: code moves it
    // and contacts do not.
    float mass = rb.isKinematic() ? 0.0f : rb.mass();
    btVector3 inertia(0, 0, 0);
    if (mass > 0) {
        // An empty shape has no inertia to compute, so a tenth of the mass is used on each axis: 5
        // kg gives 0.5. With zero inertia, torque could not turn the body.
        if (b.solids.empty()) inertia = btVector3(1, 1, 1) * (0.1f * mass);
        else b.shape->calculateLocalInertia(mass, inertia);
    }
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, b.shape, inertia);
    ci.m_friction = 0.6f;
    ci.m_restitution = 0;
    ci.m_startWorldTransform = poseOf(rb.transform());
    b.bt = std::make_unique<btRigidBody>(ci);
    b.prevWorld = ci.m_startWorldTransform;
    b.bt->setUserPointer(&b.entry);
    b.entry.kind = Entry::BodyKind;
    b.entry.body = &b;
    b.entry.layer = rb.gameObject().layer();
    b.entry.dynamic = !rb.isKinematic();
    if (rb.isKinematic()) {
        b.bt->setCollisionFlags(b.bt->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.bt->setActivationState(DISABLE_DEACTIVATION);
    }
    applyBodyProps(b);
    if (!rb.isKinematic() && !b.solids.empty()) {
        // Small fast bodies (fists, thrown parts, debris) use Bullet's swept-sphere CCD so
        // they do not pass through walls and panes between two steps.
        float smallest = 1e9f;
        for (ColRec* c : b.solids) smallest = std::min(smallest, c->sweepThreshold * 2);
        // Bullet starts sweeping once a step's motion exceeds this, using a sphere a little
        // smaller than the body. A 0.3 m cube gets a threshold of 0.15 and a radius of 0.12.
        b.bt->setCcdMotionThreshold(smallest);
        b.bt->setCcdSweptSphereRadius(smallest * 0.8f);
    }
    if (!rb.isKinematic()) {
        // Comes after applyBodyProps, which sets the factors: a frozen axis has factor 0 and so
        // starts without speed.
        b.bt->setLinearVelocity(lin * b.bt->getLinearFactor());
        b.bt->setAngularVelocity(ang * b.bt->getAngularFactor());
    }
    addToWorld(b);
    b.synced = true;
    b.syncedPos = rb.transform().position();
    b.syncedRot = rb.transform().rotation();
    b.syncedVersion = rb.transform().version();
    b.syncedChain = chainOf(rb.transform());
    // The saved pose belonged to the old body. Until a step ends well, checkBadStates falls back
    // to the synced pose set above.
    b.hasSound = false;
    b.shapeDirty = b.propsDirty = false;
    for (ColRec* t : b.triggers) {
        t->entry.dynamic = b.entry.dynamic;
        if (t->obj) t->obj->setWorldTransform(b.bt->getWorldTransform() * t->local);
    }
    // Solids take over the body's whole entry, then get their own collider pointer back.
    for (ColRec* s : b.solids) s->entry = b.entry, s->entry.col = s;
    orderDirty = true;
}

// Copies the settings that can change without a new shape. It has to run on a built body;
// ensureStructure calls rebuildBody instead where there is none.
void PhysWorld::applyBodyProps(BodyRec& b) {
    Rigidbody& rb = *b.comp;
    btRigidBody& bt = *b.bt;
    int c = rb.constraints();
    // A factor of 0 cancels the effect of forces and contacts on that axis, while a velocity set
    // directly still moves the body. pinnedMove makes use of that.
    bt.setLinearFactor(btVector3(c & FreezePositionX ? 0 : 1, c & FreezePositionY ? 0 : 1, c & FreezePositionZ ? 0 : 1));
    bt.setAngularFactor(btVector3(c & FreezeRotationX ? 0 : 1, c & FreezeRotationY ? 0 : 1, c & FreezeRotationZ ? 0 : 1));
    bt.setDamping(dampingFor(rb.drag()), dampingFor(rb.angularDrag()));
    // Mass is updated just when it really differs. The product of inverse and wanted mass is 1
    // when they agree; going from 2 to 4 kg gives 0.5 * 4 = 2, so inertia is computed again.
    if (!rb.isKinematic() && std::abs(bt.getInvMass() * rb.mass() - 1) > 1e-5f) {
        btVector3 inertia(0, 0, 0);
        if (b.solids.empty()) inertia = btVector3(1, 1, 1) * (0.1f * rb.mass());
        else b.shape->calculateLocalInertia(rb.mass(), inertia);
        bt.setMassProps(rb.mass(), inertia);
        bt.updateInertiaTensor();
    }
    if (rb.useGravity()) {
        // The flag matters when the body is added: without it Bullet would put the world's gravity
        // back on a body that had it turned off.
        bt.setFlags(bt.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        bt.setGravity(gravity);
    } else {
        bt.setFlags(bt.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        bt.setGravity(btVector3(0, 0, 0));
    }
    bt.activate(true);
    b.propsDirty = false;
}

// Brings the constraints in line with the bodies that exist now. `a` is the connected body and `b`
// the joint's own. A joint with either missing, or with both the same, loses its constraint but
// keeps its record for another try later.
void PhysWorld::refreshJoints() {
    for (auto& up : joints) {
        JointRec& j = *up;
        CharacterJoint& jc = *j.comp;
        BodyRec* own = bodyOn(jc.gameObject());
        Rigidbody* connected = jc.connectedBody.get();
        BodyRec* other = connected ? connected->rec : nullptr;
        btRigidBody* a = other && other->bt ? other->bt.get() : nullptr;
        btRigidBody* b = own && own->bt ? own->bt.get() : nullptr;
        if (!a || !b || a == b) {
            if (j.c) world.removeConstraint(j.c.get());
            j.c.reset();
            j.a = j.b = nullptr;
            continue;
        }
        if (j.c && j.a == a && j.b == b) continue;
        if (j.c) world.removeConstraint(j.c.get());
        // Frames are taken once, from the pose at the first connection, and that pose is the zero
        // of the limits. Keeping them means that a rebuild in mid-motion does not make a bent limb
        // the new rest pose.
        if (!j.framesSet) {
            Transform& t = jc.transform();
            Vec3 pivot = t.transformPoint(jc.anchor);
            Vec3 twist = (t.rotation() * jc.axis).normalized();
            Vec3 swing = t.rotation() * jc.swingAxis;
            // A unit vector has squared length 1, so a value below 0.5 means the axis was zero and
            // Y is used instead.
            if (twist.lengthSq() < 0.5f) twist = Vec3::up();
            // Removes the part of swing that lies along twist, so the two are perpendicular. If
            // they were parallel nothing is left, and the next line crosses twist with X, or with
            // Y when twist is itself close to X.
            swing = (swing - twist * dot(swing, twist)).normalized();
            if (swing.lengthSq() < 0.5f) swing = std::abs(twist.x) < 0.9f ? cross(Vec3::right(), twist).normalized() : cross(Vec3::up(), twist).normalized();
            Vec3 third = cross(swing, twist);
            // Frame axes: X twists, Z carries swing1 and Y swing2 (Bullet's cone-twist order).
            btMatrix3x3 m(twist.x, third.x, swing.x, twist.y, third.y, swing.y, twist.z, third.z, swing.z);
            btTransform f(m, toBt(pivot));
            // The shared world frame is expressed in each body's own space, so both frames
            // coincide now and drift apart when the joint is strained.
            j.frameA = a->getWorldTransform().inverse() * f;
            j.frameB = b->getWorldTransform().inverse() * f;
            j.framesSet = true;
        }
        // The child body goes first: with the parent first the pivots drift by centimetres
        // in a pile of ragdolls; this way they stay within millimetres.
        j.c = std::make_unique<btConeTwistConstraint>(*b, *a, j.frameB, j.frameA);
        j.c->setLimit(jc.swing1Limit * kDeg2Rad, jc.swing2Limit * kDeg2Rad, jc.twistLimit * kDeg2Rad);
        j.a = a;
        j.b = b;
        // Bullet's second argument turns collision between the two linked bodies off, hence the
        // negation.
        world.addConstraint(j.c.get(), !jc.enableCollision);
    }
}

// Taking an object out and adding it again discards its cached pairs, so the filter judges them by
// the new layers. Objects that are not in the world are left out.
void PhysWorld::readdAll() {
    for (auto& b : bodies)
        if (b->bt && b->bt->getBroadphaseHandle()) {
            world.removeRigidBody(b->bt.get());
            addToWorld(*b);
        }
    for (auto& c : cols)
        if (c->obj && c->obj->getBroadphaseHandle()) {
            world.removeCollisionObject(c->obj.get());
            addToWorld(*c);
        }
}

// Bullet's swept-sphere CCD clamps a body's motion at the first hit and keeps its velocity.
// Between two parts of one ragdoll, pressed together by their joints, that repeats every
// step, both stuck while gravity and the joints add speed until the cap trips. So a part's
// sweep skips the other parts of its own ragdoll (they still collide as usual) and sees
// everything else. Bullet's sweeps alone read these filter bits; our pair filter decides
// every pair.
namespace {
// Bits 6 to 30 lie above Bullet's predefined groups. Id 27 maps to 1 << 8. Ids 25 apart share a
// bit, and sweeps of those ragdolls then skip each other as well.
int articulationBit(int articulation) { return articulation ? 1 << (6 + articulation % 25) : 0; }
}  // namespace

void PhysWorld::setSweepFilter(BodyRec& b) {
    btBroadphaseProxy* p = b.bt ? b.bt->getBroadphaseHandle() : nullptr;
    // The filter bits live on the broadphase proxy, which exists just while the body is in the
    // world. addToWorld therefore calls this after adding.
    if (!p) return;
    int bit = articulationBit(b.entry.articulation);
    if (b.comp->isKinematic()) {
        p->m_collisionFilterGroup = btBroadphaseProxy::KinematicFilter;
        p->m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    } else {
        p->m_collisionFilterGroup = bit ? bit : btBroadphaseProxy::DefaultFilter;
        p->m_collisionFilterMask = btBroadphaseProxy::AllFilter & ~bit;
    }
}

void PhysWorld::addToWorld(BodyRec& b) {
    world.addRigidBody(b.bt.get());
    setSweepFilter(b);
}

void PhysWorld::addToWorld(ColRec& c) {
    int group = c.body ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::StaticFilter;
    // The trigger test comes last so that it also overrides the group of a trigger on a body.
    if (c.comp->isTrigger()) group = btBroadphaseProxy::SensorTrigger;
    world.addCollisionObject(c.obj.get(), group, btBroadphaseProxy::AllFilter);
}

// Bodies joined through joints form one articulation (a ragdoll): the bad-state guard puts
// back all of it at once.
void PhysWorld::assignArticulations() {
    // Union-find over the bodies' own links (null: not jointed to anything).
    for (auto& b : bodies) b->up = nullptr;
    auto root = [](BodyRec* b) {
        while (b->up && b->up != b) b = b->up;
        return b;
    };
    for (auto& j : joints) {
        CharacterJoint& jc = *j->comp;
        BodyRec* own = bodyOn(jc.gameObject());
        Rigidbody* connected = jc.connectedBody.get();
        BodyRec* other = connected ? connected->rec : nullptr;
        if (!own || !other || own == other) continue;
        BodyRec *ra = root(own), *rb = root(other);
        // A body that is its own parent is jointed, which null is not. This keeps a ragdoll's root
        // apart from a loose body.
        if (!own->up) own->up = own;
        if (!other->up) other->up = other;
        if (ra != rb) {
            if (rb->uid < ra->uid) std::swap(ra, rb);
            rb->up = ra;  // the smaller uid stays the root, so ids stay put while the set does
        }
    }
    for (auto& up2 : bodies) {
        BodyRec& b = *up2;
        // The id is the root's uid: bodies 3, 4 and 5 joined in a chain all get 3, and an
        // unjointed body gets 0.
        int id = b.up ? root(&b)->uid : 0;
        if (b.entry.articulation == id) continue;
        b.entry.articulation = id;
        setSweepFilter(b);
    }
}

// The order is fixed by what each stage needs: colliders first, since they mark bodies for
// rebuilding; then articulations, which the filter bits read as a body is added; then bodies; then
// joints, which need finished bodies on both sides.
void PhysWorld::ensureStructure() {
    if (structureDirty) {
        structureDirty = false;
        assignColliders();
        assignArticulations();
        for (auto& b : bodies)
            if (b->shapeDirty || !b->bt) rebuildBody(*b);
            else if (b->propsDirty) applyBodyProps(*b);
        refreshJoints();
    }
    if (refilterAll) {
        refilterAll = false;
        readdAll();
    }
}

// ---- stepping ----

// A body frozen in position (or rotation) that code moves by a small amount each frame, as
// hip pinning does, is given the motion as a velocity over the coming step instead of a
// jump: its joints then see it move and drag the rest of the ragdoll along without lag.
bool PhysWorld::pinnedMove(BodyRec& b, Vec3 p, Quat q, float dt) {
    btRigidBody& bt = *b.bt;
    bool linFrozen = allZero(bt.getLinearFactor()), angFrozen = allZero(bt.getAngularFactor());
    if (!linFrozen) return false;
    const btTransform& cur = bt.getWorldTransform();
    btVector3 d = toBt(p) - cur.getOrigin();
    // Longer moves count as a teleport. Carried as velocity, 0.5 m in 0.02 s would already be 25
    // m/s handed to the joints.
    if (d.length() > 0.5f) return false;
    btQuaternion dq = toBt(q) * cur.getRotation().inverse();
    // q and -q are the same rotation, and flipping to a positive w takes the short way round: a
    // turn of 350 degrees becomes 10 degrees the other way.
    if (dq.w() < 0) dq = -dq;
    float angle = dq.getAngle();
    bool turns = angle > 1e-6f;
    if (turns && (!angFrozen || angle > 0.5f)) {
        btTransform tf(cur.getRotation(), cur.getOrigin());
        tf.setRotation(toBt(q));  // turns are jumps; only the position is carried as a velocity
        bt.setWorldTransform(tf);
        bt.setInterpolationWorldTransform(tf);
        turns = false;
    }
    // A move of 0.01 m with dt 0.02 becomes 0.5 m/s, so the coming step lands on the target.
    bt.setLinearVelocity(d / dt);
    bt.setAngularVelocity(turns ? dq.getAxis() * (angle / dt) : btVector3(0, 0, 0));
    bt.activate(true);
    return true;
}

// Ends the motion that pinnedMove gave. Frozen factors stop forces but not a velocity already set,
// so without this the body would glide on after code stopped moving it.
void PhysWorld::holdPinned(BodyRec& b) {
    btRigidBody& bt = *b.bt;
    if (allZero(bt.getLinearFactor()) && !allZero(bt.getLinearVelocity())) bt.setLinearVelocity(btVector3(0, 0, 0));
    if (allZero(bt.getAngularFactor()) && !allZero(bt.getAngularVelocity())) bt.setAngularVelocity(btVector3(0, 0, 0));
}

// Carries changes made by game code into Bullet. A step passes its dt; with a dt of 0 a small move
// of a pinned body is left pending. Version numbers are compared first, so an untouched body costs
// no pose comparison.
void PhysWorld::syncAll(float dt) {
    ensureStructure();
    bool layersChanged = false;
    for (auto& up : bodies) {
        BodyRec& b = *up;
        if (!b.bt) continue;
        Transform& t = b.comp->transform();
        if (b.comp->gameObject().layer() != b.entry.layer) {
            b.entry.layer = b.comp->gameObject().layer();
            // Solids hold their own copy of the entry, which trigger sweeps read, so the layer has
            // to be copied to them too.
            for (ColRec* s : b.solids) s->entry.layer = b.entry.layer;
            layersChanged = true;
        }
        bool kin = b.comp->isKinematic();
        if (b.synced && t.version() == b.syncedVersion && chainOf(t) == b.syncedChain) {
            // Bullet derives a kinematic body's velocity from the gap between its interpolation
            // pose and its world pose. Closing the gap makes a body that stands still push
            // nothing.
            if (kin) b.bt->setInterpolationWorldTransform(b.bt->getWorldTransform());
            else holdPinned(b);
        } else {
            Vec3 p = t.position();
            Quat q = t.rotation();
            if (!b.synced || !samePose(p, q, b.syncedPos, b.syncedRot)) {
                if (!p.isFinite() || !finite(q)) {
                    eng.log().warning("physics: " + b.comp->gameObject().path() + " was moved to a non-finite pose; ignored");
                } else if (!kin && allZero(b.bt->getLinearFactor()) &&
                           (toBt(p) - b.bt->getWorldTransform().getOrigin()).length() <= 0.5f) {
                    // Carried as a velocity over the coming step (see pinnedMove); a query
                    // between steps leaves it for the step.
                    if (!(dt > 0)) continue;
                    pinnedMove(b, p, q, dt);
                } else {
                    btTransform tf(toBt(q), toBt(p));
                    b.bt->setWorldTransform(tf);
                    // A kinematic body's motion is what code does to it: it is swept from
                    // where the last step left it. A dynamic one moved by code jumps.
                    if (!kin) b.bt->setInterpolationWorldTransform(tf), b.prevWorld = tf;
                    b.bt->activate(true);
                    world.updateSingleAabb(b.bt.get());
                }
            } else if (kin) {
                b.bt->setInterpolationWorldTransform(b.bt->getWorldTransform());
            } else {
                holdPinned(b);
            }
            b.syncedPos = p;
            b.syncedRot = q;
            b.syncedVersion = t.version();
            b.syncedChain = chainOf(t);
            b.synced = true;
        }
        // Triggers have no place in the body's shape, so they are moved after it, and their boxes
        // are refreshed by hand.
        for (ColRec* tr : b.triggers)
            if (tr->obj) {
                tr->obj->setWorldTransform(b.bt->getWorldTransform() * tr->local);
                world.updateSingleAabb(tr->obj.get());
            }
    }
    for (auto& up : cols) {
        ColRec& c = *up;
        if (!c.obj) continue;
        GameObject& go = c.comp->gameObject();
        if (go.layer() != c.entry.layer) {
            c.entry.layer = go.layer();
            layersChanged = true;
        }
        // What follows is for colliders without a body; those on a body were placed in the loop
        // above.
        if (c.body) continue;
        Transform& t = go.transform();
        if (c.synced && t.version() == c.syncedVersion && chainOf(t) == c.syncedChain) continue;
        c.syncedVersion = t.version();
        c.syncedChain = chainOf(t);
        Vec3 p = t.position();
        Quat q = t.rotation();
        if (!c.synced || p != c.syncedPos || q != c.syncedRot) {
            if (p.isFinite() && finite(q)) {
                c.obj->setWorldTransform(btTransform(toBt(q), toBt(t.transformPoint(c.comp->center()))));
                world.updateSingleAabb(c.obj.get());
            }
            c.syncedPos = p;
            c.syncedRot = q;
            c.synced = true;
        }
    }
    // Done once at the end, however many layers changed, because it takes every object in the
    // world out and in again.
    if (layersChanged) readdAll();
}

namespace {
// Angular velocity is tested just for being finite; the cap applies to linear speed. Squares are
// compared to save the root.
bool badState(const btRigidBody& bt, float cap) {
    const btTransform& tf = bt.getWorldTransform();
    const btMatrix3x3& m = tf.getBasis();
    const btVector3& lin = bt.getLinearVelocity();
    return !finite(tf.getOrigin()) || !finite(m[0]) || !finite(m[1]) || !finite(m[2]) || !finite(lin) ||
           !finite(bt.getAngularVelocity()) || lin.length2() > cap * cap;
}
// Steps a body stays quiet after a bad state before a new one is logged again.
constexpr int kEpisodeSteps = 150;
}  // namespace

// A body that blew up is put back with everything jointed to it: the whole ragdoll returns to
// the pose of the last step in which all of it was sound, at rest, so the parts agree with
// their joints and whatever drove the speed up has nothing left to push with. One line per
// body and episode; an episode ends after a few seconds without trouble.
void PhysWorld::checkBadStates() {
    const float cap = phys.maxSpeed;
    std::vector<int> badGroups;
    std::vector<BodyRec*> badBodies;
    for (auto& up : bodies) {
        BodyRec& b = *up;
        if (!b.bt || b.comp->isKinematic()) continue;
        if (b.quietSteps > 0) --b.quietSteps;
        if (!badState(*b.bt, cap)) continue;
        badBodies.push_back(&b);
        if (b.entry.articulation) badGroups.push_back(b.entry.articulation);
    }
    auto inBadGroup = [&](const BodyRec& b) {
        if (!b.entry.articulation) return false;
        return std::find(badGroups.begin(), badGroups.end(), b.entry.articulation) != badGroups.end();
    };
    for (auto& up : bodies) {
        BodyRec& b = *up;
        if (!b.bt || b.comp->isKinematic()) continue;
        bool bad = inBadGroup(b) || std::find(badBodies.begin(), badBodies.end(), &b) != badBodies.end();
        btRigidBody& bt = *b.bt;
        if (!bad) {
            // Sound poses are saved just for bodies whose whole group is fine, so the stored poses
            // of a ragdoll stem from the same step.
            b.soundTf = bt.getWorldTransform();
            b.hasSound = true;
            b.resetLastStep = false;
            continue;
        }
        // A body that failed before its first good step has no saved pose and returns to the last
        // synced one.
        btTransform back = b.hasSound ? b.soundTf : btTransform(toBt(b.syncedRot), toBt(b.syncedPos));
        bt.setWorldTransform(back);
        bt.setInterpolationWorldTransform(back);
        bt.setLinearVelocity(btVector3(0, 0, 0));
        bt.setAngularVelocity(btVector3(0, 0, 0));
        bt.clearForces();
        world.updateSingleAabb(&bt);
        b.resetLastStep = true;
    }
    for (BodyRec* b : badBodies) {
        bool quiet = b->quietSteps > 0;
        if (b->entry.articulation)
            for (auto& up : bodies)
                if (up->entry.articulation == b->entry.articulation) {
                    quiet = quiet || up->quietSteps > 0;
                }
        // The counter is raised again on each bad step, so lasting trouble logs once. At 0.02 s a
        // step, 150 calm steps are 3 s. The first bad part also raises it for its whole ragdoll,
        // which keeps the others quiet in the same step.
        if (!quiet)
            eng.log().warning("physics: body " + b->comp->gameObject().path() +
                              " went non-finite or past the speed cap; put back to its last sound state at rest");
        for (auto& up : bodies)
            if (up.get() == b || (b->entry.articulation && up->entry.articulation == b->entry.articulation))
                up->quietSteps = kEpisodeSteps;
    }
}

// Copies simulated poses to the transforms, shallow objects first. Poses are set in world space,
// so writing a parent after its child would carry the child away from its simulated place.
void PhysWorld::writeBack() {
    bool resort = orderDirty;
    for (auto& up : bodies) {
        int d = depthOf(up->comp->transform());
        if (d != up->depth) {
            up->depth = d;
            resort = true;
        }
    }
    if (resort) {
        writeOrder.clear();
        for (auto& up : bodies) writeOrder.push_back(up.get());
        // A stable sort keeps bodies of equal depth in the order they were added, so writes come
        // in a repeatable order.
        std::stable_sort(writeOrder.begin(), writeOrder.end(),
                         [](const BodyRec* a, const BodyRec* b) { return a->depth < b->depth; });
        orderDirty = false;
    }
    for (BodyRec* b : writeOrder) {
        if (!b->bt || b->comp->isKinematic()) continue;
        // A sleeping body at the top level has not moved. A sleeping child is still written,
        // because its parent may have.
        if (b->depth == 0 && !b->bt->isActive() && b->synced) continue;
        Transform& t = b->comp->transform();
        const btTransform& tf = b->bt->getWorldTransform();
        b->syncedPos = fromBt(tf.getOrigin());
        b->syncedRot = fromBt(tf.getRotation());
        t.setPositionAndRotation(b->syncedPos, b->syncedRot);
        // Taking the version after the write keeps the next syncAll from mistaking it for a move
        // by game code.
        b->syncedVersion = t.version();
        b->syncedChain = chainOf(t);  // parents were written first
        b->synced = true;
    }
}

// Maps a Bullet hit to a collider. Objects other than bodies name theirs directly. For bodies the
// child index picks the solid; a single solid needs no index, and an index below 0 gives the
// first.
ColRec* PhysWorld::colliderOf(const btCollisionObject* o, int childIndex) const {
    const Entry* e = entryOf(o);
    if (!e) return nullptr;
    if (e->kind != Entry::BodyKind) return e->col;
    BodyRec* b = e->body;
    if (!b || b->solids.empty()) return nullptr;
    if (b->solids.size() == 1 || childIndex < 0) return b->solids[0];
    return childIndex < static_cast<int>(b->solids.size()) ? b->solids[childIndex] : nullptr;
}

namespace {
// The smaller serial goes first, so A touching B and B touching A give the same key and duplicates
// can be removed.
PhysWorld::PairKey keyOf(const ColRec* a, const ColRec* b) {
    return a->serial < b->serial ? PhysWorld::PairKey{a->serial, b->serial} : PhysWorld::PairKey{b->serial, a->serial};
}

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    PhysWorld* w;
    ColRec* self;
    std::vector<PhysWorld::PairKey>* out;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Entry* e = entryOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!e) return false;
        // Only pairs with a trigger in them are wanted here; solid contacts are the solver's
        // business.
        if (!self->entry.trigger && !e->trigger) return false;
        return PhysWorld::validPair(self->entry, *e, *w);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        // For a compound shape Bullet reports the child's index in this field. Without shape info,
        // -1 lets colliderOf choose.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColRec* other = w->colliderOf(r.m_hitCollisionObject, child);
        if (other && other != self && (self->entry.trigger || other->entry.trigger)) out->push_back(keyOf(self, other));
        return 1.0f;  // keep every hit along the way
    }
};
}  // namespace

void PhysWorld::sweep(ColRec& c, const btTransform& from, const btTransform& to, std::vector<PairKey>& out) {
    // Bullet's sweep takes convex shapes, and the cast below depends on this check.
    if (!c.shape || !c.shape->isConvex()) return;
    SweepCallback cb;
    cb.w = this;
    cb.self = &c;
    cb.out = &out;
    world.convexSweepTest(static_cast<btConvexShape*>(c.shape.get()), from, to, cb);
}

// Collects touching pairs from two sources: contacts at the end of the step, and sweeps along the
// path for colliders that could have passed right through a trigger. The same pair may be added
// several times; step removes the repeats.
void PhysWorld::gatherTriggers(std::vector<PairKey>& out) {
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int k = m->getNumContacts();
        if (!k) continue;
        const Entry* e0 = entryOf(m->getBody0());
        const Entry* e1 = entryOf(m->getBody1());
        if (!e0 || !e1 || (!e0->trigger && !e1->trigger)) continue;
        for (int p = 0; p < k; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            // Manifolds also hold points that are close but still apart; a positive distance means
            // no touch yet.
            if (pt.getDistance() > 0) continue;
            ColRec* a = colliderOf(m->getBody0(), pt.m_index0);
            ColRec* b = colliderOf(m->getBody1(), pt.m_index1);
            if (a && b && a != b) out.push_back(keyOf(a, b));
        }
    }
    if (!anyTrigger) return;
    for (auto& up : bodies) {
        BodyRec& b = *up;
        if (!b.bt) continue;
        const btTransform& now = b.bt->getWorldTransform();
        float moved = (now.getOrigin() - b.prevWorld.getOrigin()).length();
        if (moved <= 0) continue;
        // The path is a straight line between the poses before and after the step. A 0.3 m cube is
        // swept once it moved more than 0.075 m; shorter moves are left to the contacts.
        for (ColRec* c : b.solids)
            if (moved > c->sweepThreshold) sweep(*c, b.prevWorld * c->local, now * c->local, out);
        for (ColRec* c : b.triggers)
            if (moved > c->sweepThreshold) sweep(*c, b.prevWorld * c->local, now * c->local, out);
    }
}

// Calls the handlers for enters, then stays, then exits, each pair from both sides. Handlers may
// destroy objects or step the world again, so colliders are looked up anew by serial for each call
// and components are held through references that are tested before use.
void PhysWorld::deliver(const std::vector<PairKey>& enters, const std::vector<PairKey>& stays,
                        const std::vector<PairKey>& exits) {
    // Each nesting level has its own target list, so a delivery started inside a handler does not
    // clear the one being walked.
    if (targetsByDepth.size() <= static_cast<std::size_t>(delivering)) targetsByDepth.resize(static_cast<std::size_t>(delivering) + 1);
    ++delivering;
    auto side = [&](std::uint64_t selfSerial, std::uint64_t otherSerial, int kind) {
        auto a = bySerial.find(selfSerial);
        auto b = bySerial.find(otherSerial);
        if (a == bySerial.end() || b == bySerial.end()) return;
        Ref<Collider> self = a->second->ref, other = b->second->ref;
        if (!self || !other) return;
        auto& targets = targetsByDepth[static_cast<std::size_t>(delivering - 1)];
        targets.clear();
        GameObject& go = self->gameObject();
        for (auto& c : go.components()) targets.push_back(c.get());
        // When the collider sits on a child object, the components beside its body are told as
        // well.
        if (BodyRec* body = a->second->body; body && &body->comp->gameObject() != &go)
            for (auto& c : body->comp->gameObject().components()) targets.push_back(c.get());
        static const char* names[] = {"onTriggerEnter", "onTriggerStay", "onTriggerExit"};
        for (auto& r : targets) {
            Component* comp = r.get();
            Collider* o = other.get();
            if (!comp || !o) continue;
            eng.safeCall(*comp, names[kind], [&] {
                if (kind == 0) comp->onTriggerEnter(*o);
                else if (kind == 1) comp->onTriggerStay(*o);
                else comp->onTriggerExit(*o);
            });
        }
    };
    const std::vector<PairKey>* lists[] = {&enters, &stays, &exits};
    for (int kind = 0; kind < 3; ++kind)
        for (auto& k : *lists[kind]) {
            side(k.first, k.second, kind);
            side(k.second, k.first, kind);
        }
    --delivering;
}

// Runs one fixed step from game state to trigger events. Handlers come last, when poses, pairs and
// statistics are final, so what they read or change does not disturb this step.
void PhysWorld::step(float dt, PhysicsStats& stats) {
    syncAll(dt);
    for (auto& ref : constantForces) {
        ConstantForce* cf = ref.get();
        if (!cf || !cf->isActiveAndEnabled()) continue;
        // Constant forces go through the same accumulators as other forces, so they have to be
        // added before the loop below applies and clears them.
        if (auto* rb = cf->gameObject().getComponent<Rigidbody>()) {
            rb->accumulatedForce += cf->force;
            rb->accumulatedTorque += cf->torque;
        }
    }
    for (auto& up : bodies) {
        BodyRec& b = *up;
        Rigidbody& rb = *b.comp;
        if (b.bt && !rb.isKinematic() && (rb.accumulatedForce != Vec3{} || rb.accumulatedTorque != Vec3{})) {
            b.bt->applyCentralForce(toBt(rb.accumulatedForce));
            b.bt->applyTorque(toBt(rb.accumulatedTorque));
            // A sleeping body would not respond to the force, so it is woken.
            b.bt->activate();
        }
        // Cleared for kinematic and unbuilt bodies too, so that forces do not pile up and strike
        // at once when such a body turns dynamic.
        rb.accumulatedForce = {};
        rb.accumulatedTorque = {};
    }
    // Zero substeps gives one step of exactly dt.
    world.stepSimulation(dt, 0, dt);
    checkBadStates();
    writeBack();

    // A trigger handler may step the world again (or drop pairs): what it is handed is this
    // step's own copy.
    std::vector<PairKey> now = std::move(touching), enters = std::move(entering), exits = std::move(leaving);
    now.clear();
    enters.clear();
    exits.clear();
    gatherTriggers(now);
    // Done after gatherTriggers, whose sweeps start from the poses before this step.
    for (auto& b : bodies)
        if (b->bt) b->prevWorld = b->bt->getWorldTransform();
    // The differences below need both lists sorted and free of repeats. `pairs` already is, as it
    // was copied from such a list. With {A, B} before and {B, C} now, C enters and A exits.
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    std::set_difference(now.begin(), now.end(), pairs.begin(), pairs.end(), std::back_inserter(enters));
    std::set_difference(pairs.begin(), pairs.end(), now.begin(), now.end(), std::back_inserter(exits));
    // Updated before delivery, so a handler that steps the world compares against this step and
    // does not raise the same enter twice.
    pairs.assign(now.begin(), now.end());

    stats.bodies = static_cast<int>(bodies.size());
    stats.activeBodies = 0;
    for (auto& b : bodies) stats.activeBodies += b->bt && b->bt->isActive() && !b->comp->isKinematic();
    stats.colliders = static_cast<int>(cols.size());
    stats.triggerPairs = static_cast<int>(now.size());
    stats.joints = static_cast<int>(joints.size());

    // Stays get the full current list, so a new pair receives its enter and its first stay in the
    // same step.
    if (!enters.empty() || !now.empty() || !exits.empty()) deliver(enters, now, exits);
    // Handing the vectors back keeps their storage for the next step.
    touching = std::move(now);
    entering = std::move(enters);
    leaving = std::move(exits);
}

}  // namespace engine::detail
