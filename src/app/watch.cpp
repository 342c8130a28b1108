/*
 * Keeps the level on screen in step with its JSON file and manages two overlay panels, the refusal
 * message and the view from above. A scene load records which file belongs to the level and its
 * stamp; an input-phase hook then compares that stamp at intervals. A changed file is parsed as a
 * trial first, and only a level that parses causes a scene load, which comes back through the same
 * subscription and renews the recorded state.
 */
#include "app/watch.h"

#include "app/top_view.h"
#include "engine/nav/navigation.h"
#include "engine/ui/ui.h"
#include "match/levels.h"
#include "scenes/level_data.h"
#include "scenes/scenes.h"
#include "scenes/ui_builder.h"

namespace app {

namespace fs = std::filesystem;

LevelWatch::LevelWatch(engine::Engine& e, fs::path levelsDir) : eng(e), dir(std::move(levelsDir)) {
    // Each load reads the file again: what it read is the stamp to compare with.
    loadSub = eng.scenes().sceneLoaded.subscribe([this](const engine::SceneInfo& s) {
        int level = match::levelAt(eng.scenes(), s.buildIndex);
        // Scenes that are not levels leave the path empty, which turns the file check off.
        file = level >= 1 ? dir / ("level" + std::to_string(level) + ".json") : fs::path();
        seen = file.empty() ? Stamp{} : stampOf(file);
        frames = 0;
        drawAgain = true;
    });
    hook = eng.addHook(engine::Phase::Input, [this] {
        // The count restarts with each load and moves only while a file is watched, so looks fall
        // on frames 15, 30 and so on.
        if (!file.empty() && ++frames % kEveryFrames == 0) look();
        if (eng.input().getKeyDown(engine::Key::Tab)) topView = !topView;
        if (topView && (drawAgain || !eng.find(kTopViewPath, true))) showTopView();
        if (!topView) hideTopView();
    });
}

LevelWatch::~LevelWatch() {
    // Both callbacks hold this object's address, so they must be gone before its members are.
    eng.removeHook(hook);
    eng.scenes().sceneLoaded.unsubscribe(loadSub);
}

LevelWatch::Stamp LevelWatch::stampOf(const fs::path& f) {
    // With an error code, a file missing for a moment, as during some saves, gives a stamp of size
    // 0 and no exception.
    std::error_code ec;
    Stamp s;
    s.time = fs::last_write_time(f, ec);
    s.size = ec ? 0 : fs::file_size(f, ec);
    return s;
}

void LevelWatch::look() {
    Stamp now = stampOf(file);
    if (now == seen) return;
    // Recorded before parsing, so a refused edit is reported once and not at every look until the
    // file changes again.
    seen = now;
    auto read = scenes::loadLevel(file);
    if (!read.level) {
        for (auto& line : read.errors) eng.log().error(line);
        // A level refused from the start has nothing better to keep: its screen says why.
        if (eng.scenes().active().refused.empty()) showErrors(read.errors);
        return;
    }
    eng.log().info(file.string() + " changed; the level is loaded again");
    eng.scenes().load(eng.scenes().active().buildIndex);
}

engine::GameObject& LevelWatch::overlay() {
    // Over everything, and in nobody's way: the level under it stays playable.
    if (engine::GameObject* c = eng.find("WatchCanvas", true)) return *c;
    return scenes::ui::root(eng, "WatchCanvas", 50);
}

void LevelWatch::showTopView() {
    drawAgain = false;
    // What the file says now, over the mesh and reach of the level as built.
    auto read = file.empty() ? scenes::LevelLoad{} : scenes::loadLevel(file);
    auto& nav = eng.service<engine::Navigation>();
    // The picture needs both a readable level and a standing mesh; lacking either, the panel is
    // hidden.
    if (!read.level || !nav.ready()) {
        hideTopView();
        return;
    }
    // The path must match the object names used below, or the panel would not be found again.
    engine::GameObject* go = eng.find(kTopViewPath, true);
    if (!go) {
        // Top left, under the HUD's lines and above the stick: the fight stays in view.
        auto& canvas = overlay();
        go = &scenes::ui::box(eng, canvas, "TopView", {0, 1}, {16, -160}, {kTopViewSide, kTopViewSide});
        auto& img = go->addComponent<engine::Image>();
        img.color = {1, 1, 1, 0.92f};
        img.raycastTarget = false;
    }
    go->getComponent<engine::Image>()->sprite = app::topViewPicture(eng, *read.level, 512);
    go->setActive(true);
}

void LevelWatch::hideTopView() {
    // Runs on every frame while the view is off, so it touches the panel only if it is active.
    if (engine::GameObject* go = eng.find(kTopViewPath, true); go && go->activeSelf()) go->setActive(false);
}

void LevelWatch::showErrors(const std::vector<std::string>& errors) {
    engine::GameObject* label = eng.find(kErrorPath, true);
    if (!label) {
        auto& canvas = overlay();
        auto& bar = scenes::ui::box(eng, canvas, "Error", {0.5f, 1}, {0, -8}, {1200, 150});
        auto& img = bar.addComponent<engine::Image>();
        img.color = {0.45f, 0.05f, 0.05f, 0.85f};
        img.raycastTarget = false;
        auto& text = scenes::ui::labelChild(eng, bar, "Text", "", 20, {0.5f, 0.5f}, {0, 0}, {1170, 140});
        text.color = {1, 0.92f, 0.85f, 1};
        text.raycastTarget = false;
        text.alignment = engine::TextAnchor::UpperLeft;
        label = &text.gameObject();
    }
    std::string shown = "这次修改未被采用，仍在玩上一版：";
    // At most five lines are shown: eight errors give the first five and a closing line that
    // counts 3 more.
    for (std::size_t i = 0; i < errors.size() && i < 5; ++i) shown += "\n" + errors[i];
    if (errors.size() > 5) shown += "\n… " + std::to_string(errors.size() - 5) + " more";
    label->getComponent<engine::Text>()->text = shown;
    // The label's parent is the red bar, so activating it brings back background and text
    // together.
    label->transform().parent()->gameObject().setActive(true);
}

}  // namespace app
