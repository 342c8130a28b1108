// A stable 11-body humanoid ragdoll (hips, chest, head, arms, legs) with cone-twist joints, as
// a starting body for the game's fighter and enemy templates, tests and benchmarks.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/physics/physics.h"

namespace engine {

/// One body part of the standard ragdoll (metres, kilograms; Y up, facing +Z).
struct RagdollPart {
    const char* name;
    int shape;         ///< 0 box, 1 sphere, 2 capsule along Y
    Vec3 size;         ///< box half-extents; sphere (r); capsule (r, half cylinder height)
    Vec3 centre;       ///< standing, relative to the feet
    float mass;
    int parent;        ///< index of the parent part, -1 for the hips
    Vec3 pivot;        ///< joint pivot, standing, relative to the feet
    Vec3 limits;       ///< side swing / bend (about the lateral axis) / twist half-angles, degrees
};

/// The eleven parts, hips first.
const std::array<RagdollPart, 11>& standardRagdoll();

/// What buildRagdoll made.
struct Ragdoll {
    GameObject* root = nullptr;
    std::vector<Rigidbody*> bodies;       ///< in standardRagdoll() order
    std::vector<CharacterJoint*> joints;  ///< one per part but the hips
};

/// Spawns the standard ragdoll standing with its feet at `feet`: a root object named `name`
/// with one child per part. Collisions between jointed parts are off.
Ragdoll buildRagdoll(Engine& e, const std::string& name, Vec3 feet);

}  // namespace engine
