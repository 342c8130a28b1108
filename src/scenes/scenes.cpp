#include "scenes/scenes.h"

#include <string>

#include "ads/ads.h"
#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "scenes/hud.h"
#include "scenes/level.h"
#include "scenes/ui_builder.h"

namespace scenes {

using namespace engine;

/// Start-up: hands over to the title scene at once.
class BootLoader : public Component {
public:
    static constexpr std::string_view typeName = "BootLoader";
    static void reflect(TypeBuilder<BootLoader>&) {}
    void start() override { scenes().load(kMenu); }
};

void registerStartupTypes() { registerType<BootLoader>(); }

namespace {

void cameraAndLight(Engine& e) {
    auto& cam = e.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 6, -9});
    cam.transform().lookAt({0, 1, 0});
    cam.addComponent<Camera>();
    auto& sun = e.createObject("Directional Light");
    sun.transform().setEulerAngles({50, -30, 0});
    sun.addComponent<Light>();
}

}  // namespace

void addPersistentManagers(Engine& e) {
    auto& ad = e.createObject("Vorn_ADManager");
    ad.addComponent<ads::VornADManager>();
    e.dontDestroyOnLoad(ad);
    ui::confirmDialog(e);
}

void registerAll(Engine& e, std::filesystem::path levelsDir) {
    registerTypes();
    if (levelsDir.empty()) levelsDir = e.resources().directory().parent_path() / "levels";
    e.scenes().add(kStartup, "Start", [](Engine& eng) {
        addPersistentManagers(eng);
        eng.createObject("Boot").addComponent<BootLoader>();
    });
    e.scenes().add(kMenu, "Menu", [](Engine& eng) {
        addPersistentManagers(eng);
        cameraAndLight(eng);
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
