/*
 * Turns parsed level data into a wired set of scene objects and hands back pointers to them. Work
 * runs in dependency order: UI objects first, then arena and zones, the fighter, the enemies that
 * link to it, panes and props, and the camera last. Later steps read what earlier ones stored in
 * the returned struct, so moving a block can leave a link unset.
 */
#include "scenes/level_world.h"

#include "breakables/breakables.h"
#include "engine/physics/mover.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "match/menu.h"
#include "scenes/templates/arena.h"
#include "scenes/templates/breakables.h"

namespace scenes {

using engine::GameObject;
using engine::Vec3;

namespace {

// The active flag applies only to an object created here; one the caller supplied comes back with
// its visibility untouched.
GameObject* standIn(engine::Engine& e, GameObject* given, const char* name, bool active) {
    if (given) return given;
    auto& go = e.createObject(name);
    go.setActive(active);
    return &go;
}

// The three arrays are parallel: one index must describe the same enemy in each. There is no
// bounds check here, so the caller keeps the slot below kMaxEnemies.
void fillSlot(fighter::PlayerController& pc, int slot, const Enemy& n) {
    auto i = static_cast<std::size_t>(slot);
    pc.grabbedSlots[i] = n.grabbed;
    pc.enemySlots[i] = n.freeForm;
    pc.colforhitSlots[i] = n.hitObject;
}

}  // namespace

LevelWorld buildLevelWorld(engine::Engine& e, const LevelData& level, const LevelUi& given) {
    LevelWorld w;
    auto scope = e.buildScope();
    applyLayerRules(e.service<engine::Physics>());

    LevelUi ui = given;
    if (!ui.canvas) {
        ui.canvas = &e.createObject("Canvas");
        ui.canvas->addComponent<match::Menu>();
    }
    // Runs for a supplied canvas as well as a new one; a supplied canvas without a Menu simply
    // gets no target score.
    if (auto* menu = ui.canvas->getComponent<match::Menu>()) menu->targetScore = level.targetScore;
    if (!ui.hpBar) {
        ui.hpBar = &e.createObject("HpBar");
        ui.hpBar->addComponent<engine::Scrollbar>();
    }
    ui.losePan = standIn(e, ui.losePan, "LosePanel", false);
    ui.winPan = standIn(e, ui.winPan, "WinPanel", false);
    ui.controls = standIn(e, ui.controls, "Controls", true);
    ui.tutor = standIn(e, ui.tutor, "Tutor", false);
    w.ui = ui;
    w.canvas = ui.canvas;

    for (const auto& piece : level.arena) w.arena.push_back(&buildArenaPiece(e, piece));
    buildEdgeRims(e, level.arena);
    GameObject* tutorTrigger = nullptr;
    for (const auto& zone : level.zones) {
        auto& z = buildZone(e, zone);
        w.zones.push_back(&z);
        // The first tutorial zone becomes the trigger; further ones are still built and listed.
        if (zone.kind == ZoneKind::Tutorial && !tutorTrigger) tutorTrigger = &z;
    }
    buildLight(e);
    buildDamageNumManager(e);
    auto spark = hitSparkTemplate();

    // The fighter. Its own fall-out shows the loss panel and scores nothing.
    w.fighter = buildFighter(e, level.fighterSpawn, level.fighterYaw, spark);
    // A reference into the result, not a copy, so it is bound only after w.fighter has been
    // assigned.
    Fighter& f = w.fighter;
    w.fighterRoot = f.root;
    w.controller = f.controller;
    w.fall = f.fall;
    w.guide = f.guide;
    f.pin->losePan = ui.losePan;
    f.fall->Hp = level.fighterHp;
    f.fall->HpBar = ui.hpBar;
    f.fall->losePan = ui.losePan;
    f.fall->winPan = ui.winPan;
    f.fall->Controls = ui.controls;
    f.fall->Tutor = ui.tutor;
    // Without a tutorial zone the field still gets an object, an inactive one, rather than null.
    f.fall->tutorTrigger = tutorTrigger ? tutorTrigger : standIn(e, nullptr, "TutorTriggerUnused", false);

    auto& waypoints = e.createObject("Waypoints");
    EnemyLinks links{f.player, f.thrower, &waypoints, ui.canvas, spark};
    for (std::size_t i = 0; i < level.enemies.size(); ++i) {
        // Enemies are numbered from 1 but slots from 0: the third entry has i = 2, is built as
        // number 3 and fills slot 2.
        Enemy n = buildEnemy(e, level.enemies[i], static_cast<int>(i) + 1, links);
        if (i < kMaxEnemies) fillSlot(*f.controller, static_cast<int>(i), n);
        w.enemies.push_back(n.fall);
        w.enemyRigs.push_back(n);
    }

    // A level that asks for it has its crowd take turns at the fighter; otherwise every enemy
    // punches on its own counter.
    if (level.crowd) {
        auto& crowd = e.createObject("Crowd").addComponent<enemies::CrowdTurns>();
        crowd.fighterHit = f.hitObject->getComponent<engine::CapsuleCollider>();
        // Needs the finished enemy list, so this block has to follow the loop above.
        for (const Enemy& n : w.enemyRigs) crowd.attackers.push_back(n.pursuit);
        crowd.swingersAtOnce = level.crowd->swingersAtOnce;
        crowd.riseGrace = level.crowd->riseGrace;
        w.crowd = &crowd;
    }

    auto crashed = crashedGlassTemplate();
    auto holder = fixSizeTemplate();
    for (const auto& pane : level.panes) w.panes.push_back(&buildPane(e, pane, crashed, holder));
    auto& thrown = e.createObject("Props");
    PropLinks propLinks{&f.body.part(bodies::tuning::kForearmL), &f.body.part(bodies::tuning::kForearmR), f.root, f.player, &thrown};
    for (const auto& prop : level.props) w.props.push_back(&buildProp(e, prop, propLinks));

    w.camera = &buildCamera(e, f.hips());
    auto& follow = *w.camera->getComponent<engine::FollowCamera>();
    follow.keepInSight = {&f.head(), &f.hips()};
    // The probe outlives this function, so it captures its own list of references and resolves
    // them on each call, skipping any that come back null.
    std::vector<engine::Ref<enemies::EnemyFall>> foes(w.enemies.begin(), w.enemies.end());
    // The nearest enemy standing is framed beside the fighter.
    follow.nearbyProbe = [foes](Vec3 from) -> std::optional<Vec3> {
        std::optional<Vec3> best;
        // Squared distance: a foe about 31,600 units away or farther is never picked.
        float bestSq = 1e9f;
        for (auto& ref : foes) {
            enemies::EnemyFall* foe = ref.get();
            if (!foe || foe->Hp <= 0) continue;
            GameObject* hips = foe->hips.get();
            if (!hips || !hips->activeInHierarchy()) continue;
            Vec3 at = hips->transform().position();
            float dsq = (at - from).lengthSq();
            // Comparing squares keeps the order without a root: foes 3 and 4 units away compare as
            // 9 and 16. On a tie the earlier enemy stays.
            if (dsq < bestSq) bestSq = dsq, best = at;
        }
        return best;
    };
    // Set last because the camera is built around the fighter's hips, so it cannot exist when the
    // fighter is made.
    f.guide->getComponent<engine::CharacterMover>()->reference = w.camera;
    return w;
}

}  // namespace scenes
