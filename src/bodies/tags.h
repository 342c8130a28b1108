// The tags and object names the fight's volumes are told apart by: what the templates give an
// object and what a trigger compares, spelled once. The scenes' panels and buttons are in
// scenes/paths.h.
#pragma once

namespace bodies::tags {

// ---- tags ----

/// The fighter's fists, a thrown enemy's parts until it rises, a thrown prop for 4 s: they
/// hurt enemies and break glass.
inline constexpr const char* kPlayerFists = "PlayerFists";
/// An enemy's fists: they hurt the fighter.
inline constexpr const char* kEnemyFists = "EnemyFists";
/// The fighter's grab volumes: an enemy they touch is held.
inline constexpr const char* kGrabs = "Grabs";
/// Surfaces that break a breakable prop.
inline constexpr const char* kForCrashes = "forCrashes";
/// The neutral tag, given back when a thrown thing lands.
inline constexpr const char* kUntagged = "Untagged";

// ---- object names a trigger looks for ----

/// The fighter's body volume: what enemies stop and jab at.
inline constexpr const char* kColPlayer = "ColPlayer";
/// The zones a level file places.
inline constexpr const char* kFallTrigger = "FallTrigger";
inline constexpr const char* kWinTrigger = "WinTrigger";
inline constexpr const char* kTutorTrigger = "TutorTrigger";
/// The fighter's hand volumes: grab and throw, each side.
inline constexpr const char* kRightGrab = "RightGrab";
inline constexpr const char* kLeftGrab = "LeftGrab";
inline constexpr const char* kRightThrow = "RightThrow";
inline constexpr const char* kLeftThrow = "LeftThrow";

}  // namespace bodies::tags
