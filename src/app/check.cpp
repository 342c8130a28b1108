/*
 * Checks a data folder by building its screens in a private engine and reading the designers' text
 * files. The startup and menu scenes and every level that reads are loaded and stepped a few
 * frames, while collect gathers object names and control paths from each. That set of names has to
 * be complete before the button list is compared with it, so the text files come last. Problems go
 * into one CheckReport instead of stopping the run, so one bad file does not hide the next.
 */
#include "app/check.h"

#include <algorithm>
#include <map>
#include <set>

#include "ads/ad_list.h"
#include "ads/email_manager.h"
#include "breakables/breakables.h"
#include "engine/core/engine.h"
#include "engine/core/read_file.h"
#include "engine/core/resources.h"
#include "engine/core/utf8.h"
#include "engine/core/value.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "match/levels.h"
#include "scenes/level.h"
#include "scenes/level_data.h"
#include "scenes/paths.h"
#include "scenes/scenes.h"
#include "uikit/native_test_manager.h"

namespace app {

namespace {

namespace fs = std::filesystem;
using engine::Value;

std::string at(const std::string& file, const Value& v) { return file + ":" + std::to_string(v.line) + ":" + std::to_string(v.column); }

/// The controls of one screen and the names a touch can reach there.
struct Screen {
    std::string name;
    std::vector<std::string> controls;  // paths, in the order they were made
};

/// What a tap on each control is bound to: every Button and Toggle, and every solid thing a
/// touch's ray can hit (the touch report sends those names to the binder too).
void collect(engine::Engine& e, Screen& screen, std::set<std::string>& names, std::set<std::string>& keptSeen, Screen& kept) {
    // Each object's name goes into the shared set, but only controls get a path. An object kept
    // across loads would turn up on every screen, so it goes to the separate kept screen instead.
    // keptSeen is shared by all calls, which makes it appear there once.
    auto add = [&](engine::GameObject& go, bool control) {
        names.insert(go.name());
        if (!control) return;
        std::string path = engine::objectPath(&go);
        if (go.keptAcrossLoads()) {
            if (keptSeen.insert(path).second) kept.controls.push_back(path);
        } else if (std::find(screen.controls.begin(), screen.controls.end(), path) == screen.controls.end()) {
            screen.controls.push_back(path);
        }
    };
    for (auto* b : e.findObjectsOfType<engine::Button>(true)) add(b->gameObject(), true);
    for (auto* t : e.findObjectsOfType<engine::Toggle>(true)) add(t->gameObject(), true);
    for (auto* s : e.findObjectsOfType<engine::VirtualStick>(true)) add(s->gameObject(), true);
    // What breaking leaves behind can be touched too.
    for (auto* g : e.findObjectsOfType<breakables::SpawnGlass>(true))
        if (g->crashedGlass) e.instantiate(*g->crashedGlass);
    // These copies are left in the scene, so collecting changes it: call this once the screen's
    // own state no longer matters.
    for (auto* g : e.findObjectsOfType<breakables::CrashGrabbed>(true))
        if (g->crashedObject) e.instantiate(*g->crashedObject);
    // Comes after the copies above are made, so that their colliders are found too. Triggers are
    // passed over.
    for (auto* c : e.findObjectsOfType<engine::Collider>(true))
        if (!c->isTrigger()) add(c->gameObject(), false);
}

/// The names listed in btnManager.json with where each is written.
std::vector<std::pair<std::string, std::string>> listedNames(const std::string& file, const std::string& text) {
    // Text that does not parse or has no list gives an empty result, with no error from here.
    std::vector<std::pair<std::string, std::string>> out;
    auto parsed = engine::parseJson(text);
    if (!parsed.value || !parsed.value->isObject()) return out;
    const Value* lists = parsed.value->find("按钮列表");
    if (!lists || !lists->isArray()) return out;
    for (const Value& entry : lists->asArray()) {
        // An entry is either an object holding its own array under the same key, or a bare array.
        // With one entry of each kind, holding "a" and "b", both names are returned; other shapes
        // are skipped.
        const Value* names = entry.isObject() ? entry.find("按钮列表") : &entry;
        if (!names || !names->isArray()) continue;
        for (const Value& n : names->asArray())
            if (n.isString()) out.emplace_back(n.asString(), at(file, n));
    }
    return out;
}

// Also fills the caller's list, which the control listing uses later to look up placements. When
// the file cannot be read, the list stays as it was passed in.
void checkButtonList(const fs::path& dir, const std::set<std::string>& known, CheckReport& r, ads::ADList& list) {
    const std::string file = (dir / "btnManager.json").string();
    std::string why;
    auto text = engine::readFile(file, engine::Resources::kMaxBytes, &why);
    // push_back returns void, so reporting and leaving fit in one statement; the other checks do
    // the same.
    if (!text) return r.errors.push_back(why + "; cannot read the button list");
    std::string first;
    std::vector<std::string> errors, warnings;
    list.parse(*text, file, &first, &warnings, &errors);
    r.errors.insert(r.errors.end(), errors.begin(), errors.end());
    for (auto& w : warnings) r.warnings.push_back(w);
    // A typo in a name binds nothing: the real control quietly gets the default placement.
    for (auto& [name, where] : listedNames(file, *text))
        if (!known.contains(name))
            r.warnings.push_back(where + ": warning: \"" + engine::oneLine(name, 60) + "\" is the name of no control of any screen");
}

// Columns count characters, not bytes: a two-byte letter moves the column by one. For the bytes
// 'a', 255, newline, 'b', the error is placed at 1:2 and 'b' stands at 2:1.
void checkWords(const fs::path& dir, CheckReport& r) {
    const std::string file = (dir / "BadWord.txt").string();
    std::string why;
    auto text = engine::readFile(file, engine::Resources::kMaxBytes, &why);
    if (!text) return r.errors.push_back(why + "; cannot read the word file");
    int line = 1, column = 1;
    for (std::size_t i = 0; i < text->size();) {
        std::size_t n = engine::utf8SequenceAt(*text, i);
        if (n == 0) {
            r.errors.push_back(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": not UTF-8 (byte " +
                               std::to_string(static_cast<unsigned char>((*text)[i])) + ")");
            // A length of zero would keep the loop on this byte for ever. Stepping one byte
            // reports each bad byte and lets the rest of the file be checked.
            n = 1;
        }
        if ((*text)[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        i += n;
    }
}

void checkServices(const fs::path& dir, CheckReport& r) {
    const std::string file = (dir / "services.json").string();
    std::string why;
    auto text = engine::readFile(file, engine::Resources::kMaxBytes, &why);
    if (!text) return r.errors.push_back(why + "; cannot read the service settings");
    auto parsed = engine::parseJson(*text);
    if (!parsed.value)
        return r.errors.push_back(file + ":" + std::to_string(parsed.line) + ":" + std::to_string(parsed.column) + ": " + parsed.error);
    const Value& s = *parsed.value;
    if (!s.isObject()) return r.errors.push_back(at(file, s) + ": expected an object of settings, not " + std::string(s.typeName()));
    // Each setting with the limit handed to its reader. The error text for unknown settings spells
    // out the same names, so a new one has to be added in both places.
    const std::pair<const char*, std::size_t> keys[] = {
        {"mailSuffix", ads::kMaxMailSuffix}, {"moreGamesUrl", ads::kMaxServiceSetting}, {"policyUrl", ads::kMaxServiceSetting}};
    for (auto& entry : s.asObject()) {
        // Named, not bound: clang 14 cannot capture a structured binding in a lambda.
        const std::string& k = entry.first;
        const Value& member = entry.second;
        bool known = std::any_of(std::begin(keys), std::end(keys), [&](auto& key) { return k == key.first; });
        if (!known) r.errors.push_back(at(file, member) + ": unknown setting '" + engine::oneLine(k, 60) + "' (expected mailSuffix, moreGamesUrl, policyUrl)");
    }
    for (auto& [key, max] : keys) {
        std::string warning;
        // Called only for its warning; the value it returns is dropped. What is a warning to the
        // reader counts as an error in this report.
        ads::serviceSetting(&s, key, "its default", max, &warning);
        // The setting's own line names the file by name only: the check names it in full.
        if (!warning.empty()) r.errors.push_back((dir / warning).string());
    }
}

std::string placementsText(const ads::ADList& list, const std::string& name) {
    std::string out;
    for (auto& p : ads::placementsOf(list, name)) out += (out.empty() ? "" : ", ") + p;
    return out;
}

}  // namespace

CheckReport checkData(const fs::path& dataDir, bool buttons) {
    CheckReport r;
    const fs::path resources = dataDir / "resources", levelsDir = dataDir / "levels";
    auto levels = scenes::findLevelFiles(levelsDir);
    if (levels.files.empty()) r.errors.push_back(levelsDir.string() + ": no level files (level1.json, level2.json, ...)");
    if (!levels.warning.empty()) r.warnings.push_back(levels.warning);

    // The scenes as the game builds them, quietly: their problems are what is reported here.
    engine::EngineOptions o;
    o.resourceDir = resources;
    engine::Engine e(o);
    std::vector<std::string> logged;
    // The sink stays on for the whole run, so logged is emptied before each level to hold that
    // level's errors alone.
    e.log().addSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) logged.emplace_back(line);
    });
    const int count = scenes::registerAll(e, levelsDir);
    std::set<std::string> names, keptSeen;
    std::vector<Screen> screens;
    Screen kept{"every screen (kept across scenes)", {}};
    // Three frames at 1/60 s give the scene 0.05 s to run before anything is collected from it.
    auto load = [&](int index) {
        e.scenes().loadNow(index);
        for (int i = 0; i < 3; ++i) e.frame(1.0 / 60.0);
    };
    // Startup has to be the first screen: screens[0] is compared with the late-made controls
    // further down.
    for (int index : {scenes::kStartup, scenes::kMenu}) {
        load(index);
        screens.push_back({e.scenes().active().name, {}});
        collect(e, screens.back(), names, keptSeen, kept);
    }
    for (int i = 0; i < count; ++i) {
        // The same i picks the file here and the scene at kFirstLevel + i, so both have to keep
        // the same order.
        const fs::path& file = levels.files[static_cast<std::size_t>(i)];
        // Read directly first to get the full list of errors. A level that fails is not loaded, so
        // its controls are not among the known names.
        auto read = scenes::loadLevel(file);
        if (!read.level) {
            r.errors.insert(r.errors.end(), read.errors.begin(), read.errors.end());
            continue;
        }
        logged.clear();
        load(scenes::kFirstLevel + i);
        // What the built level says of itself: its enemies off the navigation mesh, each on its line.
        const std::string prefix = file.string() + ":";
        // rfind from position 0 is a starts-with test. The colon in the prefix keeps a longer file
        // name from matching, and errors logged without this prefix are left out of the report.
        for (auto& line : logged)
            if (line.rfind(prefix, 0) == 0) r.errors.push_back(line);
        // A refused scene does not show the level's own controls, so it is not listed as a screen.
        if (!e.scenes().active().refused.empty()) continue;
        screens.push_back({e.scenes().active().name, {}});
        collect(e, screens.back(), names, keptSeen, kept);
    }
    // Made on first use or only for broken data: the diagnostic overlay, the refused screen.
    load(scenes::kStartup);
    uikit::NativeTestManager::ShowTestNative(e, std::string("x"));
    {
        auto scope = e.buildScope();
        scenes::buildRefusedLevel(e, "");
    }
    Screen later{"made when needed", {}};
    collect(e, later, names, keptSeen, kept);
    // collect saw the whole startup scene again; dropping what the first screen already lists
    // leaves the controls made just now.
    std::erase_if(later.controls, [&](const std::string& path) {
        return std::find(screens[0].controls.begin(), screens[0].controls.end(), path) != screens[0].controls.end();
    });

    ads::ADList list;
    // Runs after the last collect, since a name found only on a later screen would otherwise be
    // warned about.
    checkButtonList(resources, names, r, list);
    checkWords(resources, r);
    checkServices(resources, r);

    if (buttons) {
        // Both are added before the loop takes a pointer into screens, because growing the vector
        // could move its elements.
        screens.push_back(kept);
        screens.push_back(later);
        // The last screen written out in full. If levels 1 to 3 have equal controls in equal
        // order, 2 and 3 both refer to 1.
        const Screen* before = nullptr;
        for (auto& s : screens) {
            if (s.controls.empty()) continue;
            // The levels share their HUD: one like the one before is said in a line.
            if (before && before->controls == s.controls) {
                r.buttons += s.name + ": the controls of " + before->name + "\n";
                continue;
            }
            before = &s;
            r.buttons += s.name + "\n";
            for (auto& path : s.controls) {
                // Placements go by the last part of the path: "A/B/Play" gives "Play", and a path
                // without a slash is used whole.
                std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
                r.buttons += "  " + path + ": " + placementsText(list, name) + "\n";
            }
        }
    }
    return r;
}

}  // namespace app
