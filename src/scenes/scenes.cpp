#include "scenes/scenes.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

#include "ads/ads.h"
#include "engine/core/engine.h"
#include "engine/core/read_file.h"
#include "engine/render/render.h"
#include "scenes/back_key.h"
#include "scenes/hud.h"
#include "scenes/framework_ui.h"
#include "scenes/level.h"
#include "scenes/templates/arena.h"
#include "scenes/title_scene.h"
#include "scenes/ui_builder.h"
#include "uikit/uikit.h"

namespace scenes {

using namespace engine;

void addPersistentManagers(Engine& e) {
    // The ad manager's set-up brings the button binder along.
    auto& ad = e.createObject("Vorn_ADManager");
    ad.addComponent<ads::VornADManager>().setUp();
    ad.requireComponent<ads::ShowADManager>().setUp();
    e.dontDestroyOnLoad(ad);
    e.createObject("TouchDetection").addComponent<ads::TouchDetection>();
    ui::confirmDialog(e);
    addBackKey(e);
    // Built only while missing: the scene a run starts in carries them, later scenes keep them.
    if (!uikit::Vorn_PausePanelManager::instance) ui::pausePanelManager(e);
    if (!uikit::Vorn_BgmManager::instance) {
        // The run's first scene: a switch stored by an older build is settled before the
        // manager or any level controller reads it (not at registration: a bad option writes nothing).
        uikit::settleMusicChoice(e.prefs(), e.log());
        ui::bgmManager(e);
    }
}

std::filesystem::path levelsDirOf(const std::filesystem::path& resourceDir) { return resourceDir.parent_path() / "levels"; }

LevelFiles findLevelFiles(const std::filesystem::path& dir, engine::LevelLookup lookup) {
    LevelFiles found;
    if (lookup == engine::LevelLookup::AskAssetReader) {
        while (static_cast<int>(found.files.size()) < kMaxLevels) {
            auto file = dir / ("level" + std::to_string(found.files.size() + 1) + ".json");
            bool missing = false;
            // One byte is enough to learn it is there; its reader says what else is wrong with it.
            engine::readFile(file, 1, nullptr, &missing);
            if (missing) break;
            found.files.push_back(file);
        }
        return found;
    }
    std::error_code ec;
    while (static_cast<int>(found.files.size()) < kMaxLevels) {
        auto file = dir / ("level" + std::to_string(found.files.size() + 1) + ".json");
        if (!std::filesystem::is_regular_file(file, ec)) break;
        found.files.push_back(file);
    }
    // A levelN.json past a gap or the cap would be silently missing from the game: it is named.
    int count = static_cast<int>(found.files.size()), first = 0;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!it->is_regular_file(ec) || name.size() < 10 || name.rfind("level", 0) != 0 || name.substr(name.size() - 5) != ".json") continue;
        std::string digits = name.substr(5, name.size() - 10);
        if (digits.empty() || digits.size() > 6 || digits[0] == '0' ||
            !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        int n = std::stoi(digits);
        if (n > count && (first == 0 || n < first)) first = n;
    }
    if (first > 0) {
        auto file = (dir / ("level" + std::to_string(first) + ".json")).string();
        found.warning = count >= kMaxLevels ? file + " is left out: at most " + std::to_string(kMaxLevels) + " levels"
                                            : file + " is left out: level" + std::to_string(count + 1) + ".json is missing";
    }
    return found;
}

int registerAll(Engine& e, std::filesystem::path levelsDir) {
    registerTypes();
    if (levelsDir.empty()) levelsDir = levelsDirOf(e.resources().directory());
    ui::registerTestCanvas(e);
    // Start-up: the home canvas (start, loading bar, "进入游戏") under the first-run consent screen.
    e.scenes().add(kStartup, "Start", [](Engine& eng) {
        addPersistentManagers(eng);
        buildDamageNumManager(eng);
        auto& cam = eng.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.addComponent<Camera>();
        ui::homeCanvas(eng);
        ui::consentScreen(eng);
    });
    e.scenes().add(kMenu, "Menu", [](Engine& eng) {
        addPersistentManagers(eng);
        buildTitleArena(eng);
        buildTitleUi(eng);
    });
    LevelFiles levels = findLevelFiles(levelsDir);
    if (!levels.warning.empty()) e.log().warning(levels.warning);
    for (std::size_t i = 0; i < levels.files.size(); ++i) {
        int index = kFirstLevel + static_cast<int>(i);
        e.scenes().add(index, "Level" + std::to_string(i + 1), [file = levels.files[i]](Engine& eng) {
            addPersistentManagers(eng);
            buildLevel(eng, file);
        });
    }
    return static_cast<int>(levels.files.size());
}

}  // namespace scenes
