// The build's scenes by index: 0 start-up, 1 the title, then one scene per level in order.
// How many levels there are is known from the level files found at start-up, which register
// one scene each; everything else asks the scene list.
#pragma once

namespace engine {
class Scenes;
}

namespace match {

inline constexpr int kStartupScene = 0;
inline constexpr int kTitleScene = 1;
inline constexpr int kFirstLevelScene = 2;

/// The levels of the build: scenes from the first level's index up to the first index with none.
int levelCount(const engine::Scenes& scenes);
/// The level (1…) a build index holds, or 0 when it is no level.
int levelAt(const engine::Scenes& scenes, int buildIndex);

}  // namespace match
