// The Bullet side of the physics layer: records behind the components and the world that
// steps them. Only the physics sources include this header.
#pragma once
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/physics/physics.h"

namespace engine::detail {

/// What a Bullet collision object stands for; its user pointer points here.
struct Entry {
    enum Kind { BodyKind, StaticKind, TriggerKind } kind = StaticKind;
    BodyRec* body = nullptr;  ///< the body it is or moves with
    ColRec* col = nullptr;    ///< the collider (static and trigger objects)
    int layer = 0;
    int articulation = 0;  ///< bodies joined by joints share one id (0: none)
    bool trigger = false;
    bool dynamic = false;
};

/// One enabled collider.
struct ColRec {
    Collider* comp = nullptr;
    Ref<Collider> ref;
    std::uint64_t serial = 0;
    BodyRec* body = nullptr;  ///< body it moves with, when assigned
    bool assigned = false;
    std::unique_ptr<btCollisionShape> shape;
    std::vector<btVector3> hullPoints;
    std::unique_ptr<btCollisionObject> obj;  ///< static and trigger colliders have their own
    btTransform local = btTransform::getIdentity();  ///< pose in its body's frame
    int childIndex = -1;                              ///< index in the body's compound
    float sweepThreshold = 0;                         ///< step length beyond which it is swept
    btTransform prevWorld = btTransform::getIdentity();
    Vec3 syncedPos;
    Quat syncedRot;
    std::uint32_t syncedVersion = 0;
    std::uint64_t syncedChain = 0;
    bool synced = false;
    Entry entry;
    btTransform worldTransform() const;
};

/// One enabled rigid body.
struct BodyRec {
    Rigidbody* comp = nullptr;
    Ref<Rigidbody> ref;
    std::unique_ptr<btRigidBody> bt;
    std::unique_ptr<btCollisionShape> ownShape;  ///< compound or empty shape when not a single collider
    btCollisionShape* shape = nullptr;
    std::vector<ColRec*> solids;
    std::vector<ColRec*> triggers;
    bool shapeDirty = true;
    bool propsDirty = true;
    int depth = 0;
    Vec3 syncedPos;
    Quat syncedRot;
    std::uint32_t syncedVersion = 0;
    std::uint64_t syncedChain = 0;  ///< versions of the parents when last synced
    bool synced = false;
    btTransform prevWorld = btTransform::getIdentity();
    btTransform soundTf = btTransform::getIdentity();
    btVector3 soundLin{0, 0, 0}, soundAng{0, 0, 0};
    bool hasSound = false, resetLastStep = false;
    int uid = 0;           ///< stable id, the articulation id of the body that owns the smallest
    int quietSteps = 0;    ///< steps left of a bad-state episode (nothing more is logged in it)
    BodyRec* up = nullptr;  ///< towards its articulation's root while those are assigned
    Entry entry;
};

/// One enabled joint.
struct JointRec {
    CharacterJoint* comp = nullptr;
    std::unique_ptr<btConeTwistConstraint> c;
    btRigidBody* a = nullptr;  // connected (parent) body
    btRigidBody* b = nullptr;  // own (child) body
    bool framesSet = false;
    btTransform frameA, frameB;
};

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

/// Broadphase filter: layer matrix, trigger rule, and no pairs inside one body.
struct PairFilter : btOverlapFilterCallback {
    const std::uint32_t* matrix = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PhysWorld {
    explicit PhysWorld(Physics& p);
    ~PhysWorld();

    Physics& phys;
    Engine& eng;
    static btDefaultCollisionConstructionInfo collisionPools();
    btDefaultCollisionConfiguration config{collisionPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    btVector3 gravity{0, -9.81f, 0};

    std::uint32_t ignoreMatrix[32] = {};  // bit b of row a: layers a and b pass through
    bool refilterAll = false;
    bool structureDirty = false;
    bool orderDirty = true;

    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::unique_ptr<ColRec>> cols;
    std::vector<std::unique_ptr<JointRec>> joints;
    std::vector<Ref<ConstantForce>> constantForces;
    std::vector<BodyRec*> writeOrder;
    std::unordered_map<std::uint64_t, ColRec*> bySerial;
    std::uint64_t nextSerial = 1;
    int nextBodyUid = 1;
    bool anyTrigger = false;

    using PairKey = std::pair<std::uint64_t, std::uint64_t>;
    std::vector<PairKey> pairs;  // touching trigger pairs, sorted
    int delivering = 0;
    // Reused each step, so a steady step allocates nothing.
    std::vector<PairKey> touching, entering, leaving;
    std::vector<std::vector<Ref<Component>>> targetsByDepth;  // one per nested delivery

    // components → records
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(Collider& c);
    void addJoint(CharacterJoint& j);
    void removeJoint(CharacterJoint& j);

    /// Applies pending structural changes (assignments, shapes, joints, filters).
    void ensureStructure();
    /// Structure plus poses moved by code.
    void syncAll(float dt);
    void step(float dt, PhysicsStats& stats);

    // helpers
    void assignColliders();
    /// The record of the first of an object's bodies that has one (no list is made).
    static BodyRec* bodyOn(const GameObject& go);
    void buildColliderShape(ColRec& c);
    void rebuildBody(BodyRec& b);
    void applyBodyProps(BodyRec& b);
    void removeFromWorld(BodyRec& b);
    void detachCollider(ColRec& c);
    void refreshJoints();
    void dropPairsOf(std::uint64_t serial);
    void readdAll();
    void assignArticulations();
    void addToWorld(BodyRec& b);
    void addToWorld(ColRec& c);
    void setSweepFilter(BodyRec& b);
    bool pinnedMove(BodyRec& b, Vec3 p, Quat q, float dt);
    void holdPinned(BodyRec& b);
    void checkBadStates();
    void writeBack();
    void gatherTriggers(std::vector<PairKey>& out);
    void sweep(ColRec& c, const btTransform& from, const btTransform& to, std::vector<PairKey>& out);
    void deliver(const std::vector<PairKey>& enters, const std::vector<PairKey>& stays,
                 const std::vector<PairKey>& exits);
    bool layerIgnored(int a, int b) const { return (ignoreMatrix[a & 31] >> (b & 31)) & 1u; }
    static bool validPair(const Entry& a, const Entry& b, const PhysWorld& w);
    ColRec* colliderOf(const btCollisionObject* o, int childIndex) const;
};

}  // namespace engine::detail
