// A level scene: its file read, its world built, its UI and controller wired to the world.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace scenes {

struct LevelData;

/// With the level's world built: each enemy whose spawn is off the navigation mesh (it would
/// never find the fighter), as "FILE:LINE:COLUMN: enemies[N]: spawn (x, y, z) is not on the
/// navigation mesh", at the spawn as the file writes it.
std::vector<std::string> offMeshEnemies(engine::Engine& e, const LevelData& level, const std::string& fileName);

/// Builds the level of `file` into the loading scene. A file that is missing or wrong logs
/// one line (file, position, problem), marks the scene refused (engine::SceneInfo::refused)
/// and builds the refused screen instead; so does an enemy placed off the navigation mesh,
/// once the world stands.
bool buildLevel(engine::Engine& e, const std::filesystem::path& file);

/// The screen of a level that cannot be played: its title, the reader's line and a button
/// back to the title (back does the same).
void buildRefusedLevel(engine::Engine& e, const std::string& error);

}  // namespace scenes
