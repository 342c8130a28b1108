#include "scenes/level.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "enemies/enemy_fall.h"
#include "engine/core/engine.h"
#include "engine/nav/navigation.h"
#include "engine/ui/ui.h"
#include "feedback/hit_feedback.h"
#include "feedback/off_screen_marks.h"
#include "match/hud_status.h"
#include "match/levels.h"
#include "match/menu.h"
#include "scenes/hud.h"
#include "scenes/scenes.h"
#include "scenes/level_data.h"
#include "scenes/level_world.h"
#include "scenes/ui_builder.h"

namespace scenes {

namespace {

// The HUD lines that tell how the level goes, and the panels' reasons and figures.
void addStatus(engine::Engine& e, const LevelHud& hud, const LevelWorld& world, const LevelData& L) {
    using engine::Vec2;
    auto& st = hud.canvas->addComponent<match::HudStatus>();
    st.levelNumber = std::max(1, match::levelAt(e.scenes(), e.scenes().active().buildIndex));
    st.finishGoal = L.has(ZoneKind::Finish);
    st.canvas = hud.canvas;
    st.fighterHealth = &world.fall->gameObject();
    st.fighterBody = &world.controller->gameObject();
    st.goalLabel = e.find("Canvas/Objective", true);
    // The HP as a number beside its bar, and the part a blow takes, lit over the bar's ground
    // under the handle (the handle shrinks off it).
    // Beside the bar, not on it (the bar's ground is no card for a text).
    auto& hpText = ui::labelChild(e, *hud.canvas, "HpText", "", 30, {0, 1}, {322, -25}, {120, 44});
    hpText.fontStyle = engine::FontStyle::Bold;
    hpText.alignment = engine::TextAnchor::MiddleLeft;
    hpText.gameObject().transform().setSiblingIndex(hud.hpBar->transform().siblingIndex() + 1);
    st.hpLabel = &hpText.gameObject();
    auto& lost = ui::box(e, *hud.hpBar, "HpLost", {0, 0}, {0, 0}, {0, 0});
    lost.requireComponent<engine::RectTransform>().stretch();
    auto& lostImg = lost.addComponent<engine::Image>();
    lostImg.color = {1, 0.86f, 0.35f, 1};
    lostImg.raycastTarget = false;
    lost.transform().setSiblingIndex(0);
    lost.setActive(false);
    st.hpLost = &lost;
    auto& level = ui::labelChild(e, *hud.canvas, "LevelLabel", "", 24, {0, 1}, {30, -116}, {300, 40});
    level.alignment = engine::TextAnchor::MiddleLeft;
    st.levelLabel = &level.gameObject();

    // A level with a tutorial panel shows its tip there; the others get the banner, where the
    // tutorial card sits: clear of the enemies' start and of every control.
    if (!L.tip.empty() && !L.has(ZoneKind::Tutorial)) {
        // Tall enough for the lines the level reader lets a tip have.
        auto& banner = ui::box(e, *hud.canvas, "TipBanner", {0.5f, 0}, ui::kCardSpot, {ui::kCardWidth, 92});
        auto& img = banner.addComponent<engine::Image>();
        img.color = {0.08f, 0.09f, 0.13f, 0.7f};
        img.raycastTarget = false;
        ui::makeModal(banner, engine::Modal::Kind::Card);
        auto& t = ui::labelChild(e, banner, "TipText", L.tip, kTipBar.fontSize, {0.5f, 0.5f}, {0, 0}, {kTipBar.width, 84});
        t.horizontalOverflow = engine::HorizontalWrapMode::Wrap;
        banner.setActive(false);
        st.tipBanner = &banner;
    }
    auto& hold = ui::labelChild(e, *hud.controls, "HoldLabel", "抓住了！", 24, {1, 0}, {-250, 165}, {130, 36});
    hold.fontStyle = engine::FontStyle::Bold;
    hold.color = {0.55f, 1, 0.6f, 1};
    hold.gameObject().setActive(false);
    st.holdLabel = &hold.gameObject();
    st.grabButton = hud.grab;

    auto cardOf = [](engine::GameObject* panel) -> engine::GameObject& { return panel->transform().find("Card")->gameObject(); };
    // Between the heading and the buttons: a line that may spill over its box, never vanish.
    auto line = [&](engine::GameObject* panel, const char* name) {
        auto& t = ui::labelChild(e, cardOf(panel), name, "", 24, {0.5f, 1}, {0, -132}, {560, 36});
        t.verticalOverflow = engine::VerticalWrapMode::Overflow;
        t.color = {0.85f, 0.88f, 0.95f, 1};
        return &t.gameObject();
    };
    st.losePanel = hud.losePan;
    st.loseReason = line(hud.losePan, "Reason");
    st.winPanel = hud.winPan;
    st.winSummary = line(hud.winPan, "Summary");
    // The new lines sit with the HUD, under the panels and their dimming.
    int under = hud.winPan->transform().siblingIndex();
    level.gameObject().transform().setSiblingIndex(under);
    if (st.tipBanner) st.tipBanner->transform().setSiblingIndex(under);
}

}  // namespace

std::vector<std::string> offMeshEnemies(engine::Engine& e, const LevelData& level, const std::string& fileName) {
    std::vector<std::string> out;
    if (level.enemies.empty()) return out;
    auto& nav = e.service<engine::Navigation>();
    if (!nav.build()) return out;  // the mesh itself has said what is wrong
    auto at = [](engine::Vec3 p) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "(%g, %g, %g)", p.x, p.y, p.z);
        return std::string(buf);
    };
    for (std::size_t i = 0; i < level.enemies.size(); ++i) {
        const EnemySpec& enemy = level.enemies[i];
        auto on = nav.nearestPoint(enemy.spawn, 0.6f);
        // The mesh keeps an agent's radius off walls and edges: a spawn that close still counts.
        if (!on || std::abs(on->y - enemy.spawn.y) > 0.3f || engine::pmath::hypot(on->x - enemy.spawn.x, on->z - enemy.spawn.z) > 0.5f)
            out.push_back(fileName + ":" + std::to_string(enemy.line) + ":" + std::to_string(enemy.column) + ": enemies[" +
                          std::to_string(i) + "]: spawn " + at(enemy.spawn) + " is not on the navigation mesh");
    }
    return out;
}

void buildRefusedLevel(engine::Engine& e, const std::string& error) {
    auto& canvas = ui::root(e, "RefusedCanvas", 10);
    auto& panel = ui::modalPanel(e, canvas, "RefusedPanel", ui::colors::panel, true);
    auto& card = ui::box(e, panel, "Card", {0.5f, 0.5f}, {0, 0}, {900, 420});
    card.addComponent<engine::Image>().color = ui::colors::card;
    auto& heading = ui::labelChild(e, card, "Heading", "关卡无法读取", 40, {0.5f, 1}, {0, -60}, {860, 60});
    heading.fontStyle = engine::FontStyle::Bold;
    auto& why = ui::labelChild(e, card, "Error", error, 22, {0.5f, 0.5f}, {0, 20}, {840, 200});
    why.horizontalOverflow = engine::HorizontalWrapMode::Wrap;
    why.color = {1, 0.8f, 0.7f, 1};
    auto& back = ui::button(e, card, "BackButton", "回到标题", {0.5f, 0}, {0, 70}, {260, 80});
    back.onClick.addPersistent([&e] { e.scenes().load(match::kTitleScene); });
}

namespace {
// A level that cannot be played is said, on screen and in the log, instead of a dead scene.
void refuse(engine::Engine& e, const std::string& error) {
    e.log().error(error);
    e.scenes().refuse(error);
    buildRefusedLevel(e, error);
}
}  // namespace

bool buildLevel(engine::Engine& e, const std::filesystem::path& file) {
    auto loaded = loadLevel(file);
    if (!loaded.level) {
        // Every fault is a line of the log; the screen and automation say the first.
        refuse(e, loaded.error);
        for (std::size_t i = 1; i < loaded.errors.size(); ++i) e.log().error(loaded.errors[i]);
        return false;
    }
    const LevelData& L = *loaded.level;
    // A level with a finish zone is won there: its goal line says so.
    LevelHud hud = buildLevelHud(e, L.targetScore, L.tip, L.has(ZoneKind::Finish) ? "目标：冲到终点的光圈" : "");
    // A panel, dialog or tip over the fight holds it: nobody is hit while the controls are away.
    hud.canvas->addComponent<engine::ModalHold>();
    LevelUi ui;
    ui.canvas = hud.canvas;
    ui.hpBar = hud.hpBar;
    ui.losePan = hud.losePan;
    ui.winPan = hud.winPan;
    ui.controls = hud.controls;
    ui.tutor = hud.tutor;
    LevelWorld world = buildLevelWorld(e, L, ui);
    // Once the scene stands (its colliders are in the world), its mesh is built and every
    // enemy checked against it. One off the mesh is a level-file error, like a broken file:
    // one line naming the file and the enemy, and no level to play.
    // The navigation service hears the load first (it marks its mesh for a rebuild), so the
    // mesh built here for the check is the one the enemies walk on, not built twice.
    e.service<engine::Navigation>();
    e.scenes().whenBuilt([&e, level = L, name = file.string()] {
        if (auto bad = offMeshEnemies(e, level, name); !bad.empty()) {
            std::vector<engine::GameObject*> roots;
            for (auto* go : e.allObjects())
                if (!go->transform().parent() && !go->keptAcrossLoads()) roots.push_back(go);
            for (auto* go : roots) e.destroyImmediate(*go);
            // Each enemy off the mesh is a line of the log; the screen says the first.
            auto scope = e.buildScope();
            refuse(e, bad.front());
            for (std::size_t i = 1; i < bad.size(); ++i) e.log().error(bad[i]);
        }
    });

    match::Menu& m = *hud.menu;
    m.hx = &world.fall->gameObject();
    m.act = world.fall;
    m.Camera = world.camera;
    m.Player = world.fighterRoot;

    // The on-screen action buttons do what the keys do.
    auto bind = [](engine::GameObject* b, auto& target, auto op) { b->requireComponent<engine::Button>().onClick.addPersistent(target, op); };
    using fighter::PlayerController;
    bind(hud.punch, *world.controller, &PlayerController::Hit);
    bind(hud.grab, *world.controller, &PlayerController::Pick);
    bind(hud.grab, *world.controller, &PlayerController::throwEnemy);
    if (world.fighter.jump) bind(hud.jump, *world.fighter.jump, &fighter::Jump::jump);

    addStatus(e, hud, world, L);

    if (world.camera) {
        auto& fb = e.createObject("HitFeedback").addComponent<feedback::HitFeedback>();
        fb.camera = world.camera;
        fb.fighterHealth = &world.fall->gameObject();
        fb.fighterGuide = world.guide;
        // Flashes over the view, under nothing a finger needs: they take no touches.
        auto& overlay = ui::root(e, "FeedbackCanvas", -1);
        auto& hurt = ui::box(e, overlay, "HurtFlash", {0.5f, 0.5f}, {0, 0}, {0, 0});
        hurt.getComponent<engine::RectTransform>()->stretch();
        const engine::Color red{0.9f, 0.08f, 0.05f, 0};
        struct Edge { const char* name; engine::Vec2 anchor, size; };
        for (auto [name, anchor, size] : {Edge{"Top", {0.5f, 1}, {4000, 36}}, Edge{"Bottom", {0.5f, 0}, {4000, 36}},
                                          Edge{"Left", {0, 0.5f}, {36, 3000}}, Edge{"Right", {1, 0.5f}, {36, 3000}}}) {
            auto& bar = ui::box(e, hurt, name, anchor, {0, 0}, size);
            auto& img = bar.addComponent<engine::Image>();
            img.color = red;
            img.raycastTarget = false;
        }
        hurt.setActive(false);
        auto& white = ui::panel(e, overlay, "FinalFlash", {1, 1, 0.95f, 0}, false);
        white.getComponent<engine::Image>()->raycastTarget = false;
        fb.hurtFlash = &hurt;
        fb.finalFlash = &white;

        // Marks at the screen's edge towards the enemies out of view, over the flashes and
        // under the HUD, off every control and HUD line.
        auto& markCanvas = ui::root(e, "MarkCanvas", -1);
        auto& layer = ui::box(e, markCanvas, "Marks", {0, 0}, {0, 0}, {0, 0});
        layer.requireComponent<engine::RectTransform>().stretch();
        auto& marks = markCanvas.addComponent<feedback::OffScreenMarks>();
        marks.camera = world.camera;
        marks.layer = &layer;
        for (auto* t : hud.controls->transform().children()) marks.keepClear.emplace_back(&t->gameObject());
        for (const char* path : {"Canvas/HpBar", "Canvas/HpText", "Canvas/Objective", "Canvas/LevelLabel", "Canvas/Tutor", "Canvas/TipBanner"})
            if (auto* go = e.find(path, true)) marks.keepClear.emplace_back(go);
        for (auto& rig : world.enemyRigs)
            if (rig.fall) {
                engine::GameObject& body = rig.fall->hips ? *rig.fall->hips : rig.fall->gameObject();
                engine::Ref<enemies::EnemyFall> fall(rig.fall);
                engine::Ref<engine::GameObject> hips(&body);
                // Out for good, or fallen out below every floor: nothing left to find.
                auto stands = [fall, hips] {
                    return fall && hips && fall->Hp > 0 && fall->gameObject().activeInHierarchy() && hips->transform().position().y > -3;
                };
                marks.track(rig.fall->gameObject(), body, stands, rig.color);
            }
    }
    return true;
}

}  // namespace scenes
