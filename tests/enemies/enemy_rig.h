// A minimal enemy wired the way EnemyFall expects, for rule tests without the full ragdoll.
#pragma once
#include "bodies/player_fix_coords.h"
#include "feedback/damage_num_manager.h"
#include "enemies/enemies.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "fighter/fighter.h"
#include "match/menu.h"
#include "support/scene_fixture.h"

namespace testing_support {

// Builds one enemy with the player, menu and damage numbers around it, then leaves a test raw
// pointers to poke and a few helpers that look up the colliders. The objects are made by the
// engine passed in, so the rig is usable only while that engine lives.
struct EnemyRig {
    engine::Engine& e;
    // None has an initialiser; the constructor fills each one, so a pointer added here needs its
    // own createObject there.
    engine::GameObject *canvas, *player, *thrower, *enemy, *grabbed, *hips, *head, *guide, *col, *colforStop, *fist1,
        *fist2, *controllerObj, *fistObj, *fallTrigger;
    match::Menu* menu;
    enemies::EnemyFall* fall;
    std::vector<engine::GameObject*> parts;

    explicit EnemyRig(engine::Engine& eng, int hp = 3) : e(eng) {
        // Held open over the whole wiring and closed by the reset at the end, so the components
        // start with their references already set.
        std::optional<engine::BuildScope> build(std::in_place, e);
        canvas = &e.createObject("Canvas");
        menu = &canvas->addComponent<match::Menu>();
        menu->targetScore = 3;
        auto& dm = e.createObject("DamageNumManager");
        auto& mgr = dm.addComponent<feedback::DamageNumManager>();
        auto tpl = std::make_shared<engine::Template>();
        tpl->name = "DamageNum";
        // The mesh sits on a child, not on the returned root, so code that wants the text must
        // look below the root.
        tpl->build = [](engine::Engine& en) -> engine::GameObject& {
            auto& root = en.createObject("DamageNum");
            auto& shown = en.createObject("Text", &root);
            shown.addComponent<engine::TextMesh>();
            return root;
        };
        mgr.DamagePrefab = tpl;
        player = &e.createObject("ColPlayer");
        thrower = &e.createObject("playerThrower", player);
        thrower->transform().setLocalPosition({0, 1.5f, 0.5f});
        enemy = &e.createObject("Enemy");
        grabbed = &e.createObject("Grabbed");
        grabbed->setActive(false);
        guide = &e.createObject("Guide");
        guide->transform().setPosition({0, 0, 3});
        hips = &e.createObject("Hips", enemy);
        // Same x and z as the guide and 0.447 above it, so the two start with no sideways gap.
        hips->transform().setPosition({0, 0.447f, 3});
        auto& hb = hips->addComponent<engine::Rigidbody>();
        hb.setMass(10);
        hb.setUseGravity(false);
        // Position is frozen and gravity off because the rig builds no floor; the hips can still
        // turn.
        hb.setConstraints(engine::FreezePosition);
        hips->addComponent<engine::BoxCollider>();
        auto& pin = hips->addComponent<bodies::PlayerFixCoords>();
        pin.hips = hips;
        pin.PlayerFix = guide;
        pin.MenuSc = canvas;
        head = &e.createObject("Head", enemy);
        head->transform().setPosition({0, 1.4f, 3});
        auto& headBody = head->addComponent<engine::Rigidbody>();
        headBody.setUseGravity(false);
        // The reverse of the hips: the head may move but not turn.
        headBody.setConstraints(engine::FreezeRotation);
        head->addComponent<engine::ConstantForce>();
        col = &e.createObject("Col", enemy);
        // Parked 20 up, well clear of the hips and head, so these colliders do not touch them at
        // the start.
        col->transform().setPosition({0, 20, 0});
        col->addComponent<engine::CapsuleCollider>();
        col->addComponent<engine::SphereCollider>();
        colforStop = &e.createObject("colforStop", enemy);
        fist1 = &e.createObject("Fist1", enemy);
        fist2 = &e.createObject("Fist2", enemy);
        controllerObj = &e.createObject("Controller", enemy);
        auto& ctl = controllerObj->addComponent<enemies::EnemyController>();
        ctl.Head = head;
        ctl.FixCoords = guide;
        // Eleven bare objects, Part0 to Part10; the same pointers go into throwCols below in the
        // same order.
        for (int i = 0; i < 11; ++i) parts.push_back(&e.createObject("Part" + std::to_string(i), enemy));
        auto& hit = e.createObject("EnemyFall", enemy);
        auto& vol = hit.addComponent<engine::CapsuleCollider>();
        // The capsule must share its object with EnemyFall, since hitVolume() and standing() look
        // it up through fall.
        vol.setTrigger(true);
        fall = &hit.addComponent<enemies::EnemyFall>();
        fall->hips = hips;
        fall->Head = head;
        fall->fixCoords = guide;
        fall->Col = col;
        fall->colforStop = colforStop;
        fall->Player = player;
        fall->enemyController = controllerObj;
        fall->Enemy = enemy;
        fall->Grabbed = grabbed;
        fall->playerThrower = thrower;
        for (auto* p : parts) fall->throwCols.push_back(p);
        fall->Hp = hp;
        fall->fist1 = fist1;
        fall->fist2 = fist2;
        fistObj = &e.createObject("RightFist");
        // Far above the enemy, as the fall zone is far below at -50, so neither trigger overlaps
        // it until a test brings them together.
        fistObj->transform().setPosition({0, 30, 0});
        fistObj->setTag("PlayerFists");
        fistObj->addComponent<engine::BoxCollider>().setTrigger(true);
        fallTrigger = &e.createObject("FallTrigger");
        fallTrigger->transform().setPosition({0, -50, 0});
        fallTrigger->addComponent<engine::BoxCollider>().setTrigger(true);
        build.reset();
    }
    engine::Collider& fist() { return fistObj->requireComponent<engine::BoxCollider>(); }
    engine::Collider& fallZone() { return fallTrigger->requireComponent<engine::BoxCollider>(); }
    engine::Collider& hitVolume() { return fall->gameObject().requireComponent<engine::CapsuleCollider>(); }
    // Both signs must agree: the pin on the hips and the hit capsule are enabled. With either one
    // off the enemy does not count as standing.
    bool standing() const {
        return hips->requireComponent<bodies::PlayerFixCoords>().enabled() && fall->gameObject().requireComponent<engine::CapsuleCollider>().enabled();
    }
};

}  // namespace testing_support
