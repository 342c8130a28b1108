// Builds the ragdoll body shared by the fighter and the enemies; what keeps it standing is in
// bodies/, an enemy's gait and carrying in enemies/.
#pragma once
#include <array>
#include <vector>

#include "bodies/bodies.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"
#include "engine/render/render.h"

namespace scenes {

/// The eleven parts of one body, in tuning::kBody order.
struct Body {
    engine::GameObject* root = nullptr;
    std::array<engine::GameObject*, ::bodies::tuning::kPartCount> parts{};
    std::array<engine::Rigidbody*, ::bodies::tuning::kPartCount> bodies{};
    engine::GameObject& part(int i) const { return *parts[static_cast<std::size_t>(i)]; }
    engine::Rigidbody& body(int i) const { return *bodies[static_cast<std::size_t>(i)]; }
};

/// Builds a standing body under `root` (an unmoved container) with its feet at `feet`, turned
/// `yaw` degrees, its parts on `layer`, drawn in `color`. Jointed parts do not collide.
Body buildBody(engine::Engine& e, engine::GameObject& root, engine::Vec3 feet, float yaw, int layer, engine::Color color);

/// How a body part is drawn: the primitive of its shape (sized by the part's extent()).
engine::ShapeKind lookOf(engine::RagdollShape shape);

/// Which layers pass through each other in a level (the fighter's own 9/10 pair included).
void applyLayerRules(engine::Physics& physics);

}  // namespace scenes
