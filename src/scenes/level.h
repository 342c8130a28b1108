// A level scene: its file read, its world built, its UI and controller wired to the world.
#pragma once
#include <filesystem>

namespace engine {
class Engine;
}

namespace scenes {

/// Builds the level of `file` into the loading scene. A file that is missing or wrong logs
/// one line (file, position, problem) and leaves the scene empty.
bool buildLevel(engine::Engine& e, const std::filesystem::path& file);

}  // namespace scenes
