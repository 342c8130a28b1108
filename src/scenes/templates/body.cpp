#include "scenes/templates/body.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/render/render.h"

namespace scenes {

using engine::GameObject;
using engine::Quat;
using engine::Rigidbody;
using engine::Vec3;
namespace T = bodies::tuning;

namespace {
// Looks only, no colliders: a visor so the face reads, and round joints and a neck so bending
// limbs show no gaps.
void dress(engine::Engine& e, GameObject& part, int index, engine::Color color) {
    const engine::RagdollPart& p = T::kBody[static_cast<std::size_t>(index)];
    auto add = [&](const char* name, engine::ShapeKind shape, Vec3 at, Vec3 size, engine::Color c) {
        auto& go = e.createObject(name, &part);
        go.transform().setLocalPosition(at);
        auto& look = go.addComponent<engine::MeshRenderer>();
        look.shape = shape;
        look.size = size;
        look.color = c;
        return &look;
    };
    engine::Color joint{color.r * 0.8f, color.g * 0.8f, color.b * 0.8f, 1};
    if (index == T::kHead) {
        add("Visor", engine::ShapeKind::Box, {0, 0.015f, p.size.x * 0.78f}, {p.size.x * 1.5f, p.size.x * 0.5f, p.size.x * 0.5f},
            {0.72f, 0.95f, 1.0f, 1});
        add("Neck", engine::ShapeKind::Capsule, {0, -p.size.x - 0.02f, 0}, {0.09f, 0.12f, 0.09f}, joint);
    } else if (p.shape == engine::RagdollShape::Capsule) {
        // A ball at the top end of every limb: shoulder, elbow, hip joint and knee.
        add("Joint", engine::ShapeKind::Sphere, {0, p.size.y, 0}, Vec3::one() * (2 * p.size.x * 1.08f), joint);
    }
}
}  // namespace

engine::ShapeKind lookOf(engine::RagdollShape shape) {
    switch (shape) {
        case engine::RagdollShape::Box: return engine::ShapeKind::Box;
        case engine::RagdollShape::Sphere: return engine::ShapeKind::Sphere;
        case engine::RagdollShape::Capsule: return engine::ShapeKind::Capsule;
    }
    return engine::ShapeKind::Box;
}

Body buildBody(engine::Engine& e, GameObject& root, Vec3 feet, float yaw, int layer, engine::Color color) {
    engine::RagdollOptions o;
    o.yaw = yaw;
    o.layer = layer;
    o.drag = T::kDrag;
    o.angularDrag = T::kAngularDrag;
    o.dress = [&](GameObject& go, const engine::RagdollPart& p, int i) {
        auto& look = go.addComponent<engine::MeshRenderer>();
        look.color = color;
        look.shape = lookOf(p.shape);
        look.size = p.extent();
        dress(e, go, i, color);
    };
    engine::Ragdoll r = engine::buildRagdoll(e, T::kBody, root, feet, o);
    Body b;
    b.root = &root;
    for (std::size_t i = 0; i < b.parts.size(); ++i) {
        b.parts[i] = r.parts[i];
        b.bodies[i] = r.bodies[i];
    }
    return b;
}

void applyLayerRules(engine::Physics& ph) {
    auto ignore = [&](int a, std::initializer_list<int> others) {
        for (int o : others) ph.ignoreLayerCollision(a, o, true);
    };
    // The fighter's parts never touch its own volumes: set here, once a scene, not every frame.
    ignore(T::kFighterBody, {T::kFighterVolumes});
    // The fighter's volumes look for enemies' hit volumes, props, zones, panes and the floor
    // (the jump sensor), never for enemies' limbs.
    ignore(T::kFighterVolumes, {T::kEnemyBody, T::kThrownBody});
    for (int l = 0; l < 32; ++l) ph.ignoreLayerCollision(T::kEnemyCol, l, true);
    // Hit volumes hear only what can hurt or grab: fists, grabs, thrown bodies and props. An
    // enemy's own limbs, always inside its hit volume, are on a layer it does not hear.
    ignore(T::kEnemyHit, {T::kArenaLayer, T::kFighterBody, T::kEnemyBody, T::kEnemyHit, T::kEnemySeek, T::kDebris, T::kPanes});
    ignore(T::kEnemySeek, {T::kArenaLayer, T::kFighterBody, T::kEnemyBody, T::kThrownBody, T::kEnemySeek, T::kProps, T::kDebris,
                           T::kZones, T::kPanes});
    ignore(T::kDebris, {T::kFighterBody, T::kFighterVolumes, T::kEnemyBody, T::kThrownBody, T::kDebris, T::kZones, T::kPanes});
    ignore(T::kZones, {T::kArenaLayer, T::kZones, T::kProps, T::kPanes});
    ignore(T::kPanes, {T::kFighterBody, T::kPanes});
}

}  // namespace scenes
