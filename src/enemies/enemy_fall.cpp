/*
 * Takes an enemy from standing to down and up again by switching one set of parts: the pin on the
 * hips, the head's lift, the colliders and the body constraints. A hit leads from onTriggerEnter()
 * to Fall(), a launch starts in Throw(), and both hand over to RaiseDelay(), which undoes the
 * switches; a hit that leaves no hit points starts no rise. A switch added to Fall() or Throw()
 * has to be put back in RaiseDelay(), or the enemy rises without it.
 */
#include "enemies/enemy_fall.h"

#include "bodies/match_point.h"
#include "bodies/player_fix_coords.h"
#include "bodies/tags.h"
#include "bodies/tuning.h"
#include "enemies/enemy_controller.h"
#include "engine/physics/physics.h"
#include "feedback/damage_num_manager.h"

namespace enemies {

namespace tags = bodies::tags;
namespace T = bodies::tuning;

using engine::ForceMode;
using engine::Rigidbody;

void EnemyFall::reflect(engine::TypeBuilder<EnemyFall>& t) {
    t.staticField("PlayerDamage", &EnemyFall::PlayerDamage);
    t.field("hips", &EnemyFall::hips);
    t.field("Head", &EnemyFall::Head);
    t.field("fixCoords", &EnemyFall::fixCoords);
    t.field("Col", &EnemyFall::Col);
    t.field("colforStop", &EnemyFall::colforStop);
    t.field("Player", &EnemyFall::Player);
    t.field("enemyController", &EnemyFall::enemyController);
    t.field("Enemy", &EnemyFall::Enemy);
    t.field("Grabbed", &EnemyFall::Grabbed);
    t.field("playerThrower", &EnemyFall::playerThrower);
    t.field("throwCols", &EnemyFall::throwCols);
    t.field("hitEffect", &EnemyFall::hitEffect);
    t.field("hiteffect", &EnemyFall::hiteffect);
    t.field("Hp", &EnemyFall::Hp);
    t.field("fist1", &EnemyFall::fist1);
    t.field("fist2", &EnemyFall::fist2);
    t.field("MenuSc", &EnemyFall::MenuSc);
    t.op("Throw", &EnemyFall::Throw);
}

void EnemyFall::start() {
    MenuSc = engine().find("Canvas");
    // The damage is static and outlives a level's objects, so a raised value would carry over; the
    // first enemy to start puts it back to 1 and the next ones find nothing to do.
    if (PlayerDamage != 1) {
        log().info("玩家目前的攻击力为 " + std::to_string(PlayerDamage) + " ，攻击力需要恢复为1。");
        PlayerDamage = 1;
    }
}

void EnemyFall::onTriggerEnter(engine::Collider& other) {
    if (other.gameObject().compareTag(tags::kPlayerFists)) {
        blowAt = other.transform().position();
        // Hp can pass below zero, which is why Fall() tests for more than 0: from 3, damage 1 puts
        // the enemy out on the third hit, damage 2 on the second (3, 1, -1).
        Hp -= PlayerDamage;
        feedback::DamageNumManager::instance->CreatDamageNum(static_cast<float>(PlayerDamage), hips, 2.0f);
        Fall();
        if (hitEffect) {
            engine::Vec3 at = transform().position() + engine::Vec3{0, T::kHitEffectHeight, 0};
            auto& fx = engine().instantiate(*hitEffect, at, transform().rotation());
            hiteffect = &fx;
            engine().destroy(fx, T::kHitEffectLife);
        }
        hitByPlayer.raise(*this);
    }
    if (other.gameObject().compareTag(tags::kGrabs)) {
        Enemy->setActive(false);
        Grabbed->setActive(true);
    }
    if (other.gameObject().name() == tags::kFallTrigger) log().info("111111111111111111111111111111111");
}

// RaiseDelay() passes true for the sphere after a throw as well, which then just confirms the
// state the throw left alone.
void EnemyFall::setPosture(bool standing, bool sphereToo) {
    Head->requireComponent<engine::ConstantForce>().setEnabled(standing);
    Col->requireComponent<engine::CapsuleCollider>().setEnabled(standing);
    if (sphereToo) Col->requireComponent<engine::SphereCollider>().setEnabled(standing);
    gameObject().requireComponent<engine::CapsuleCollider>().setEnabled(standing);
}

void EnemyFall::setFrozen(bool standing) {
    Head->requireComponent<Rigidbody>().setConstraints(standing ? engine::FreezeRotation : engine::FreezeNone);
    hips->requireComponent<Rigidbody>().setConstraints(standing ? engine::FreezePosition : engine::FreezeNone);
}

void EnemyFall::Fall() {
    hips->requireComponent<bodies::PlayerFixCoords>().setEnabled(false);
    setPosture(false, true);
    enemyController->requireComponent<EnemyController>().setEnabled(false);
    // The hips must be free before the impulses below; with their position frozen they would not
    // fly back.
    setFrozen(false);
    auto& hipsBody = hips->requireComponent<Rigidbody>();
    hipsBody.addForce(Player->transform().forward() * T::kKnockBack, ForceMode::Impulse);
    hipsBody.addForce(Player->transform().up() * T::kKnockUp, ForceMode::Impulse);
    colforStop->setActive(false);
    if (Hp > 0) {
        startRoutine(RaiseDelay());
    } else {
        fist1->setActive(false);
        fist2->setActive(false);
        // One knock-out point per body; dropping out of the arena later adds the fall-out's own.
        if (!outScored) bodies::MatchPoint::scored.raise(*MenuSc);
        outScored = true;
    }
}

void EnemyFall::Throw() {
    hips->requireComponent<bodies::PlayerFixCoords>().setEnabled(false);
    // A throw leaves the head turn and Col's sphere as they were.
    setPosture(false, false);
    setFrozen(false);
    auto& hipsBody = hips->requireComponent<Rigidbody>();
    startRoutine(RaiseDelay());
    hips->transform().setPosition(playerThrower->transform().position());
    hips->transform().setRotation(playerThrower->transform().rotation());
    hipsBody.addForce(Player->transform().forward() * T::kThrowForward, ForceMode::Impulse);
    hipsBody.addForce(Player->transform().up() * T::kThrowUp, ForceMode::Impulse);
    Grabbed->setActive(false);
    // With this tag the flying body counts as a fist: enemies it enters lose hit points and panes
    // shatter, until RaiseDelay() sets the tag back.
    setThrowTags(tags::kPlayerFists);
}

// Entries 0 to 10 are required and later ones ignored. With 8 entries, 0 to 7 get the tag and the
// exception comes at 8. RaiseDelay() calls this too, so an enemy that was knocked down and not
// thrown needs the full list as well.
void EnemyFall::setThrowTags(const char* tag) {
    for (std::size_t i = 0; i <= 10; ++i) {
        if (i >= throwCols.size() || !throwCols[i])
            throw engine::MissingReferenceError("throwCols needs 11 body parts; entry " + std::to_string(i) + " is missing");
        throwCols[i]->setTag(tag);
    }
}

engine::Routine EnemyFall::RaiseDelay() {
    co_await engine::waitSeconds(T::kEnemyRiseDelay);
    // The guide is gone when the hips fell out of the arena: this enemy stays down.
    if (!fixCoords) co_return;
    // The guide comes to the hips before the pin is back on, so the enemy rises where it lies and
    // not where the guide was left.
    fixCoords->transform().setPosition(hips->transform().position());
    fixCoords->setActive(true);
    setPosture(true, true);
    hips->requireComponent<bodies::PlayerFixCoords>().setEnabled(true);
    // Hips and head take the guide's rotation before setFrozen(), which locks the head's rotation
    // from then on.
    hips->transform().setRotation(fixCoords->transform().rotation());
    Head->transform().setRotation(hips->transform().rotation());
    colforStop->setActive(true);
    setFrozen(true);
    enemyController->requireComponent<EnemyController>().setEnabled(true);
    setThrowTags(tags::kUntagged);
}

}  // namespace enemies
