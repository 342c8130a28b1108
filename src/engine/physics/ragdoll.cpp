#include "engine/physics/ragdoll.h"

#include <stdexcept>

namespace engine {

const std::array<RagdollPart, 11>& standardRagdoll() {
    using enum RagdollShape;
    static const std::array<RagdollPart, 11> parts{{
        {"Hips", Box, {0.15f, 0.09f, 0.11f}, {0, 0.96f, 0}, 10, -1, {}, {}},
        {"Chest", Box, {0.17f, 0.21f, 0.11f}, {0, 1.28f, 0}, 25, 0, {0, 1.06f, 0}, {25, 25, 20}},
        {"Head", Sphere, {0.11f, 0, 0}, {0, 1.63f, 0}, 5.5f, 1, {0, 1.50f, 0}, {40, 40, 45}},
        {"UpperArmL", Capsule, {0.05f, 0.11f, 0}, {0.23f, 1.30f, 0}, 2.0f, 1, {0.23f, 1.46f, 0}, {80, 80, 45}},
        {"ForearmL", Capsule, {0.045f, 0.11f, 0}, {0.23f, 0.97f, 0}, 1.6f, 3, {0.23f, 1.13f, 0}, {10, 70, 10}},
        {"UpperArmR", Capsule, {0.05f, 0.11f, 0}, {-0.23f, 1.30f, 0}, 2.0f, 1, {-0.23f, 1.46f, 0}, {80, 80, 45}},
        {"ForearmR", Capsule, {0.045f, 0.11f, 0}, {-0.23f, 0.97f, 0}, 1.6f, 5, {-0.23f, 1.13f, 0}, {10, 70, 10}},
        {"ThighL", Capsule, {0.075f, 0.14f, 0}, {0.10f, 0.64f, 0}, 7.0f, 0, {0.10f, 0.88f, 0}, {30, 60, 20}},
        {"ShinL", Capsule, {0.06f, 0.14f, 0}, {0.10f, 0.21f, 0}, 4.2f, 7, {0.10f, 0.41f, 0}, {10, 70, 10}},
        {"ThighR", Capsule, {0.075f, 0.14f, 0}, {-0.10f, 0.64f, 0}, 7.0f, 0, {-0.10f, 0.88f, 0}, {30, 60, 20}},
        {"ShinR", Capsule, {0.06f, 0.14f, 0}, {-0.10f, 0.21f, 0}, 4.2f, 9, {-0.10f, 0.41f, 0}, {10, 70, 10}},
    }};
    return parts;
}

namespace {
void checkTable(std::span<const RagdollPart> table) {
    if (table.empty()) throw std::invalid_argument("ragdoll table has no parts");
    if (table[0].parent != -1) throw std::invalid_argument(std::string("ragdoll part ") + table[0].name + " comes first but has a parent");
    for (std::size_t i = 1; i < table.size(); ++i)
        if (table[i].parent < 0 || static_cast<std::size_t>(table[i].parent) >= i)
            throw std::invalid_argument(std::string("ragdoll part ") + table[i].name + " needs a parent listed before it");
}
}  // namespace

Ragdoll buildRagdoll(Engine& e, std::span<const RagdollPart> table, GameObject& root, Vec3 feet, const RagdollOptions& o) {
    checkTable(table);
    Ragdoll r;
    r.root = &root;
    const Quat turn = Quat::euler(0, o.yaw, 0);
    auto scope = e.buildScope();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const RagdollPart& p = table[i];
        auto& go = e.createObject(p.name, &root);
        go.setLayer(o.layer);
        go.transform().setPositionAndRotation(feet + turn * p.centre, turn);
        if (o.dress) o.dress(go, p, static_cast<int>(i));
        switch (p.shape) {
            case RagdollShape::Box: go.addComponent<BoxCollider>().setSize(p.size * 2); break;
            case RagdollShape::Sphere: go.addComponent<SphereCollider>().setRadius(p.size.x); break;
            case RagdollShape::Capsule: {
                auto& c = go.addComponent<CapsuleCollider>();
                c.setRadius(p.size.x);
                c.setHeight(2 * (p.size.x + p.size.y));
                break;
            }
        }
        auto& rb = go.addComponent<Rigidbody>();
        rb.setMass(p.mass);
        rb.setDrag(o.drag);
        rb.setAngularDrag(o.angularDrag);
        r.parts.push_back(&go);
        r.bodies.push_back(&rb);
    }
    for (std::size_t i = 1; i < table.size(); ++i) {
        const RagdollPart& p = table[i];
        auto& j = r.parts[i]->addComponent<CharacterJoint>();
        j.connectedBody = r.bodies[static_cast<std::size_t>(p.parent)];
        j.anchor = p.pivot - p.centre;
        j.axis = Vec3::up();
        j.swingAxis = Vec3::right();
        // The table's second limit is the bend, about the lateral axis.
        j.swing1Limit = p.limits.y;
        j.swing2Limit = p.limits.x;
        j.twistLimit = p.limits.z;
        r.joints.push_back(&j);
    }
    return r;
}

Ragdoll buildRagdoll(Engine& e, std::span<const RagdollPart> table, const std::string& name, Vec3 feet, const RagdollOptions& o) {
    checkTable(table);
    auto scope = e.buildScope();
    return buildRagdoll(e, table, e.createObject(name), feet, o);
}

}  // namespace engine
