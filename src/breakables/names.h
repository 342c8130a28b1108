// Names of the objects the glass and its pieces look up: spawned copies are named after their
// template with "(Clone)", and the fighter's body collider is "ColPlayer".
#pragma once

namespace breakables::names {

inline constexpr const char* kGlassHolder = "FixSize(Clone)";
inline constexpr const char* kCrashedGlass = "crashed glass(Clone)";
inline constexpr const char* kPlayerCollider = "ColPlayer";

}  // namespace breakables::names
