// The fighter: a ragdoll whose hips hang from a guide that the steering walks, fists, grab
// and throw volumes on the hands, its body volume "ColPlayer", its hit capsule with
// PlayerFall, a jump sensor under the feet and the PlayerController that drives it all.
#pragma once
#include "feedback/ground_marker.h"
#include "engine/core/engine.h"
#include "fighter/fighter.h"
#include "scenes/templates/body.h"

namespace scenes {

/// What buildFighter made.
struct Fighter {
    engine::GameObject* root = nullptr;   ///< "Fighter": carries the PlayerController
    engine::GameObject* guide = nullptr;  ///< "FixCoords": the mover and the "Forward" animator
    engine::GameObject* player = nullptr; ///< "Player": rides on the guide, faces its way
    engine::GameObject* thrower = nullptr;
    engine::GameObject* colPlayer = nullptr;
    engine::GameObject* hitObject = nullptr;  ///< carries PlayerFall and its capsule
    engine::GameObject *rightFist = nullptr, *leftFist = nullptr;
    engine::GameObject *rightGrab = nullptr, *leftGrab = nullptr, *rightThrow = nullptr, *leftThrow = nullptr;
    Body body;
    fighter::PlayerController* controller = nullptr;
    fighter::PlayerFall* fall = nullptr;
    bodies::PlayerFixCoords* pin = nullptr;
    fighter::Jump* jump = nullptr;
    feedback::GroundMarker* marker = nullptr;  ///< its ring on the floor
    engine::GameObject& hips() const { return body.part(bodies::tuning::kHips); }
    engine::GameObject& head() const { return body.part(bodies::tuning::kHead); }
};

/// Builds the fighter standing with its feet at `feet`, facing `yaw` degrees. Its PlayerFall
/// and enemy slots are left for the level to wire (panels, enemies).
Fighter buildFighter(engine::Engine& e, engine::Vec3 feet, float yaw, engine::TemplatePtr hitEffect);

}  // namespace scenes
