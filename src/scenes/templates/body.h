// The ragdoll body shared by the fighter and the enemies, and the small scene-side helpers
// that stand such a body on its guide: the hips take the guide's heading, an enemy's walk
// cycle, and the carrying of an enemy's free form while the fighter holds it.
#pragma once
#include <array>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "bodies/bodies.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"
#include "engine/render/render.h"

namespace enemies {
class EnemyController;
}
namespace fighter {
class PlayerFall;
class PlayerFixCoords;
}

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

/// On an enemy's guide: the walk cycle. While the guide walks and the enemy stands, a stride
/// every 0.6 s: the right leg forward at once, then the controller's leg swings. Standing
/// still near the fighter, it turns to face it.
class EnemyGait : public engine::Component {
public:
    static constexpr std::string_view typeName = "EnemyGait";
    static void reflect(engine::TypeBuilder<EnemyGait>& t);

    engine::Ref<enemies::EnemyController> controller;
    /// Stopped within `faceRange` of it, the enemy turns to face this (the fighter), so that
    /// its jabs go at the fighter and not past it.
    engine::Ref<engine::GameObject> face;
    float faceRange = 2.0f;
    float turnSpeed = 360.0f;  ///< degrees per second
    float walkCounter = 0;
    void update() override;

private:
    void turnToFace();
};

/// On an enemy's held model: while the free form is hidden, keeps it posed so that its hips
/// sit at the fighter's throw point with the throw point's rotation, so that a throw launches
/// the whole body and not the hips alone.
class HeldCarrier : public engine::Component {
public:
    static constexpr std::string_view typeName = "HeldCarrier";
    static void reflect(engine::TypeBuilder<HeldCarrier>& t);

    engine::Ref<engine::GameObject> freeForm, hips, thrower;
    void lateUpdate() override;
};

/// On the fighter's hips: the fall-out zone reaches PlayerFall even while its hit volume is off
/// (a fighter knocked over an edge lies limp), so the fall death runs its whole path.
class FallRelay : public engine::Component {
public:
    static constexpr std::string_view typeName = "FallRelay";
    static void reflect(engine::TypeBuilder<FallRelay>& t);

    engine::Ref<fighter::PlayerFall> fall;
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace scenes
