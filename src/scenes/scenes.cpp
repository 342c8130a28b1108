#include "scenes/scenes.h"

#include <string>

#include "ads/ads.h"
#include "engine/core/engine.h"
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

void registerStartupTypes() { registerType<PanelSwitch>(); }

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

void registerAll(Engine& e, std::filesystem::path levelsDir) {
    registerTypes();
    if (levelsDir.empty()) levelsDir = e.resources().directory().parent_path() / "levels";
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
    for (int i = 0; i < kLevelCount; ++i) {
        auto file = levelsDir / ("level" + std::to_string(i + 1) + ".json");
        e.scenes().add(kFirstLevel + i, "Level" + std::to_string(i + 1), [file](Engine& eng) {
            addPersistentManagers(eng);
            buildLevel(eng, file);
        });
    }
}

}  // namespace scenes
