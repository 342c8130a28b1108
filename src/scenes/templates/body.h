// The ragdoll body shared by the fighter and the enemies, and the small scene-side helpers
// that stand such a body on its guide: the hips take the guide's heading, an enemy's walk
// cycle, and the carrying of an enemy's free form while the fighter holds it.
#pragma once
#include <array>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/ragdoll.h"
#include "engine/render/render.h"
#include "scenes/templates/tuning.h"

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
    std::array<engine::GameObject*, tuning::kPartCount> parts{};
    std::array<engine::Rigidbody*, tuning::kPartCount> bodies{};
    engine::GameObject& part(int i) const { return *parts[static_cast<std::size_t>(i)]; }
    engine::Rigidbody& body(int i) const { return *bodies[static_cast<std::size_t>(i)]; }
};

/// Builds a standing body under `root` (an unmoved container) with its feet at `feet`, turned
/// `yaw` degrees, its parts on `layer`, drawn in `color`. Jointed parts do not collide.
Body buildBody(engine::Engine& e, engine::GameObject& root, engine::Vec3 feet, float yaw, int layer, engine::Color color);

/// How a body part is drawn: the primitive of its shape (sized by the part's extent()).
engine::ShapeKind lookOf(engine::RagdollShape shape);

/// The heading (rotation about Y only) of a rotation.
engine::Quat yawOf(engine::Quat q);

/// Which layers pass through each other in a level (the fighter's own 9/10 pair included).
void applyLayerRules(engine::Physics& physics);

/// On the hips: while their pinning is on, the hips take the guide's heading every frame. With
/// `headFrame` set (the fighter), the head's parent frame turns with the guide too, so the
/// head's reset local rotation faces the way the fighter walks. With `controller` set (an
/// enemy), a thrown body's guide turns with its hips while it flies: the controller keeps
/// copying the guide's rotation to the head, and a head turned against the body would tear
/// at the neck. With `parts` set (an enemy), the parts move to the thrown layer while they
/// carry the fists' tag, so that standing enemies' hit volumes never hear their own limbs.
class PosePin : public engine::Component {
public:
    static constexpr std::string_view typeName = "PosePin";
    static void reflect(engine::TypeBuilder<PosePin>& t);

    engine::Ref<engine::GameObject> guide;
    engine::Ref<engine::GameObject> headFrame, head;
    engine::Ref<enemies::EnemyController> controller;
    std::vector<engine::Ref<engine::GameObject>> parts;
    void lateUpdate() override;
};

/// On the hips: while the body stands, its arms are muscled rather than hanging free. Each
/// arm part's motion relative to the chest is damped, so a punch goes out and stops instead
/// of swinging on round the shoulder, and once a fist has had its moment (`punchTime` after
/// its volume switched on) the arm is pulled back to hang by the side: no splaying, no flail.
/// A fallen body (its pin off) goes limp as before. Walking, the arms swing against the legs.
class ArmRest : public engine::Component {
public:
    static constexpr std::string_view typeName = "ArmRest";
    static void reflect(engine::TypeBuilder<ArmRest>& t);

    engine::Ref<engine::GameObject> chest;
    /// Upper arm and forearm of the left, then the right arm.
    std::array<engine::Ref<engine::GameObject>, 4> arms;
    /// The fist volumes of the left and right arm (a BoxCollider switched on for a punch).
    std::array<engine::Ref<engine::GameObject>, 2> fists;
    /// Volumes whose being active means the hands reach out on purpose (grab, throw): no pull.
    std::vector<engine::Ref<engine::GameObject>> reaches;
    float damping = 12.0f;      ///< per second, on a resting arm's speed relative to the chest
    float punchDamping = 6.0f;  ///< the same on a flying fist's arm (with dampPunch)
    float stiffness = 60.0f;  ///< per second squared, pulling a resting arm to the side
    float punchTime = 0.22f;  ///< seconds a fist flies free before it is pulled back
    float maxChange = 1.5f;   ///< m/s a part's speed may change by in one step
    /// Walking, the resting arms swing against the legs: this far forward and back (metres, at
    /// the forearm; the upper arm half of it), once per stride.
    float swing = 0.2f;
    float stridePeriod = tuning::kStridePeriod;
    /// Whether the flying fist is damped too (a jab that stops short) or flies at full reach.
    bool dampPunch = true;

    void start() override;
    void fixedUpdate() override;

private:
    // Looked up once: this runs every physics step for every standing body.
    engine::Ref<fighter::PlayerFixCoords> pin;
    engine::Ref<engine::Rigidbody> chestBody;
    std::array<engine::Ref<engine::Rigidbody>, 4> bodies;
    std::array<engine::Ref<engine::BoxCollider>, 2> fistBoxes;
    std::array<engine::Ref<engine::ConstantForce>, 2> lifts;  // on the forearms (the fighter's grab)
    engine::Ref<engine::Animator> walk;
    std::array<engine::Vec3, 4> rest{};  // each part's place in the chest's frame, standing
    std::array<float, 2> punching{};     // seconds each fist's volume has been on
    float stridePhase = 0;               // 0..1 through a stride while walking
};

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

/// On the hips: a body whose guide is gone (it dropped out of the arena) leaves the physics a
/// few seconds later, far below: it costs nothing, logs nothing and never nears the speed cap.
class FallOutRest : public engine::Component {
public:
    static constexpr std::string_view typeName = "FallOutRest";
    static void reflect(engine::TypeBuilder<FallOutRest>& t);

    std::vector<engine::Ref<engine::GameObject>> parts;
    float after = 4.0f;  ///< seconds of falling before it rests
    float fallen = 0;
    void update() override;
};

}  // namespace scenes
