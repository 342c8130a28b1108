// The game's scenes by build index and the templates they spawn.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/target.h"
#include "match/levels.h"

namespace engine {
class Engine;
}

namespace scenes {

/// Build index of the start-up scene, the title scene "Menu" and the first level; the level
/// count is match::levelCount of the engine's scenes.
inline constexpr int kStartup = match::kStartupScene;
inline constexpr int kMenu = match::kTitleScene;
inline constexpr int kFirstLevel = match::kFirstLevelScene;
/// Most level files a data dir is read for (level1.json … level99.json).
inline constexpr int kMaxLevels = 99;

/// The levels of a data dir: level1.json, level2.json, … up to the first one missing.
struct LevelFiles {
    std::vector<std::filesystem::path> files;
    std::string warning;  ///< one line when some levelN.json is left out (after a gap, or past the cap)
};
/// By listing the folder on the desktop; through the asset reader on a phone, whose packaged
/// assets cannot be listed: level1.json, level2.json, ... asked in turn until one is not there
/// (no gap is seen, so no warning).
LevelFiles findLevelFiles(const std::filesystem::path& levelsDir, engine::LevelLookup lookup = engine::levelLookup(engine::kThisTarget));
/// Where the levels are kept: "levels" beside the resources.
std::filesystem::path levelsDirOf(const std::filesystem::path& resourceDir);

/// Registers every component type of the engine and the game's folders by name, and the
/// game's sounds.
/// Called once at start-up, before the first scene builds; calling it again changes nothing.
void registerTypes();

/// Registers every scene of the build (0 start-up, 1 "Menu", 2… one per level file) with the
/// engine and returns the number of levels. Levels are read from `levelsDir`/levelN.json
/// (default: levelsDirOf the resources); a file left out is a warning line.
int registerAll(engine::Engine& e, std::filesystem::path levelsDir = {});

/// The framework's managers every scene carries; copies that arrive later remove themselves.
/// The run's first call settles a music switch stored by an older build (uikit::settleMusicChoice).
void addPersistentManagers(engine::Engine& e);

}  // namespace scenes
