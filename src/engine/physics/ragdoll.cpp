#include "engine/physics/ragdoll.h"

namespace engine {

const std::array<RagdollPart, 11>& standardRagdoll() {
    static const std::array<RagdollPart, 11> parts{{
        {"Hips", 0, {0.15f, 0.09f, 0.11f}, {0, 0.96f, 0}, 10, -1, {}, {}},
        {"Chest", 0, {0.17f, 0.21f, 0.11f}, {0, 1.28f, 0}, 25, 0, {0, 1.06f, 0}, {25, 25, 20}},
        {"Head", 1, {0.11f, 0, 0}, {0, 1.63f, 0}, 5.5f, 1, {0, 1.50f, 0}, {40, 40, 45}},
        {"UpperArmL", 2, {0.05f, 0.11f, 0}, {0.23f, 1.30f, 0}, 2.0f, 1, {0.23f, 1.46f, 0}, {80, 80, 45}},
        {"ForearmL", 2, {0.045f, 0.11f, 0}, {0.23f, 0.97f, 0}, 1.6f, 3, {0.23f, 1.13f, 0}, {10, 70, 10}},
        {"UpperArmR", 2, {0.05f, 0.11f, 0}, {-0.23f, 1.30f, 0}, 2.0f, 1, {-0.23f, 1.46f, 0}, {80, 80, 45}},
        {"ForearmR", 2, {0.045f, 0.11f, 0}, {-0.23f, 0.97f, 0}, 1.6f, 5, {-0.23f, 1.13f, 0}, {10, 70, 10}},
        {"ThighL", 2, {0.075f, 0.14f, 0}, {0.10f, 0.64f, 0}, 7.0f, 0, {0.10f, 0.88f, 0}, {30, 60, 20}},
        {"ShinL", 2, {0.06f, 0.14f, 0}, {0.10f, 0.21f, 0}, 4.2f, 7, {0.10f, 0.41f, 0}, {10, 70, 10}},
        {"ThighR", 2, {0.075f, 0.14f, 0}, {-0.10f, 0.64f, 0}, 7.0f, 0, {-0.10f, 0.88f, 0}, {30, 60, 20}},
        {"ShinR", 2, {0.06f, 0.14f, 0}, {-0.10f, 0.21f, 0}, 4.2f, 9, {-0.10f, 0.41f, 0}, {10, 70, 10}},
    }};
    return parts;
}

Ragdoll buildRagdoll(Engine& e, const std::string& name, Vec3 feet) {
    Ragdoll r;
    auto scope = e.buildScope();
    r.root = &e.createObject(name);
    r.root->transform().setPosition(feet);
    for (const auto& p : standardRagdoll()) {
        auto& go = e.createObject(p.name, r.root);
        go.transform().setLocalPosition(p.centre);
        if (p.shape == 0) go.addComponent<BoxCollider>().setSize(p.size * 2);
        else if (p.shape == 1) go.addComponent<SphereCollider>().setRadius(p.size.x);
        else {
            auto& c = go.addComponent<CapsuleCollider>();
            c.setRadius(p.size.x);
            c.setHeight(2 * (p.size.x + p.size.y));
        }
        auto& rb = go.addComponent<Rigidbody>();
        rb.setMass(p.mass);
        rb.setDrag(0.05f);
        rb.setAngularDrag(0.05f);
        r.bodies.push_back(&rb);
    }
    const auto& parts = standardRagdoll();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const auto& p = parts[i];
        auto& j = r.bodies[i]->gameObject().addComponent<CharacterJoint>();
        j.connectedBody = r.bodies[p.parent];
        j.anchor = p.pivot - p.centre;
        j.axis = Vec3::up();
        j.swingAxis = Vec3::right();
        // The table's second swing is the bend, about the lateral axis.
        j.swing1Limit = p.limits.y;
        j.swing2Limit = p.limits.x;
        j.twistLimit = p.limits.z;
        r.joints.push_back(&j);
    }
    return r;
}

}  // namespace engine
