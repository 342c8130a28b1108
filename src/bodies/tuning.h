// Every value the fight's bodies and volumes are tuned with, in one place. Units: metres,
// kilograms, seconds; Y up; a body faces +Z and its left is +X.
//
// The game's impulses are fixed (a knock-back of 50 on the hips, a throw of 80 forward and 50
// up, leg kicks of 8, enemy jabs of 20). The masses are chosen so that those read as a punch, a
// throw that carries an enemy several metres, a stride and a jab: a body of about 19 kg.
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
/// Height of the guide's origin above the feet: the hips hang 0.447 above it at 0.96.
inline constexpr float kGuideHeight = 0.96f - 0.447f;
/// Upward pull on the head while standing: a little more than the weight of head, chest and arms.
inline constexpr float kHeadLift = 110.0f;

// ---- the fighter ----

inline constexpr float kForcePower = 12.0f;   ///< punch and grab impulse on a hand (1.2 kg)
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
inline constexpr float kStridePeriod = 0.6f;      ///< the enemy's walk cycle, as the fighter's

// ---- glass, props, debris ----

inline constexpr engine::Vec3 kPaneScale{1.6f, 2.0f, 0.08f};  ///< the pane's local scale: width, height, thickness
inline constexpr float kPaneTrigger = 3.0f;      ///< the detecting box is this much thicker than the glass
inline constexpr int kShardColumns = 4, kShardRows = 4;  ///< 16 pieces
inline constexpr float kShardMass = 2.0f;        ///< 10 N·s of Debris push reads as 5 m/s
inline constexpr float kShatterScale = 0.09f;    ///< the shattered model is modelled at 1 / 0.09
inline constexpr float kPropDebrisMass = 2.0f;
inline constexpr int kPropDebrisPieces = 6;

// ---- collision layers ----

inline constexpr int kArenaLayer = 0;
inline constexpr int kFighterBody = 9;     ///< the fighter's eleven parts
inline constexpr int kFighterVolumes = 10; ///< its fists, grab and throw volumes, "ColPlayer", hit capsule, jump sensor
inline constexpr int kEnemyBody = 11;   ///< a standing or fallen enemy's parts: they hurt no one
inline constexpr int kThrownBody = 19;  ///< a thrown enemy's parts, tagged "PlayerFists" until it rises
inline constexpr int kEnemyCol = 12;       ///< the enemy's "Col" volumes: switched with its posture, touch nothing
inline constexpr int kEnemyHit = 13;       ///< the enemy's hit volume
inline constexpr int kEnemySeek = 14;      ///< attack range and enemy fists: look only for the fighter's volumes
inline constexpr int kProps = 15;
inline constexpr int kDebris = 16;
inline constexpr int kZones = 17;
inline constexpr int kPanes = 18;

}  // namespace bodies::tuning
