// What varies from level to level, read from data/levels/levelN.json.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace scenes {

/// A static piece of the arena: "floor", "wall", "ledge" or "block".
struct ArenaPiece {
    std::string kind;
    engine::Vec3 center;
    engine::Vec3 size{1, 1, 1};
    float yaw = 0;  ///< degrees about the vertical axis
    engine::Color color{0.55f, 0.57f, 0.6f, 1};
};

/// One enemy slot (at most six, the fighter's enemy rows).
struct EnemySpec {
    /// "standard"; "heavy": bigger, slower, longer reach; "jabber": small and quick.
    std::string kind = "standard";
    engine::Vec3 spawn;
    float yaw = 180;
    int hp = 3;
    float hitIndex = 1.5f;    ///< seconds between punches while the fighter is in range
    float hitCounter = 0.5f;  ///< seconds before the first punch
};

/// A loose or breakable prop: "crate" and "barrel" can be picked up, "breakable" shatters.
struct PropSpec {
    std::string kind;
    engine::Vec3 position;
    engine::Vec3 size{0.5f, 0.5f, 0.5f};
    float yaw = 0;
    float mass = 4;
};

/// A glass pane: "glass" (along X) or "glass90" (turned a quarter).
struct PaneSpec {
    std::string kind;
    engine::Vec3 position;
};

/// A trigger zone: "fall" (FallTrigger), "finish" (WinTrigger) or "tutorial" (TutorTrigger).
struct ZoneSpec {
    std::string kind;
    engine::Vec3 center;
    engine::Vec3 size{1, 1, 1};
};

struct LevelData {
    std::string name;
    int targetScore = 1;
    int fighterHp = 10;
    engine::Vec3 fighterSpawn;
    float fighterYaw = 0;
    std::string tip;  ///< shown on the tutorial panel
    std::vector<ArenaPiece> arena;
    std::vector<EnemySpec> enemies;
    std::vector<PropSpec> props;
    std::vector<PaneSpec> panes;
    std::vector<ZoneSpec> zones;
};

/// A level, or one line naming the file, the position and the problem.
struct LevelLoad {
    std::optional<LevelData> level;
    std::string error;
};

LevelLoad parseLevel(std::string_view text, const std::string& fileName);
LevelLoad loadLevel(const std::filesystem::path& file);

}  // namespace scenes
