// Names of the objects the glass and its pieces look up: spawned copies are named after their
// template with "(Clone)". The fighter's body volume is in bodies/tags.h.
#pragma once

namespace breakables::names {

inline constexpr const char* kGlassHolder = "FixSize(Clone)";
inline constexpr const char* kCrashedGlass = "crashed glass(Clone)";

}  // namespace breakables::names
