/*
 * Turns a table of body parts and a few counts into one list of positions, then builds from that
 * list in two ways: as engine objects in buildLevelLoad, and as bare Bullet bodies in
 * RawBulletScene. Both builders take the floor and walls from arenaStatics, so a change there
 * reaches both. The raw path spells out its own friction, damping, sweep radius, gravity and
 * solver iterations, which have to stay equal to the engine's for a comparison to mean anything.
 * Bodies go in as statics, ragdoll parts, then debris, and body indices depend on that order.
 */
#include "engine/physics/reference_scene.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"

namespace engine {

namespace {

struct Static {
    Vec3 centre, size;
};

// The floor is 1 m thick and centred at y = -0.5, so its top lies at y = 0. Walls 2 m high stand
// on the +Z, +X and -X edges. Sizes are full edges, which is why the raw scene halves them for
// Bullet.
std::vector<Static> arenaStatics(float half) {
    return {{{0, -0.5f, 0}, {2 * half, 1, 2 * half}},
            {{0, 1, half}, {2 * half, 2, 0.5f}},
            {{half, 1, 0}, {0.5f, 2, 2 * half}},
            {{-half, 1, 0}, {0.5f, 2, 2 * half}}};
}

// Bullet scales velocity by (1 - damping)^dt, so this picks the damping that yields 1 / (1 + drag
// * 0.02) per 0.02 s step. A drag of 0.05 gives about 0.049.
float damping(float drag) { return 1.0f - engine::pmath::pow(1.0f / (1.0f + drag * 0.02f), 1.0f / 0.02f); }

}  // namespace

LevelLoad levelLoad(std::span<const RagdollPart> body, int ragdolls, int debris, std::uint64_t seed) {
    LevelLoad l;
    l.body.assign(body.begin(), body.end());
    // Side of the smallest square grid that holds them: 10 ragdolls need 4 columns, with feet from
    // x = -2.25 to 2.25.
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(std::max(1, ragdolls)))));
    float spacing = 1.5f;
    // The arena grows once the grid needs it: 16 columns still fit in 15 m, 17 give 15.75 m.
    l.arenaHalf = std::max(15.0f, side * spacing * 0.5f + 3);
    for (int i = 0; i < ragdolls; ++i) {
        int gx = i % side, gz = i / side;
        l.ragdollFeet.push_back({(gx - (side - 1) * 0.5f) * spacing, 0.02f, (gz - (side - 1) * 0.5f) * spacing});
    }
    // Values are drawn in x, y, z order for one box after another, so the same seed and arena size
    // repeat the same layout.
    Random rng(seed);
    for (int i = 0; i < debris; ++i)
        l.debris.push_back({rng.range(-l.arenaHalf + 2, l.arenaHalf - 2), rng.range(0.3f, 3.0f), rng.range(-l.arenaHalf + 2, l.arenaHalf - 2)});
    return l;
}

void buildLevelLoad(Engine& e, const LevelLoad& load) {
    for (auto& s : arenaStatics(load.arenaHalf)) {
        auto& go = e.createObject("Arena");
        go.transform().setPosition(s.centre);
        go.addComponent<BoxCollider>().setSize(s.size);
    }
    int n = 0;
    for (auto& f : load.ragdollFeet) buildRagdoll(e, load.body, "Ragdoll" + std::to_string(n++), f);
    for (auto& d : load.debris) {
        auto& go = e.createObject("Debris");
        go.transform().setPosition(d);
        go.addComponent<BoxCollider>().setSize({0.3f, 0.3f, 0.3f});
        auto& rb = go.addComponent<Rigidbody>();
        rb.setMass(2);
        rb.setDrag(0.05f);
    }
}

// Member order matters. Destruction runs backwards, so joints go before the bodies they refer to,
// bodies before their shapes, and the world before the solver, broadphase and dispatcher it uses.
struct RawBulletScene::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    std::vector<std::pair<btConeTwistConstraint*, int>> cones;

    // Zero mass makes a static body, which gets no inertia, damping or sweep. The shape is
    // borrowed: the caller keeps it in `shapes`.
    btRigidBody* add(btCollisionShape* shape, float mass, const btVector3& at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
        ci.m_friction = 0.6f;
        ci.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
        bodies.push_back(std::make_unique<btRigidBody>(ci));
        btRigidBody* b = bodies.back().get();
        if (mass > 0) {
            b->setDamping(damping(0.05f), damping(0.05f));
            // The same swept-sphere CCD as the engine gives its bodies.
            btVector3 mn, mx;
            shape->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 h = (mx - mn) * 0.5f;
            float smallest = 0.5f * std::min({h.x(), h.y(), h.z()}) * 2;
            b->setCcdMotionThreshold(smallest);
            b->setCcdSweptSphereRadius(smallest * 0.8f);
        }
        world.addRigidBody(b);
        return b;
    }
    ~Impl() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
};

RawBulletScene::RawBulletScene(const LevelLoad& load) : impl(std::make_unique<Impl>()) {
    Impl& m = *impl;
    m.world.setGravity(btVector3(0, -9.81f, 0));
    m.world.setForceUpdateAllAabbs(false);
    m.world.getSolverInfo().m_numIterations = 10;
    for (auto& s : arenaStatics(load.arenaHalf)) {
        m.shapes.push_back(std::make_unique<btBoxShape>(btVector3(s.size.x, s.size.y, s.size.z) * 0.5f));
        m.add(m.shapes.back().get(), 0, btVector3(s.centre.x, s.centre.y, s.centre.z));
    }
    const auto& parts = load.body;
    for (auto& f : load.ragdollFeet) {
        std::vector<btRigidBody*> rb;
        for (auto& p : parts) {
            switch (p.shape) {
                case RagdollShape::Box: m.shapes.push_back(std::make_unique<btBoxShape>(btVector3(p.size.x, p.size.y, p.size.z))); break;
                case RagdollShape::Sphere: m.shapes.push_back(std::make_unique<btSphereShape>(p.size.x)); break;
                // The table holds half the cylinder height and Bullet wants all of it, hence the
                // doubling.
                case RagdollShape::Capsule: m.shapes.push_back(std::make_unique<btCapsuleShape>(p.size.x, 2 * p.size.y)); break;
            }
            Vec3 c = f + p.centre;
            rb.push_back(m.add(m.shapes.back().get(), p.mass, btVector3(c.x, c.y, c.z)));
        }
        // The first part has no parent and so no joint. `rb` is in table order, so parent indices
        // apply to it directly.
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const auto& p = parts[i];
            Vec3 pv = f + p.pivot;
            // Twist along the bone (+Y), the lateral axis carries the bend, as the engine's joint does.
            btMatrix3x3 basis(0, 0, 1, 1, 0, 0, 0, 1, 0);
            btTransform frame(basis, btVector3(pv.x, pv.y, pv.z));
            btRigidBody* a = rb[i];  // the child first holds its pivot much better
            btRigidBody* b = rb.at(static_cast<std::size_t>(p.parent));  // an index off the table throws
            auto c = std::make_unique<btConeTwistConstraint>(*a, *b, a->getWorldTransform().inverse() * frame,
                                                             b->getWorldTransform().inverse() * frame);
            c->setLimit(p.limits.y * kDeg2Rad, p.limits.x * kDeg2Rad, p.limits.z * kDeg2Rad);
            m.world.addConstraint(c.get(), true);
            m.cones.push_back({c.get(), 0});
            m.joints.push_back(std::move(c));
        }
    }
    // One shape serves all the debris; 0.15 is half of the 0.3 m edge.
    m.shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.15f, 0.15f, 0.15f)));
    btCollisionShape* crate = m.shapes.back().get();
    for (auto& d : load.debris) m.add(crate, 2, btVector3(d.x, d.y, d.z));
}

RawBulletScene::~RawBulletScene() = default;

// Zero substeps tells Bullet to take one step of exactly dt, without splitting it or carrying time
// over.
void RawBulletScene::step(float dt) { impl->world.stepSimulation(dt, 0, dt); }

int RawBulletScene::bodyCount() const { return static_cast<int>(impl->bodies.size()); }

Vec3 RawBulletScene::bodyPosition(int i) const {
    const btVector3& p = impl->bodies.at(static_cast<std::size_t>(i))->getWorldTransform().getOrigin();
    return {p.x(), p.y(), p.z()};
}

int RawBulletScene::activeCount() const {
    int n = 0;
    for (auto& b : impl->bodies) n += b->getInvMass() > 0 && b->isActive();
    return n;
}

// Both frames started at the same world point, so the distance between them now is the joint's
// drift. Without joints the result is 0.
float RawBulletScene::worstJointError() const {
    float worst = 0;
    for (auto& [c, unused] : impl->cones) {
        btTransform pa = c->getRigidBodyA().getWorldTransform() * c->getAFrame();
        btTransform pb = c->getRigidBodyB().getWorldTransform() * c->getBFrame();
        worst = std::max(worst, (pa.getOrigin() - pb.getOrigin()).length());
    }
    return worst;
}

}  // namespace engine
