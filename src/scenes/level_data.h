// What varies from level to level, read from data/levels/levelN.json.
#pragma once
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bodies/tags.h"
#include "engine/core/math.h"
#include "fighter/player_controller.h"

namespace scenes {

// The kinds a level file names. The reader turns each name into its kind once, through the
// tables below; the builders switch on the kind and never see a name again.
enum class PieceKind { Floor, Wall, Ledge, Block };
/// Standard; heavy: bigger, slower, longer reach; jabber: small and quick.
enum class EnemyKind { Standard, Heavy, Jabber };
/// Crates and barrels can be picked up; a breakable shatters.
enum class PropKind { Crate, Barrel, Breakable };
/// A pane along X, or turned a quarter.
enum class PaneKind { Glass, Glass90 };
/// Fall-out (FallTrigger), the finish (WinTrigger) and the tutorial panel's trigger (TutorTrigger).
enum class ZoneKind { Fall, Finish, Tutorial };

/// One kind: its name in level files and the name of the object built for it.
template <class K>
struct KindName {
    K kind;
    std::string_view name;
    std::string_view object = {};
};

template <class K>
struct Kinds;
template <>
struct Kinds<PieceKind> {
    static constexpr KindName<PieceKind> table[] = {
        {PieceKind::Floor, "floor", "Floor"}, {PieceKind::Wall, "wall", "Wall"},
        {PieceKind::Ledge, "ledge", "Ledge"}, {PieceKind::Block, "block", "Block"}};
};
template <>
struct Kinds<EnemyKind> {
    static constexpr KindName<EnemyKind> table[] = {
        {EnemyKind::Standard, "standard"}, {EnemyKind::Heavy, "heavy"}, {EnemyKind::Jabber, "jabber"}};
};
template <>
struct Kinds<PropKind> {
    static constexpr KindName<PropKind> table[] = {
        {PropKind::Crate, "crate", "Crate"}, {PropKind::Barrel, "barrel", "Barrel"}, {PropKind::Breakable, "breakable", "Vase"}};
};
template <>
struct Kinds<PaneKind> {
    static constexpr KindName<PaneKind> table[] = {{PaneKind::Glass, "glass", "Glass"}, {PaneKind::Glass90, "glass90", "Glass90"}};
};
template <>
struct Kinds<ZoneKind> {
    static constexpr KindName<ZoneKind> table[] = {
        {ZoneKind::Fall, "fall", bodies::tags::kFallTrigger}, {ZoneKind::Finish, "finish", bodies::tags::kWinTrigger}, {ZoneKind::Tutorial, "tutorial", bodies::tags::kTutorTrigger}};
};

/// A kind's row of its table.
template <class K>
constexpr const KindName<K>& kindRow(K k) {
    for (const auto& row : Kinds<K>::table)
        if (row.kind == k) return row;
    return Kinds<K>::table[0];  // not reached: each table lists every kind
}

/// A static piece of the arena.
struct ArenaPiece {
    PieceKind kind = PieceKind::Floor;
    engine::Vec3 center;
    engine::Vec3 size{1, 1, 1};
    float yaw = 0;  ///< degrees about the vertical axis
    engine::Color color{0.55f, 0.57f, 0.6f, 1};
};

/// One enemy slot (at most six, the fighter's enemy rows).
struct EnemySpec {
    EnemyKind kind = EnemyKind::Standard;
    engine::Vec3 spawn;
    float yaw = 180;
    int hp = 3;
    float hitIndex = 1.5f;    ///< seconds between punches while the fighter is in range
    float hitCounter = 0.5f;  ///< seconds before the first punch
    int line = 0, column = 0;  ///< where its spawn is written, for the errors about it
};

/// A loose or breakable prop.
struct PropSpec {
    PropKind kind = PropKind::Crate;
    engine::Vec3 position;
    engine::Vec3 size{0.5f, 0.5f, 0.5f};
    float yaw = 0;
    float mass = 4;
};

struct PaneSpec {
    PaneKind kind = PaneKind::Glass;
    engine::Vec3 position;
};

struct ZoneSpec {
    ZoneKind kind = ZoneKind::Fall;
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
    /// The crowd's turns, for a level whose file asks for them (its `crowd` block): how many
    /// enemies may swing at once, and the fighter's moment after it stands up. Without the
    /// block each enemy punches on its own counter.
    struct Crowd {
        int swingersAtOnce = 1;
        float riseGrace = 1.2f;
    };
    std::optional<Crowd> crowd;

    /// Whether the level has a zone of this kind: with a finish it is won there, with a
    /// tutorial trigger its tip goes on the tutorial panel.
    bool has(ZoneKind k) const {
        return std::any_of(zones.begin(), zones.end(), [k](const ZoneSpec& z) { return z.kind == k; });
    }
};

/// A level, or one line naming the file, the position and the problem.
struct LevelLoad {
    std::optional<LevelData> level;
    std::string error;                ///< the first problem
    std::vector<std::string> errors;  ///< every problem, in the file's order
};

/// What a level file's field holds (docs/levels.md says each in words).
enum class FieldType { Integer, Number, Text, Vec3, Size3, Color, Kind, Object, List };
/// One field the reader takes: its block ("" at the top, "fighter", "crowd", or a list's name
/// for each of its entries), its name, type, range (bytes for a text, entries for a list),
/// default, unit and what it does.
struct LevelField {
    std::string_view block, name;
    FieldType type;
    double lo, hi;
    double def[4];
    std::string_view unit, what;
};
/// The reader's own table of fields, in the order the reference lists them.
std::span<const LevelField> levelFields();
/// The table as the Markdown tables of docs/levels.md.
std::string levelFieldsMarkdown();

LevelLoad parseLevel(std::string_view text, const std::string& fileName);
/// Largest level file read (the shipped ones are a few kilobytes).
inline constexpr std::size_t kMaxLevelBytes = 1u << 20;
/// What a level may hold, so that any level the reader takes loads in a fraction of a second:
/// the navigation mesh's cost grows with the floor area and with how many pieces lie over one
/// another. The shipped levels have at most 8 pieces covering about 330 m².
inline constexpr std::size_t kMaxArenaPieces = 64;
inline constexpr double kMaxArenaArea = 2000;  ///< m², the pieces' footprints added up
/// At most as many enemies as the fighter has slots: only an enemy in a slot can be thrown.
inline constexpr std::size_t kMaxEnemies = fighter::PlayerController::kSlots;
/// Longest tip (it goes on a label) and name, in bytes.
inline constexpr std::size_t kMaxTipBytes = 300, kMaxNameBytes = 100;
LevelLoad loadLevel(const std::filesystem::path& file);

/// Where a level's tip is shown, wrapped: the tutorial card in a level with a tutorial zone,
/// else the tip bar. Sizes in units of the 1280×720 frame.
struct TipBar {
    float width;   ///< of the text's box
    int fontSize;
    int lines;     ///< it shows
};
inline constexpr TipBar kTipBar{476, 24, 2}, kTutorialTip{340, 22, 2};
/// How a tip fits its bar, counted without the font: a wide character (Chinese, full-width
/// punctuation, anything past ASCII) is one em, an ASCII one 0.6 em, and each line keeps an em
/// spare for where it breaks. The level reader refuses a tip that does not fit.
struct TipFit {
    float width = 0;  ///< the tip on one line, units (each of its own lines added up)
    int lines = 0;    ///< lines it wraps to in the bar
    int room = 0;     ///< lines the bar shows
    bool fits() const { return lines <= room; }
};
TipFit tipFit(std::string_view tip, const TipBar& bar);
/// The bar the level shows its tip in.
inline const TipBar& tipBarOf(const LevelData& level) { return level.has(ZoneKind::Tutorial) ? kTutorialTip : kTipBar; }

}  // namespace scenes
