// The engine tests' own ragdoll: seven parts, standing 1.6 m, built from a table as a game
// builds its own. What holds for it is what the engine promises any table.
#pragma once
#include <array>

#include "engine/physics/ragdoll.h"

namespace physics_test::doll {

using engine::RagdollShape;

enum Part { kHips, kChest, kHead, kUpperArmL, kForearmL, kThighR, kShinR, kPartCount };

inline constexpr std::array<engine::RagdollPart, kPartCount> kBody{{
    {"Pelvis", RagdollShape::Box, {0.14f, 0.08f, 0.10f}, {0, 0.92f, 0}, 5.5f, -1, {}, {}},
    {"Torso", RagdollShape::Box, {0.16f, 0.20f, 0.10f}, {0, 1.22f, 0}, 3.2f, kHips, {0, 1.01f, 0}, {25, 25, 20}},
    {"Skull", RagdollShape::Sphere, {0.10f, 0, 0}, {0, 1.54f, 0}, 1.1f, kChest, {0, 1.54f, 0}, {40, 40, 45}},
    {"ArmL", RagdollShape::Capsule, {0.05f, 0.10f, 0}, {0.22f, 1.24f, 0}, 0.9f, kChest, {0.22f, 1.39f, 0}, {80, 80, 45}},
    {"LowerArmL", RagdollShape::Capsule, {0.045f, 0.10f, 0}, {0.22f, 0.93f, 0}, 1.1f, kUpperArmL, {0.22f, 1.08f, 0}, {10, 70, 10}},
    {"LegR", RagdollShape::Capsule, {0.07f, 0.13f, 0}, {-0.09f, 0.62f, 0}, 2.4f, kHips, {-0.09f, 0.84f, 0}, {30, 60, 20}},
    {"LowerLegR", RagdollShape::Capsule, {0.06f, 0.13f, 0}, {-0.09f, 0.21f, 0}, 1.1f, kThighR, {-0.09f, 0.40f, 0}, {10, 70, 10}},
}};

/// Height of a guide's origin above the feet, the hips hung 0.45 above it.
inline constexpr float kGuideHeight = 0.92f - 0.45f;
/// Upward pull on the head that keeps the doll upright with its hips held: a little more than
/// the weight of what stands above the hips (6.3 kg).
inline constexpr float kHeadLift = 85.0f;

}  // namespace physics_test::doll
