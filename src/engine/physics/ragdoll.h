// A jointed ragdoll built from a table of parts: boxes, spheres and capsules joined by
// cone-twist joints. The game keeps the one table it ships; tests and benchmarks build that.
#pragma once
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/physics/physics.h"

namespace engine {

enum class RagdollShape { Box, Sphere, Capsule };

/// One part of a ragdoll (metres, kilograms; Y up, facing +Z).
struct RagdollPart {
    const char* name;
    RagdollShape shape;
    Vec3 size;    ///< box half-extents; sphere (r); capsule along Y (r, half cylinder height)
    Vec3 centre;  ///< standing, relative to the feet
    float mass;
    int parent;   ///< index of an earlier part; -1 for the first (the hips)
    Vec3 pivot;   ///< joint pivot, standing, relative to the feet
    Vec3 limits;  ///< side swing / bend (about the lateral axis) / twist half-angles, degrees

    /// Full size of the box the shape fills: box edges, sphere diameter, capsule width and length.
    constexpr Vec3 extent() const {
        switch (shape) {
            case RagdollShape::Box: return size * 2;
            case RagdollShape::Sphere: return {2 * size.x, 2 * size.x, 2 * size.x};
            case RagdollShape::Capsule: return {2 * size.x, 2 * (size.x + size.y), 2 * size.x};
        }
        return {};
    }
};

/// How a ragdoll stands and what the caller adds to its parts.
struct RagdollOptions {
    float yaw = 0;  ///< degrees about Y, turning the table's pose around the feet
    int layer = 0;  ///< every part's layer
    float drag = 0.05f;
    float angularDrag = 0.05f;
    /// Called on each part once it stands, before its collider and body are added: the
    /// caller's looks and children go here.
    std::function<void(GameObject& part, const RagdollPart& p, int index)> dress;
};

/// What buildRagdoll made; every list is in table order.
struct Ragdoll {
    GameObject* root = nullptr;
    std::vector<GameObject*> parts;
    std::vector<Rigidbody*> bodies;
    std::vector<CharacterJoint*> joints;  ///< one per part but the first
};

/// Builds `table` standing with its feet at `feet`, one child of `root` per part (placed in
/// world space: `root` is an unmoved container). Jointed parts do not collide. A table whose
/// parents do not come before their children throws std::invalid_argument, before anything is made.
Ragdoll buildRagdoll(Engine& e, std::span<const RagdollPart> table, GameObject& root, Vec3 feet, const RagdollOptions& o = {});
/// The same under a new root object named `name` at the origin.
Ragdoll buildRagdoll(Engine& e, std::span<const RagdollPart> table, const std::string& name, Vec3 feet, const RagdollOptions& o = {});

}  // namespace engine
