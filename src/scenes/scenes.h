// The game's scenes by build index and the templates they spawn.
#pragma once
#include <filesystem>

namespace engine {
class Engine;
}

namespace scenes {

/// Build index of the start-up scene, the title scene "Menu" and the first level.
inline constexpr int kStartup = 0;
inline constexpr int kMenu = 1;
inline constexpr int kFirstLevel = 2;
inline constexpr int kLevelCount = 6;

/// Registers every component type of the engine, the game's folders and the scenes by name,
/// and the game's sounds.
/// Called once at start-up, before the first scene builds; calling it again changes nothing.
void registerTypes();
/// The start-up scene's own types (part of registerTypes).
void registerStartupTypes();

/// Registers every scene of the build (0 start-up, 1 "Menu", 2–7 levels 1–6) with the engine.
/// Levels are read from `levelsDir`/levelN.json (default: "levels" beside the resources).
void registerAll(engine::Engine& e, std::filesystem::path levelsDir = {});

/// The framework's managers every scene carries; copies that arrive later remove themselves.
void addPersistentManagers(engine::Engine& e);

}  // namespace scenes
