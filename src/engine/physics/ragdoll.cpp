/*
 * Turns a table of parts into scene objects in two passes. The first gives each part an object, a
 * collider and a body; the second adds the joints, which can only be made then because each points
 * at its parent's body. Parts, bodies and joints are collected in table order, so joint i - 1
 * belongs to part i.
 */
#include "engine/physics/ragdoll.h"

#include <stdexcept>

namespace engine {

namespace {
void checkTable(std::span<const RagdollPart> table) {
    if (table.empty()) throw std::invalid_argument("ragdoll table has no parts");
    if (table[0].parent != -1) throw std::invalid_argument(std::string("ragdoll part ") + table[0].name + " comes first but has a parent");
    // A parent index must be smaller than the part's own, which rules out cycles. The sign is
    // tested first, so the cast sees no negative number.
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
                // The collider's height includes both caps: radius 0.1 and half cylinder 0.2 give
                // 0.6.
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
        // Table coordinates, before yaw; the part's own rotation turns the anchor later.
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
    // Checked before the call below, whose createObject argument would otherwise leave an empty
    // root behind for a bad table.
    checkTable(table);
    auto scope = e.buildScope();
    return buildRagdoll(e, table, e.createObject(name), feet, o);
}

}  // namespace engine
