// Every value the fight's bodies and volumes are tuned with, in one place. Units: metres,
// kilograms, seconds; Y up; a body faces +Z and its left is +X.
//
// The game's impulses are fixed (a knock-back of 50 on the hips, a throw of 80 forward and 50
// up, leg kicks of 8, enemy jabs of 20: below). The masses are chosen so that those read as a
// punch, a throw that carries an enemy several metres, a stride and a jab: a body of about 19 kg.
#pragma once
#include <array>
#include <cstdint>

#include "engine/core/math.h"
#include "engine/physics/ragdoll.h"

namespace bodies::tuning {

// ---- the body: one ragdoll for the fighter and every enemy ----

using engine::RagdollShape;

enum PartIndex { kHips, kChest, kHead, kUpperArmL, kForearmL, kUpperArmR, kForearmR, kThighL, kShinL, kThighR, kShinR, kPartCount };

/// The body the game ships: the engine's tests and benchmarks build this one too.
inline constexpr std::array<engine::RagdollPart, kPartCount> kBody{{
    {"Hips", RagdollShape::Box, {0.15f, 0.09f, 0.11f}, {0, 0.96f, 0}, 6.0f, -1, {}, {}},
    {"Chest", RagdollShape::Box, {0.17f, 0.21f, 0.11f}, {0, 1.28f, 0}, 3.0f, kHips, {0, 1.06f, 0}, {25, 25, 20}},
    {"Head", RagdollShape::Sphere, {0.11f, 0, 0}, {0, 1.63f, 0}, 1.0f, kChest, {0, 1.63f, 0}, {40, 40, 45}},
    {"UpperArmL", RagdollShape::Capsule, {0.05f, 0.11f, 0}, {0.23f, 1.30f, 0}, 0.8f, kChest, {0.23f, 1.46f, 0}, {80, 80, 45}},
    {"ForearmL", RagdollShape::Capsule, {0.045f, 0.11f, 0}, {0.23f, 0.97f, 0}, 1.2f, kUpperArmL, {0.23f, 1.13f, 0}, {10, 70, 10}},
    {"UpperArmR", RagdollShape::Capsule, {0.05f, 0.11f, 0}, {-0.23f, 1.30f, 0}, 0.8f, kChest, {-0.23f, 1.46f, 0}, {80, 80, 45}},
    {"ForearmR", RagdollShape::Capsule, {0.045f, 0.11f, 0}, {-0.23f, 0.97f, 0}, 1.2f, kUpperArmR, {-0.23f, 1.13f, 0}, {10, 70, 10}},
    {"ThighL", RagdollShape::Capsule, {0.075f, 0.14f, 0}, {0.10f, 0.64f, 0}, 2.2f, kHips, {0.10f, 0.88f, 0}, {30, 60, 20}},
    {"ShinL", RagdollShape::Capsule, {0.06f, 0.14f, 0}, {0.10f, 0.21f, 0}, 1.0f, kThighL, {0.10f, 0.41f, 0}, {10, 70, 10}},
    {"ThighR", RagdollShape::Capsule, {0.075f, 0.14f, 0}, {-0.10f, 0.64f, 0}, 2.2f, kHips, {-0.10f, 0.88f, 0}, {30, 60, 20}},
    {"ShinR", RagdollShape::Capsule, {0.06f, 0.14f, 0}, {-0.10f, 0.21f, 0}, 1.0f, kThighR, {-0.10f, 0.41f, 0}, {10, 70, 10}},
}};

inline constexpr float kDrag = 0.05f;
inline constexpr float kAngularDrag = 0.05f;
/// How far above its guide's origin a standing body's hips are pinned.
inline constexpr float kHipsAboveGuide = 0.447f;
/// Height of the guide's origin above the feet: the hips hang kHipsAboveGuide above it at 0.96.
inline constexpr float kGuideHeight = 0.96f - kHipsAboveGuide;
/// Upward pull on the head while standing: a little more than the weight of head, chest and arms.
inline constexpr float kHeadLift = 110.0f;

// ---- the walk cycle, the fighter's and every enemy's ----

/// "Forward" above this is walking: the legs stride.
inline constexpr float kWalking = 0.1f;
inline constexpr float kStridePeriod = 0.6f;  ///< a stride starts at most this often
inline constexpr float kLegSwingDelay = 0.3f; ///< between one leg swing and the next
inline constexpr float kLegKick = 8.0f;       ///< impulse of each swing, along the body's facing

// ---- knock-downs, throws and rising ----

inline constexpr float kKnockBack = 50.0f;     ///< on the hips of a body hit down, along the hitter's facing
inline constexpr float kKnockUp = 50.0f;       ///< and straight up
inline constexpr float kThrowForward = 80.0f;  ///< on a thrown enemy's hips, along the fighter's facing
inline constexpr float kThrowUp = 50.0f;
inline constexpr float kEnemyRiseDelay = 3.0f; ///< an enemy with hit points left stands up after this
inline constexpr float kFighterRiseDelay = 2.0f;   ///< the fighter stands up after this,
inline constexpr float kFighterRePin = 0.2f;       ///< its hips pinned again this much later,
inline constexpr float kFighterReAnimate = 0.5f;   ///< and its guide animated this long after rising
/// A hit effect appears this far above the body volume that was hit, and lasts kHitEffectLife.
inline constexpr float kHitEffectHeight = 1.4f;
inline constexpr float kHitEffectLife = 2.0f;

// ---- the fighter ----

inline constexpr float kForcePower = 12.0f;   ///< punch and grab impulse on a hand (1.2 kg)
inline constexpr float kFistLive = 0.5f;      ///< a fist's volume hurts this long after a punch
inline constexpr float kGrabLive = 0.7f;      ///< grab and throw volumes stay out this long
inline constexpr float kHandLift = 100.0f;    ///< the upward force that holds both arms up while holding
/// The jump: (0, kJumpImpulse, 0) × kJumpScale on the guide, 6.3 N·s straight up.
inline constexpr float kJumpImpulse = 90.0f;
inline constexpr float kJumpScale = 0.07f;
inline constexpr float kPropThrow = 15.0f;    ///< a released prop's impulse, along the fighter's facing
inline constexpr float kPropHurts = 4.0f;     ///< a thrown prop counts as a fist this long
inline constexpr float kWalkSpeed = 3.0f;     ///< the guide's full speed
inline constexpr float kWalkAcceleration = 12.0f;  ///< full speed in a quarter second: the body sways into a start
inline constexpr float kTurnSpeed = 540.0f;
inline constexpr float kMoverRadius = 0.25f;
inline constexpr float kMoverHeight = 1.0f;
/// Punch aim: the direction objects look this far up (degrees), so fists rise to chest height.
inline constexpr float kPunchPitch = -12.0f;
inline constexpr engine::Vec3 kFistBox{0.2f, 0.34f, 0.2f};   ///< fist volume on the forearm
inline constexpr engine::Vec3 kFistOffset{0, -0.06f, 0};     ///< its centre on the forearm
inline constexpr engine::Vec3 kGrabBox{0.34f, 0.44f, 0.34f}; ///< grab and throw volumes
inline constexpr float kBodyVolumeRadius = 0.3f;             ///< "ColPlayer" and the fighter's hit capsule
inline constexpr float kBodyVolumeHeight = 1.6f;
inline constexpr engine::Vec3 kJumpSensor{0.36f, 0.12f, 0.36f};
/// The body the jump's 6.3 N·s lands on: 3.5 m/s up, about 0.6 m of lift.
inline constexpr float kJumpMass = 1.8f;
/// Launch point of a thrown enemy, from the fighter's guide: above and in front of the chest.
inline constexpr engine::Vec3 kThrower{0, 1.0f, 0.75f};
/// The held model of an enemy, from the fighter's guide.
inline constexpr engine::Vec3 kHeldOffset{0, 0.35f, 0.6f};

// ---- enemies ----

inline constexpr float kEnemySpeed = 1.6f;
inline constexpr float kEnemyStop = 0.75f;        ///< stopping distance from the fighter
inline constexpr float kAttackRange = 1.0f;       ///< radius of the attack-range sphere
inline constexpr float kHitVolumeRadius = 0.32f;  ///< the enemy's hit capsule
inline constexpr float kHitVolumeHeight = 1.7f;
inline constexpr engine::Vec3 kEnemyFistBox{0.16f, 0.3f, 0.16f};
inline constexpr float kJab = 20.0f;              ///< a jab's impulse on an enemy's hand
inline constexpr float kJabLive = 0.25f;          ///< its fist volume hurts this long; the left jab follows the right after it

// ---- glass, props, debris ----

inline constexpr engine::Vec3 kPaneScale{1.6f, 2.0f, 0.08f};  ///< the pane's local scale: width, height, thickness
inline constexpr float kPaneTrigger = 3.0f;      ///< the detecting box is this much thicker than the glass
inline constexpr int kShardColumns = 4, kShardRows = 4;  ///< 16 pieces
inline constexpr float kShardMass = 2.0f;        ///< kDebrisPush reads as 5 m/s
inline constexpr float kDebrisPush = 10.0f;      ///< a piece's impulse along the fighter's facing
inline constexpr float kShatterScale = 0.09f;    ///< the shattered model is modelled at 1 / 0.09
inline constexpr float kPropDebrisMass = 2.0f;
inline constexpr int kPropDebrisPieces = 6;

// ---- layers ----

/// The objects' layers; which of them collide is set once a scene (scenes/templates/body.cpp).
enum Layer : int {
    kArenaLayer = 0,
    kUiLayer = 5,          ///< the screens' objects: no collider is on it
    kFighterBody = 9,      ///< the fighter's eleven parts
    kFighterVolumes = 10,  ///< its fists, grab and throw volumes, "ColPlayer", hit capsule, jump sensor
    kEnemyBody = 11,       ///< a standing or fallen enemy's parts: they hurt no one
    kEnemyCol = 12,        ///< the enemy's "Col" volumes: switched with its posture, touch nothing
    kEnemyHit = 13,        ///< the enemy's hit volume
    kEnemySeek = 14,       ///< attack range and enemy fists: look only for the fighter's volumes
    kProps = 15,
    kDebris = 16,
    kZones = 17,
    kPanes = 18,
    kThrownBody = 19,      ///< a thrown enemy's parts, tagged "PlayerFists" until it rises
};

}  // namespace bodies::tuning
