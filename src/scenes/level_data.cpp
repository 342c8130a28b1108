/*
 * Turns a level file's JSON text into a LevelData or into a list of faults, each with its file,
 * line and column. loadLevel fetches the text and parseLevel parses it; read then walks the tree
 * through Fields and eachItem, which look names, defaults and limits up in kFields. Faults gather
 * in one Problems and reading goes on with a default in the bad value's place, so the level may be
 * used only when that list ends empty. The checks on the level as a whole run last, because they
 * need the filled lists. The markdown reference is written from the same kFields.
 */
#include "scenes/level_data.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/core/read_file.h"
#include "engine/core/utf8.h"
#include "engine/core/value.h"

namespace scenes {

namespace {

using engine::Value;
using T = FieldType;

// Every field the reader takes. The reader finds its names, defaults and ranges here, and
// docs/levels.md is checked against it, so the reference cannot drift from the reader.
constexpr LevelField kFields[] = {
    {"", "name", T::Text, 0, kMaxNameBytes, {}, "bytes", "the level's name, for the designers (the HUD says \"第N关\" by its number)"},
    {"", "targetScore", T::Integer, 1, 1000, {1}, "knock-outs",
     "the knock-outs that win the level: an enemy out of hit points scores once, one that falls out scores once more; a level with a finish zone is also won by reaching it"},
    {"", "tip", T::Text, 0, kMaxTipBytes, {}, "bytes",
     "the level's tip, wrapped in two lines: on the tutorial panel when the level has a tutorial zone, else on a banner over the level's start; one that does not fit them is refused"},
    {"", "fighter", T::Object, 0, 0, {}, "", "the fighter: its hit points and where it starts"},
    {"", "crowd", T::Object, 0, 0, {}, "", "the enemies take turns at the fighter (without it each punches on its own counter)"},
    {"", "arena", T::List, 1, kMaxArenaPieces, {}, "pieces", "the static pieces: floors, walls, ledges, blocks (at most 2000 m² seen from above)"},
    {"", "enemies", T::List, 0, kMaxEnemies, {}, "enemies", "the enemies, each standing on the navigation mesh"},
    {"", "props", T::List, 0, 100, {}, "props", "loose crates and barrels the fighter can pick up, and breakables"},
    {"", "panes", T::List, 0, 50, {}, "panes", "glass panes that shatter when hit or when a body goes through"},
    {"", "zones", T::List, 1, 20, {}, "zones", "trigger boxes: a fall zone (needed), a finish, a tutorial trigger"},
    {"fighter", "hp", T::Integer, 1, 1000, {10}, "hit points", "the fighter's health; each enemy fist that lands takes one"},
    {"fighter", "spawn", T::Vec3, -10000, 10000, {0, 0, 0}, "m", "where the fighter's feet start"},
    {"fighter", "yaw", T::Number, -360, 360, {0}, "degrees", "the way the fighter faces at the start, about the vertical axis (0: along +z)"},
    {"crowd", "swingersAtOnce", T::Integer, 1, kMaxEnemies, {1}, "enemies", "how many enemies may swing at the fighter at once"},
    {"crowd", "riseGrace", T::Number, 0, 10, {1.2}, "s", "no enemy swings for this long after the fighter stands up"},
    {"arena", "kind", T::Kind, 0, 0, {}, "", "what the piece is: a floor, a wall, a ledge (a raised platform) or a block"},
    {"arena", "center", T::Vec3, -10000, 10000, {0, 0, 0}, "m", "the middle of the box"},
    {"arena", "size", T::Size3, 0, 10000, {1, 1, 1}, "m", "the box's full width, height and depth, each above 0"},
    {"arena", "yaw", T::Number, -360, 360, {0}, "degrees", "the box turned about the vertical axis"},
    {"arena", "color", T::Color, 0, 1, {0.55, 0.57, 0.6, 1}, "0 to 1", "[r, g, b] or [r, g, b, a]"},
    {"enemies", "kind", T::Kind, 0, 0, {}, "",
     "standard; heavy: bigger, slower, a longer reach and a blow that knocks the fighter down; jabber: small and quick"},
    {"enemies", "spawn", T::Vec3, -10000, 10000, {0, 0, 0}, "m", "where the enemy's feet start: on the navigation mesh, or the level is refused"},
    {"enemies", "yaw", T::Number, -360, 360, {180}, "degrees", "the way the enemy faces at the start (180: towards -z)"},
    {"enemies", "hp", T::Integer, 1, 1000, {3}, "hit points", "punches it takes to knock the enemy out"},
    {"enemies", "hitIndex", T::Number, 0.1, 60, {1.5}, "s", "time between its punches while the fighter is in reach"},
    {"enemies", "hitCounter", T::Number, 0, 60, {0.5}, "s", "time before its first punch once the fighter is in reach"},
    {"props", "kind", T::Kind, 0, 0, {}, "", "crate and barrel: picked up and thrown; breakable: a vase that shatters"},
    {"props", "position", T::Vec3, -10000, 10000, {0, 0, 0}, "m", "the prop's middle"},
    {"props", "size", T::Size3, 0, 10000, {0.5, 0.5, 0.5}, "m", "the prop's full width, height and depth, each above 0"},
    {"props", "yaw", T::Number, -360, 360, {0}, "degrees", "the prop turned about the vertical axis"},
    {"props", "mass", T::Number, 0.1, 500, {4}, "kg", "how heavy it is to carry and how hard it hits"},
    {"panes", "kind", T::Kind, 0, 0, {}, "", "glass: a pane along x; glass90: turned a quarter, along z"},
    {"panes", "position", T::Vec3, -10000, 10000, {0, 0, 0}, "m", "the pane's middle"},
    {"zones", "kind", T::Kind, 0, 0, {}, "",
     "fall: a body inside is out of the arena (a fighter loses, an enemy scores); finish: the fighter inside wins; tutorial: the fighter inside opens the tutorial panel"},
    {"zones", "center", T::Vec3, -10000, 10000, {0, 0, 0}, "m", "the middle of the box"},
    {"zones", "size", T::Size3, 0, 10000, {1, 1, 1}, "m", "the box's full width, height and depth, each above 0"},
};

// Finds a row by block and name; the top-level fields have the empty block. A miss throws, since
// the names come from this code and not from the level file: a getter asking for a field needs its
// row in kFields first.
const LevelField& field(std::string_view block, std::string_view name) {
    for (const auto& f : kFields)
        if (f.block == block && f.name == name) return f;
    throw std::logic_error("level field " + std::string(block) + "." + std::string(name) + " is not in the table");
}

/// A problem with the level, at a value of the file.
struct Bad {
    // `path` is dotted and indexed, such as "enemies[2].hp", and empty for the root value itself.
    std::string path, what;
    int line, column;
};

/// Every problem of one file, in the order the reader meets them.
struct Problems {
    std::vector<Bad> list;
    // Stays 0 until read has gone through the fields; parseLevel sorts just this first part.
    std::size_t fields = 0;  // the first `fields` are faults of fields, the rest of the level as a whole
    // Copies the position out of the value, so a problem does not depend on the parsed tree
    // staying alive.
    void add(const Value& at, const std::string& path, const std::string& what) { list.push_back({path, what, at.line, at.column}); }
};

/// A name from the file as an error quotes it: on one line, and short.
std::string shown(const std::string& s) { return engine::oneLine(s, 60); }

// The stream's default six significant digits keep limits readable: 10000 prints as "10000", and
// 0.1 narrowed to float still prints as "0.1".
std::string fmt(double d) {
    std::ostringstream s;
    s << d;
    return s.str();
}

/// A kind table's names, sorted, as an error lists them.
template <class K>
std::string kindNames() {
    // The set gives the alphabetical order, so the text does not change when the rows of the table
    // are reordered.
    std::set<std::string_view> names;
    for (const auto& row : Kinds<K>::table) names.insert(row.name);
    std::string list;
    for (auto n : names) list += (list.empty() ? "" : ", ") + std::string(n);
    return list;
}

/// Reads the members of one object, refusing names its block does not know (typos in level
/// files). A wrong value is a problem noted and its default taken, so one read finds them all.
class Fields {
public:
    // A value that is no object is noted once and clears `ok`. From then on get() returns null and
    // the getters hand out defaults without a further problem, so one wrong entry does not bring a
    // line for each of its fields. The parameter `path` has been moved from, hence `this->path`.
    Fields(Problems& p, const Value& v, std::string path, std::string_view block) : p(p), v(v), path(std::move(path)), block(block) {
        if (!v.isObject()) {
            p.add(v, this->path, std::string("expected an object, not ") + v.typeName());
            ok = false;
            return;
        }
        // Names are matched within the block: "mass" is known in a prop but refused in an enemy.
        // The problem is placed at the member's value.
        for (auto& [k, member] : v.asObject()) {
            bool known = false;
            for (const auto& f : kFields) known = known || (f.block == block && f.name == k);
            if (!known) p.add(member, sub(shown(k)), "unknown field '" + shown(k) + "'");
        }
    }
    bool isObject() const { return ok; }
    // "hp" under "enemies[2]" gives "enemies[2].hp"; at the top level, where the path is empty,
    // "tip" stays "tip".
    std::string sub(std::string_view k) const { return path.empty() ? std::string(k) : path + "." + std::string(k); }
    // Null stands both for a member left out and for an object that was no object; the getters
    // treat the two alike.
    const Value* get(std::string_view k) const { return ok ? v.find(std::string(k)) : nullptr; }

    // The pattern of the getters: a missing member takes its default silently, a wrong one is
    // noted and takes the same default, so callers need no check of their own.
    int integer(std::string_view k) const {
        const LevelField& f = field(block, k);
        const Value* x = get(k);
        if (!x) return static_cast<int>(f.def[0]);
        if (!x->isInt()) { bad(*x, k, std::string("expected an integer, not ") + x->typeName()); return static_cast<int>(f.def[0]); }
        // Both ends are allowed, and the test comes before the cast to int, so a huge number is
        // refused rather than cut down. A targetScore of 0 is noted as "must be between 1 and
        // 1000" and read as 1.
        if (x->asInt() < f.lo || x->asInt() > f.hi)
            { bad(*x, k, "must be between " + fmt(f.lo) + " and " + fmt(f.hi)); return static_cast<int>(f.def[0]); }
        return static_cast<int>(x->asInt());
    }
    float number(std::string_view k) const {
        const LevelField& f = field(block, k);
        const auto fallback = static_cast<float>(f.def[0]);
        const Value* x = get(k);
        if (!x) return fallback;
        if (!x->isNumber()) { bad(*x, k, std::string("expected a number, not ") + x->typeName()); return fallback; }
        double d = x->asNumber();
        // Compared as the reader's float, as the ranges were always checked.
        if (d < static_cast<float>(f.lo) || d > static_cast<float>(f.hi))
            { bad(*x, k, "must be between " + fmt(static_cast<float>(f.lo)) + " and " + fmt(static_cast<float>(f.hi))); return fallback; }
        return static_cast<float>(d);
    }
    // Missing, wrong and written empty all come back as an empty string. The limit counts UTF-8
    // bytes, not characters: a common Chinese character takes three.
    std::string text(std::string_view k) const {
        const LevelField& f = field(block, k);
        const Value* x = get(k);
        if (!x) return {};
        if (!x->isString()) { bad(*x, k, std::string("expected a string, not ") + x->typeName()); return std::string(); }
        if (x->asString().size() > f.hi)
            { bad(*x, k, "is " + std::to_string(x->asString().size()) + " bytes, at most " + fmt(f.hi)); return std::string(); }
        return x->asString();
    }
    // Serves both points and sizes. The bound of 10000 is written here and again in rangeText, not
    // taken from the row's `lo` and `hi`, so a change of range has to be made in all these places.
    engine::Vec3 vec(std::string_view k) const {
        const LevelField& f = field(block, k);
        const engine::Vec3 fallback{float(f.def[0]), float(f.def[1]), float(f.def[2])};
        const Value* x = get(k);
        if (!x) return fallback;
        if (!x->isVec3()) { bad(*x, k, "expected [x, y, z]"); return fallback; }
        // Checked as written, before the narrowing to float.
        for (auto& c : x->asArray())
            if (!(std::abs(c.asNumber()) <= 10000)) { bad(*x, k, "is out of the arena's range"); return fallback; }
        engine::Vec3 r = x->asVec3();
        // The row's type tells a size from a point, which may well have zeros and negatives. The
        // test comes after the narrowing, so a side of 1e-60, above 0 as written but 0 as a float,
        // is refused too.
        if (f.type == T::Size3 && (r.x <= 0 || r.y <= 0 || r.z <= 0)) { bad(*x, k, "sizes must be above 0"); return fallback; }
        return r;
    }
    engine::Color color(std::string_view k) const {
        const LevelField& f = field(block, k);
        const engine::Color fallback{float(f.def[0]), float(f.def[1]), float(f.def[2]), float(f.def[3])};
        const Value* x = get(k);
        if (!x) return fallback;
        // This local `ok` judges the colour alone and hides the member of that name. The length is
        // settled first, so an empty array fails before its elements are looked at.
        auto ok = x->isArray() && (x->asArray().size() == 3 || x->asArray().size() == 4);
        if (ok)
            for (auto& c : x->asArray()) ok = ok && c.isNumber() && c.asNumber() >= 0 && c.asNumber() <= 1;
        if (!ok) { bad(*x, k, "expected [r, g, b] with values 0 to 1"); return fallback; }
        auto& a = x->asArray();
        // Three values mean opaque: [0.2, 0.4, 0.6] gets an alpha of 1.
        return {float(a[0].asNumber()), float(a[1].asNumber()), float(a[2].asNumber()), a.size() == 4 ? float(a[3].asNumber()) : 1.0f};
    }
    /// The object's "kind", one of the names of its table; `fallback` when it may be left out.
    template <class K>
    K kind(std::optional<K> fallback = std::nullopt) const {
        const Value* x = get("kind");
        // The table's first row stands in for a kind that is wrong or missing, so the table must
        // not be empty.
        K first = Kinds<K>::table[0].kind;
        // The constructor has already noted this value; going on would add a "missing field
        // 'kind'" for the same mistake.
        if (!ok) return first;
        if (!x) {
            // There is no member to point at, so the problem is placed at the object that lacks
            // it.
            if (!fallback) p.add(v, path, "missing field 'kind'");
            return fallback.value_or(first);
        }
        if (!x->isString()) { bad(*x, "kind", "expected a string"); return first; }
        for (const auto& row : Kinds<K>::table)
            if (row.name == x->asString()) return row.kind;
        bad(*x, "kind", "unknown kind '" + shown(x->asString()) + "' (expected " + kindNames<K>() + ")");
        return first;
    }
    const Value& self() const { return v; }

private:
    // Callable from the const getters because the list is held by reference and belongs to the
    // caller.
    void bad(const Value& at, std::string_view k, const std::string& what) const { p.add(at, sub(k), what); }
    Problems& p;
    // Refers into the parsed tree, which has to outlive this reader; parseLevel keeps it until
    // read returns.
    const Value& v;
    std::string path;
    std::string_view block;
    bool ok = true;
};

// Runs `f` on the entries of a top-level list with their paths, such as "arena[0]". A missing list
// is no problem here: the lists a level needs are checked at the end of read.
template <class F>
void eachItem(Problems& p, const Fields& parent, std::string_view key, F&& f) {
    const Value* list = parent.get(key);
    if (!list) return;
    if (!list->isArray()) return p.add(*list, parent.sub(key), "expected an array");
    // The list's name is looked up as a top-level field, so its `hi` is the largest number of
    // entries.
    const auto max = static_cast<std::size_t>(field("", key).hi);
    // Too long a list is noted but still read, so the faults inside its entries are reported in
    // the same run.
    if (list->asArray().size() > max) p.add(*list, parent.sub(key), "at most " + std::to_string(max) + " entries");
    for (std::size_t i = 0; i < list->asArray().size(); ++i)
        f(list->asArray()[i], parent.sub(key) + "[" + std::to_string(i) + "]");
}

LevelData read(Problems& p, const Value& root) {
    Fields top(p, root, "", "");
    LevelData L;
    // With no object at the root, the checks below would only add lines about lists that could not
    // have been read.
    if (!top.isObject()) return L;
    L.name = top.text("name");
    L.targetScore = top.integer("targetScore");
    L.tip = top.text("tip");
    // Without a "fighter" block the values LevelData starts with stay, while an empty block takes
    // those of kFields; the two have to agree for both files to mean the same.
    if (const Value* f = top.get("fighter")) {
        Fields fighter(p, *f, "fighter", "fighter");
        L.fighterHp = fighter.integer("hp");
        L.fighterSpawn = fighter.vec("spawn");
        L.fighterYaw = fighter.number("yaw");
    }
    // `L.crowd` is assigned only when the block is there, so its presence counts as well as its
    // values: an empty block gives one swinger at once and a grace of 1.2 s.
    if (const Value* c = top.get("crowd")) {
        Fields crowd(p, *c, "crowd", "crowd");
        LevelData::Crowd turns;
        turns.swingersAtOnce = crowd.integer("swingersAtOnce");
        turns.riseGrace = crowd.number("riseGrace");
        L.crowd = turns;
    }
    eachItem(p, top, "arena", [&](const Value& v, const std::string& at) {
        Fields f(p, v, at, "arena");
        ArenaPiece a;
        a.kind = f.kind<PieceKind>();
        a.center = f.vec("center");
        a.size = f.vec("size");
        a.yaw = f.number("yaw");
        a.color = f.color("color");
        // A faulty piece is kept with its defaults; dropping it could leave the list empty and
        // bring a false "needs at least one floor".
        L.arena.push_back(a);
    });
    eachItem(p, top, "enemies", [&](const Value& v, const std::string& at) {
        Fields f(p, v, at, "enemies");
        EnemySpec e;
        // The one kind that may be left out; defaultText names the same fallback for the
        // reference.
        e.kind = f.kind<EnemyKind>(EnemyKind::Standard);
        e.spawn = f.vec("spawn");
        e.yaw = f.number("yaw");
        e.hp = f.integer("hp");
        e.hitIndex = f.number("hitIndex");
        e.hitCounter = f.number("hitCounter");
        // The position is copied for the check against the navigation mesh in level.cpp, which
        // runs after the parsed tree is gone. An enemy without a spawn is reported at its entry
        // instead.
        const Value* spawn = f.get("spawn");
        e.line = spawn ? spawn->line : v.line;
        e.column = spawn ? spawn->column : v.column;
        // Faulty entries are kept as well, so an index in `L.enemies` is the index in the file, as
        // offMeshEnemies prints it.
        L.enemies.push_back(e);
    });
    eachItem(p, top, "props", [&](const Value& v, const std::string& at) {
        Fields f(p, v, at, "props");
        PropSpec s;
        s.kind = f.kind<PropKind>();
        s.position = f.vec("position");
        s.size = f.vec("size");
        s.yaw = f.number("yaw");
        s.mass = f.number("mass");
        L.props.push_back(s);
    });
    eachItem(p, top, "panes", [&](const Value& v, const std::string& at) {
        Fields f(p, v, at, "panes");
        PaneSpec s;
        s.kind = f.kind<PaneKind>();
        s.position = f.vec("position");
        L.panes.push_back(s);
    });
    eachItem(p, top, "zones", [&](const Value& v, const std::string& at) {
        Fields f(p, v, at, "zones");
        ZoneSpec z;
        z.kind = f.kind<ZoneKind>();
        z.center = f.vec("center");
        z.size = f.vec("size");
        L.zones.push_back(z);
    });
    // What the level as a whole lacks comes after the faults of its fields.
    p.fields = p.list.size();
    // A list left out has no position of its own, so the problem points at the root; an empty one
    // is pointed at directly.
    if (L.arena.empty()) p.add(top.get("arena") ? *top.get("arena") : root, "arena", "a level needs at least one floor");
    // Sums width times depth, so height does not count and overlapping pieces count in full: 20 by
    // 30 and 10 by 5 make 650. Summed as double to keep the fractions of many pieces.
    double area = 0;
    for (const auto& a : L.arena) area += static_cast<double>(a.size.x) * a.size.z;
    // An area above the limit means pieces were read, so the "arena" member is there to point at.
    // Rounding up keeps the message clear: 2000.4 is reported as 2001 against 2000, not as 2000.
    if (area > kMaxArenaArea)
        p.add(*top.get("arena"), "arena", "the pieces cover " + std::to_string(static_cast<long long>(std::ceil(area))) +
                                              " m² seen from above, at most " + std::to_string(static_cast<long long>(kMaxArenaArea)));
    if (!L.has(ZoneKind::Fall)) p.add(top.get("zones") ? *top.get("zones") : root, "zones", "a level needs a 'fall' zone below the arena");
    // Has to follow the zones, since the bar is chosen from the level and a tutorial zone decides
    // where the tip is shown. A tip that is not empty came from the file, so its member exists.
    if (const TipBar& bar = tipBarOf(L); !L.tip.empty()) {
        TipFit fit = tipFit(L.tip, bar);
        if (!fit.fits())
            p.add(*top.get("tip"), "tip",
                  "is " + std::to_string(static_cast<int>(std::ceil(fit.width))) + " units wide in its bar's font, " +
                      std::to_string(fit.lines) + " lines; its bar shows " + std::to_string(fit.room) + " lines of " +
                      std::to_string(static_cast<int>(bar.width)));
    }
    // An enemy scores at most twice, once out of hit points and once falling out, so three enemies
    // can give 6: a target of 7 is refused unless a finish zone offers another way to win. With no
    // enemies even the default target of 1 is out of reach.
    if (!L.has(ZoneKind::Finish) && static_cast<int>(L.enemies.size()) * 2 < L.targetScore)
        p.add(top.get("targetScore") ? *top.get("targetScore") : root, "targetScore",
              "cannot be reached by the level's enemies and has no finish zone");
    return L;
}

// There is no default case here or in the two functions below: a new FieldType without its own
// case would leave an empty cell in the reference.
std::string typeText(const LevelField& f) {
    switch (f.type) {
        case T::Integer: return "integer";
        case T::Number: return "number";
        case T::Text: return "string";
        case T::Vec3: return "[x, y, z]";
        case T::Size3: return "[x, y, z]";
        case T::Color: return "[r, g, b(, a)]";
        case T::Kind: return "kind";
        case T::Object: return "object";
        case T::List: return "array of objects";
    }
    return {};
}

std::string defaultText(const LevelField& f) {
    switch (f.type) {
        case T::Integer:
        case T::Number: return fmt(f.def[0]);
        case T::Text: return "\"\"";
        case T::Vec3:
        case T::Size3: return "[" + fmt(f.def[0]) + ", " + fmt(f.def[1]) + ", " + fmt(f.def[2]) + "]";
        case T::Color: return "[" + fmt(f.def[0]) + ", " + fmt(f.def[1]) + ", " + fmt(f.def[2]) + ", " + fmt(f.def[3]) + "]";
        // Repeats by hand which kind read lets a file leave out; change it together with the
        // fallback passed there.
        case T::Kind: return f.block == "enemies" ? "standard" : "(needed)";
        case T::Object: return "(all defaults)";
        // A lower limit above 0 marks a list as needed in the reference, but the refusal itself
        // comes from the arena and zone checks in read.
        case T::List: return f.lo > 0 ? "(needed)" : "none";
    }
    return {};
}

std::string rangeText(const LevelField& f) {
    switch (f.type) {
        case T::Integer:
        case T::Number: return fmt(f.lo) + " to " + fmt(f.hi);
        case T::Text: return "at most " + fmt(f.hi) + " bytes";
        // Fixed text, matching the bound written in Fields::vec rather than this row's limits; the
        // size text below does the same.
        case T::Vec3: return "each -10000 to 10000";
        case T::Size3: return "each above 0, at most 10000";
        case T::Color: return "each 0 to 1";
        // The block picks the table, and whatever is not named here gets the zone kinds, so a new
        // block with a kind needs its own line.
        case T::Kind: {
            if (f.block == "arena") return kindNames<PieceKind>();
            if (f.block == "enemies") return kindNames<EnemyKind>();
            if (f.block == "props") return kindNames<PropKind>();
            if (f.block == "panes") return kindNames<PaneKind>();
            return kindNames<ZoneKind>();
        }
        case T::Object: return "";
        case T::List: return fmt(f.lo) + " to " + fmt(f.hi) + " entries";
    }
    return {};
}

}  // namespace

// The table is a constant of static lifetime, so the span may be kept.
std::span<const LevelField> levelFields() { return kFields; }

// Starts a new heading and table whenever the block changes, so the rows of a block must stand
// together in kFields or its heading appears twice.
std::string levelFieldsMarkdown() {
    std::string out;
    // No block has this name, so the first row, whose block is empty, also opens a section.
    std::string_view block = "-";
    for (const auto& f : kFields) {
        if (f.block != block) {
            block = f.block;
            out += std::string(out.empty() ? "" : "\n") + "### " + (block.empty() ? std::string("The level") : "`" + std::string(block) + "`" +
                                                                        (field("", block).type == T::List ? " (each entry)" : "")) +
                   "\n\n| field | type | unit | default | range | what it does |\n|---|---|---|---|---|---|\n";
        }
        // The texts go into the cells as they are; a "|" or a line break in a description would
        // break the table's row.
        out += "| `" + std::string(f.name) + "` | " + typeText(f) + " | " + std::string(f.unit) + " | " + defaultText(f) + " | " +
               rangeText(f) + " | " + std::string(f.what) + " |\n";
    }
    return out;
}

// Gives either a level and no errors, or no level and at least one error, with `error` equal to
// the first of `errors`. buildLevel relies on that when it logs `error` and then the list from its
// second entry on.
LevelLoad parseLevel(std::string_view text, const std::string& fileName) {
    LevelLoad r;
    auto parsed = engine::parseJson(text);
    // Broken JSON gives a single error, as there is no tree to look for others in.
    if (!parsed.value) {
        r.error = fileName + ":" + std::to_string(parsed.line) + ":" + std::to_string(parsed.column) + ": " + parsed.error;
        r.errors.push_back(r.error);
        return r;
    }
    Problems p;
    LevelData L = read(p, *parsed.value);
    auto fieldsEnd = p.list.begin() + static_cast<std::ptrdiff_t>(std::min(p.fields, p.list.size()));
    std::stable_sort(p.list.begin(), fieldsEnd, [](const Bad& a, const Bad& b) { return std::pair(a.line, a.column) < std::pair(b.line, b.column); });
    for (const Bad& b : p.list)
        r.errors.push_back(fileName + ":" + std::to_string(b.line) + ":" + std::to_string(b.column) + ": " + (b.path.empty() ? "" : b.path + ": ") +
                           b.what);
    if (r.errors.empty()) r.level = std::move(L);
    else r.error = r.errors.front();
    return r;
}

// Estimates the lines a tip takes without measuring glyphs: ASCII counts as 0.6 of the font size,
// other characters as the full size. In a bar 420 wide at size 20, 30 Chinese characters make 600
// units and two lines, 30 ASCII letters 360 units and one.
TipFit tipFit(std::string_view tip, const TipBar& bar) {
    TipFit fit;
    fit.room = bar.lines;
    // One character's width is held back, since a line wraps before a character that no longer
    // fits and so is seldom filled to the edge. The floor of one em keeps the divisor from
    // reaching zero or below in a very narrow bar.
    const float em = static_cast<float>(bar.fontSize), perLine = std::max(em, bar.width - em);
    float line = 0;
    // An empty line still takes up one, hence the minimum of 1. `width` adds up the lines of the
    // tip; it is not the widest of them.
    auto endLine = [&] {
        fit.lines += std::max(1, static_cast<int>(std::ceil(line / perLine)));
        fit.width += line;
        line = 0;
    };
    // Goes by code points, not bytes; otherwise a Chinese character would count three times.
    for (char32_t cp : engine::decodeUtf8(tip)) {
        if (cp == U'\n') endLine();
        else line += cp < 0x80 ? 0.6f * em : em;
    }
    // The last line has no line break to close it. A tip ending in one therefore counts an empty
    // line more.
    endLine();
    return fit;
}

// A file that cannot be read gives a result of the same shape as a faulty one, without a position,
// so callers handle both in one branch.
LevelLoad loadLevel(const std::filesystem::path& file) {
    std::string error;
    auto text = engine::readFile(file, kMaxLevelBytes, &error);
    if (!text) {
        LevelLoad r{std::nullopt, error + "; cannot read the level file", {}};
        r.errors.push_back(r.error);
        return r;
    }
    return parseLevel(*text, file.string());
}

}  // namespace scenes
