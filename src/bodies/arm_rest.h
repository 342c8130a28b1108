// ArmRest: a standing body's arms are muscled, not hanging free.
#pragma once
#include <array>
#include <vector>

#include "bodies/tuning.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace bodies {

class PlayerFixCoords;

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
    float stridePeriod = bodies::tuning::kStridePeriod;
    /// Whether the flying fist is damped too (a jab that stops short) or flies at full reach.
    bool dampPunch = true;

    void start() override;
    void fixedUpdate() override;

private:
    // Looked up once: this runs every physics step for every standing body.
    engine::Ref<PlayerFixCoords> pin;
    engine::Ref<engine::Rigidbody> chestBody;
    std::array<engine::Ref<engine::Rigidbody>, 4> bodies;
    std::array<engine::Ref<engine::BoxCollider>, 2> fistBoxes;
    std::array<engine::Ref<engine::ConstantForce>, 2> lifts;  // on the forearms (the fighter's grab)
    engine::Ref<engine::Animator> walk;
    std::array<engine::Vec3, 4> rest{};  // each part's place in the chest's frame, standing
    std::array<float, 2> punching{};     // seconds each fist's volume has been on
    float stridePhase = 0;               // 0..1 through a stride while walking
};

}  // namespace bodies
