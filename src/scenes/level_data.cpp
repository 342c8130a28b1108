#include "scenes/level_data.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "engine/core/read_file.h"
#include "engine/core/utf8.h"
#include "engine/core/value.h"

namespace scenes {

namespace {

using engine::Value;

/// A problem with the level, at a value of the file.
struct Bad {
    std::string path, what;
    int line, column;
};

/// A name from the file as an error quotes it: on one line, and short.
std::string shown(const std::string& s) { return engine::oneLine(s, 60); }

[[noreturn]] void bad(const Value& at, const std::string& path, const std::string& what) {
    throw Bad{path, what, at.line, at.column};
}

/// Reads the members of one object, refusing names it does not know (typos in level files).
class Fields {
public:
    Fields(const Value& v, std::string path, std::set<std::string> known) : v(v), path(std::move(path)) {
        if (!v.isObject()) bad(v, this->path, std::string("expected an object, not ") + v.typeName());
        for (auto& [k, member] : v.asObject())
            if (!known.count(k)) bad(member, sub(shown(k)), "unknown field '" + shown(k) + "'");
    }
    std::string sub(const std::string& k) const { return path.empty() ? k : path + "." + k; }
    const Value* get(const std::string& k) const { return v.find(k); }

    int integer(const std::string& k, int fallback, int lo, int hi) const {
        const Value* x = get(k);
        if (!x) return fallback;
        if (!x->isInt()) bad(*x, sub(k), std::string("expected an integer, not ") + x->typeName());
        if (x->asInt() < lo || x->asInt() > hi)
            bad(*x, sub(k), "must be between " + std::to_string(lo) + " and " + std::to_string(hi));
        return static_cast<int>(x->asInt());
    }
    float number(const std::string& k, float fallback, float lo, float hi) const {
        const Value* x = get(k);
        if (!x) return fallback;
        if (!x->isNumber()) bad(*x, sub(k), std::string("expected a number, not ") + x->typeName());
        double d = x->asNumber();
        if (d < lo || d > hi) bad(*x, sub(k), "must be between " + fmt(lo) + " and " + fmt(hi));
        return static_cast<float>(d);
    }
    std::string text(const std::string& k, std::string fallback, std::size_t maxBytes) const {
        const Value* x = get(k);
        if (!x) return fallback;
        if (!x->isString()) bad(*x, sub(k), std::string("expected a string, not ") + x->typeName());
        if (x->asString().size() > maxBytes)
            bad(*x, sub(k), "is " + std::to_string(x->asString().size()) + " bytes, at most " + std::to_string(maxBytes));
        return x->asString();
    }
    engine::Vec3 vec(const std::string& k, engine::Vec3 fallback, bool positive = false) const {
        const Value* x = get(k);
        if (!x) return fallback;
        if (!x->isVec3()) bad(*x, sub(k), "expected [x, y, z]");
        // Checked as written, before the narrowing to float.
        for (auto& c : x->asArray())
            if (!(std::abs(c.asNumber()) <= 10000)) bad(*x, sub(k), "is out of the arena's range");
        engine::Vec3 r = x->asVec3();
        if (positive && (r.x <= 0 || r.y <= 0 || r.z <= 0)) bad(*x, sub(k), "sizes must be above 0");
        return r;
    }
    engine::Color color(const std::string& k, engine::Color fallback) const {
        const Value* x = get(k);
        if (!x) return fallback;
        auto ok = x->isArray() && (x->asArray().size() == 3 || x->asArray().size() == 4);
        if (ok)
            for (auto& c : x->asArray()) ok = ok && c.isNumber() && c.asNumber() >= 0 && c.asNumber() <= 1;
        if (!ok) bad(*x, sub(k), "expected [r, g, b] with values 0 to 1");
        auto& a = x->asArray();
        return {float(a[0].asNumber()), float(a[1].asNumber()), float(a[2].asNumber()), a.size() == 4 ? float(a[3].asNumber()) : 1.0f};
    }
    /// The object's "kind", one of the names of its table.
    template <class K>
    K kind() const {
        const Value* x = get("kind");
        if (!x) bad(v, path, "missing field 'kind'");
        if (!x->isString()) bad(*x, sub("kind"), "expected a string");
        for (const auto& row : Kinds<K>::table)
            if (row.name == x->asString()) return row.kind;
        std::set<std::string_view> names;
        for (const auto& row : Kinds<K>::table) names.insert(row.name);
        std::string list;
        for (auto n : names) list += (list.empty() ? "" : ", ") + std::string(n);
        bad(*x, sub("kind"), "unknown kind '" + shown(x->asString()) + "' (expected " + list + ")");
    }
    const Value& self() const { return v; }

private:
    static std::string fmt(float f) {
        std::ostringstream s;
        s << f;
        return s.str();
    }
    const Value& v;
    std::string path;
};

template <class F>
void eachItem(const Fields& parent, const std::string& key, std::size_t max, F&& f) {
    const Value* list = parent.get(key);
    if (!list) return;
    if (!list->isArray()) bad(*list, parent.sub(key), "expected an array");
    if (list->asArray().size() > max) bad(*list, parent.sub(key), "at most " + std::to_string(max) + " entries");
    for (std::size_t i = 0; i < list->asArray().size(); ++i)
        f(list->asArray()[i], parent.sub(key) + "[" + std::to_string(i) + "]");
}

LevelData read(const Value& root) {
    Fields top(root, "", {"name", "targetScore", "fighter", "tip", "crowd", "arena", "enemies", "props", "panes", "zones"});
    LevelData L;
    L.name = top.text("name", "", kMaxNameBytes);
    L.targetScore = top.integer("targetScore", 1, 1, 1000);
    L.tip = top.text("tip", "", kMaxTipBytes);
    if (const Value* f = top.get("fighter")) {
        Fields fighter(*f, "fighter", {"hp", "spawn", "yaw"});
        L.fighterHp = fighter.integer("hp", 10, 1, 1000);
        L.fighterSpawn = fighter.vec("spawn", {});
        L.fighterYaw = fighter.number("yaw", 0, -360, 360);
    }
    if (const Value* c = top.get("crowd")) {
        Fields crowd(*c, "crowd", {"swingersAtOnce", "riseGrace"});
        L.swingersAtOnce = crowd.integer("swingersAtOnce", 1, 1, 6);
        L.riseGrace = crowd.number("riseGrace", 1.2f, 0, 10);
    }
    eachItem(top, "arena", kMaxArenaPieces, [&](const Value& v, const std::string& p) {
        Fields f(v, p, {"kind", "center", "size", "yaw", "color"});
        ArenaPiece a;
        a.kind = f.kind<PieceKind>();
        a.center = f.vec("center", {});
        a.size = f.vec("size", {1, 1, 1}, true);
        a.yaw = f.number("yaw", 0, -360, 360);
        a.color = f.color("color", a.color);
        L.arena.push_back(a);
    });
    eachItem(top, "enemies", 6, [&](const Value& v, const std::string& p) {
        Fields f(v, p, {"kind", "spawn", "yaw", "hp", "hitIndex", "hitCounter"});
        EnemySpec e;
        if (v.find("kind")) e.kind = f.kind<EnemyKind>();
        e.spawn = f.vec("spawn", {});
        e.yaw = f.number("yaw", 180, -360, 360);
        e.hp = f.integer("hp", 3, 1, 1000);
        e.hitIndex = f.number("hitIndex", 1.5f, 0.1f, 60);
        e.hitCounter = f.number("hitCounter", 0.5f, 0, 60);
        L.enemies.push_back(e);
    });
    eachItem(top, "props", 100, [&](const Value& v, const std::string& p) {
        Fields f(v, p, {"kind", "position", "size", "yaw", "mass"});
        PropSpec s;
        s.kind = f.kind<PropKind>();
        s.position = f.vec("position", {});
        s.size = f.vec("size", s.size, true);
        s.yaw = f.number("yaw", 0, -360, 360);
        s.mass = f.number("mass", 4, 0.1f, 500);
        L.props.push_back(s);
    });
    eachItem(top, "panes", 50, [&](const Value& v, const std::string& p) {
        Fields f(v, p, {"kind", "position"});
        PaneSpec s;
        s.kind = f.kind<PaneKind>();
        s.position = f.vec("position", {});
        L.panes.push_back(s);
    });
    eachItem(top, "zones", 20, [&](const Value& v, const std::string& p) {
        Fields f(v, p, {"kind", "center", "size"});
        ZoneSpec z;
        z.kind = f.kind<ZoneKind>();
        z.center = f.vec("center", {});
        z.size = f.vec("size", {1, 1, 1}, true);
        L.zones.push_back(z);
    });
    if (L.arena.empty()) bad(root, "arena", "a level needs at least one floor");
    double area = 0;
    for (const auto& a : L.arena) area += static_cast<double>(a.size.x) * a.size.z;
    if (area > kMaxArenaArea)
        bad(*top.get("arena"), "arena", "the pieces cover " + std::to_string(static_cast<long long>(std::ceil(area))) +
                                            " m² seen from above, at most " + std::to_string(static_cast<long long>(kMaxArenaArea)));
    if (!L.has(ZoneKind::Fall)) bad(root, "zones", "a level needs a 'fall' zone below the arena");
    if (const TipBar& bar = tipBarOf(L); !L.tip.empty()) {
        TipFit fit = tipFit(L.tip, bar);
        if (!fit.fits())
            bad(*top.get("tip"), "tip",
                "is " + std::to_string(static_cast<int>(std::ceil(fit.width))) + " units wide in its bar's font, " +
                    std::to_string(fit.lines) + " lines; its bar shows " + std::to_string(fit.room) + " lines of " +
                    std::to_string(static_cast<int>(bar.width)));
    }
    if (!L.has(ZoneKind::Finish) && static_cast<int>(L.enemies.size()) * 2 < L.targetScore)
        bad(top.get("targetScore") ? *top.get("targetScore") : root, "targetScore",
            "cannot be reached by the level's enemies and has no finish zone");
    return L;
}

}  // namespace

LevelLoad parseLevel(std::string_view text, const std::string& fileName) {
    LevelLoad r;
    auto parsed = engine::parseJson(text);
    if (!parsed.value) {
        r.error = fileName + ":" + std::to_string(parsed.line) + ":" + std::to_string(parsed.column) + ": " + parsed.error;
        return r;
    }
    try {
        r.level = read(*parsed.value);
    } catch (const Bad& b) {
        r.error = fileName + ":" + std::to_string(b.line) + ":" + std::to_string(b.column) + ": " +
                  (b.path.empty() ? "" : b.path + ": ") + b.what;
    }
    return r;
}

TipFit tipFit(std::string_view tip, const TipBar& bar) {
    TipFit fit;
    fit.room = bar.lines;
    const float em = static_cast<float>(bar.fontSize), perLine = std::max(em, bar.width - em);
    float line = 0;
    auto endLine = [&] {
        fit.lines += std::max(1, static_cast<int>(std::ceil(line / perLine)));
        fit.width += line;
        line = 0;
    };
    for (char32_t cp : engine::decodeUtf8(tip)) {
        if (cp == U'\n') endLine();
        else line += cp < 0x80 ? 0.6f * em : em;
    }
    endLine();
    return fit;
}

LevelLoad loadLevel(const std::filesystem::path& file) {
    std::string error;
    auto text = engine::readFile(file, kMaxLevelBytes, &error);
    if (!text) return {std::nullopt, error + "; cannot read the level file"};
    return parseLevel(*text, file.string());
}

}  // namespace scenes
