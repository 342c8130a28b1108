#include "fighter/player_controller.h"

#include "enemies/enemy_fall.h"
#include "enemies/picked_item.h"
#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "feedback/cues.h"

namespace fighter {

using engine::ForceMode;
using engine::Rigidbody;

void PlayerController::reflect(engine::TypeBuilder<PlayerController>& t) {
    using P = PlayerController;
    t.field("forcePower", &P::forcePower);
    t.field("MoveBone", &P::MoveBone);
    t.field("rightHand", &P::rightHand);
    t.field("leftHand", &P::leftHand);
    t.field("HandSwitch", &P::HandSwitch);
    t.field("Player", &P::Player);
    t.field("rightDirection", &P::rightDirection);
    t.field("leftDirection", &P::leftDirection);
    t.field("Grabbed1", &P::Grabbed1);
    t.field("Grabbed2", &P::Grabbed2);
    t.field("Grabbed3", &P::Grabbed3);
    t.field("Grabbed4", &P::Grabbed4);
    t.field("Grabbed5", &P::Grabbed5);
    t.field("Grabbed6", &P::Grabbed6);
    t.field("grabbedHips", &P::grabbedHips);
    t.field("rightLeg", &P::rightLeg);
    t.field("leftLeg", &P::leftLeg);
    t.field("animatorPlayer", &P::animatorPlayer);
    t.field("fixCoords", &P::fixCoords);
    t.field("walkCounter", &P::walkCounter);
    t.field("rightHitbox", &P::rightHitbox);
    t.field("leftHitbox", &P::leftHitbox);
    t.field("pickIndex", &P::pickIndex);
    t.field("leftGrab", &P::leftGrab);
    t.field("rightGrab", &P::rightGrab);
    t.field("leftThrow", &P::leftThrow);
    t.field("rightThrow", &P::rightThrow);
    t.field("Enemy1", &P::Enemy1);
    t.field("Enemy2", &P::Enemy2);
    t.field("Enemy3", &P::Enemy3);
    t.field("Enemy4", &P::Enemy4);
    t.field("Enemy5", &P::Enemy5);
    t.field("Enemy6", &P::Enemy6);
    t.field("enemy1Colforhit", &P::enemy1Colforhit);
    t.field("enemy2Colforhit", &P::enemy2Colforhit);
    t.field("enemy3Colforhit", &P::enemy3Colforhit);
    t.field("enemy4Colforhit", &P::enemy4Colforhit);
    t.field("enemy5Colforhit", &P::enemy5Colforhit);
    t.field("enemy6Colforhit", &P::enemy6Colforhit);
    t.op("Hit", &P::Hit);
    t.op("Pick", &P::Pick);
    t.op("throwEnemy", &P::throwEnemy);
}

std::array<PlayerController::Slot, 6> PlayerController::slots() const {
    return {{{Grabbed1.get(), Enemy1.get(), enemy1Colforhit.get()},
             {Grabbed2.get(), Enemy2.get(), enemy2Colforhit.get()},
             {Grabbed3.get(), Enemy3.get(), enemy3Colforhit.get()},
             {Grabbed4.get(), Enemy4.get(), enemy4Colforhit.get()},
             {Grabbed5.get(), Enemy5.get(), enemy5Colforhit.get()},
             {Grabbed6.get(), Enemy6.get(), enemy6Colforhit.get()}}};
}

bool PlayerController::holds() const {
    for (auto& slot : slots())
        if (slot.grabbed && slot.grabbed->activeSelf()) return true;
    for (auto* hand : {leftHand.get(), rightHand.get()})
        if (hand)
            for (auto* child : hand->transform().children())
                if (child->gameObject().getComponent<enemies::PickedItem>()) return true;
    return false;
}

void PlayerController::start() { animatorPlayer = fixCoords->getComponent<engine::Animator>(); }

void PlayerController::update() {
    // Once the fighter fell out of the arena its guide is gone: nothing left to drive.
    if (!animatorPlayer || !fixCoords) return;
    engine().service<engine::Physics>().ignoreLayerCollision(9, 10, true);
    if (animatorPlayer->getFloat("Forward") > 0.1f) {
        if (walkCounter <= 0) {
            walkCounter = 0.6f;
            legKick(rightLeg, 1);
            startRoutine(rightLegBack());
            startRoutine(leftLegDelay());
        } else {
            walkCounter -= time().deltaTime;
        }
    }
    if (input().getKeyDown(engine::Key::F)) Hit();
    if (input().getKeyDown(engine::Key::R)) {
        Pick();
        throwEnemy();
    }
}

void PlayerController::legKick(engine::Ref<engine::GameObject>& leg, float direction) {
    if (!fixCoords) return;  // a stride under way when the fighter fell out
    leg->requireComponent<Rigidbody>().addForce(fixCoords->transform().forward() * (8.0f * direction), ForceMode::Impulse);
}

void PlayerController::setHitbox(engine::Ref<engine::GameObject>& box, bool on) {
    box->requireComponent<engine::BoxCollider>().setEnabled(on);
}

void PlayerController::Hit() {
    log().info("攻击");
    if (!fixCoords) return;  // fell out: the aim rode on the guide
    HandSwitch += 1;
    if (HandSwitch > 1) HandSwitch = 0;
    if (HandSwitch == 0) {
        rightHand->requireComponent<Rigidbody>().addForce(rightDirection->transform().forward() * forcePower, ForceMode::Impulse);
        setHitbox(rightHitbox, true);
        feedback::Cues::punchThrown.raise();
        startRoutine(rightHitboxDelay());
    }
    if (HandSwitch == 1) {
        leftHand->requireComponent<Rigidbody>().addForce(leftDirection->transform().forward() * forcePower, ForceMode::Impulse);
        setHitbox(leftHitbox, true);
        feedback::Cues::punchThrown.raise();
        startRoutine(leftHitboxDelay());
    }
}

void PlayerController::Pick() {
    log().info("拾取");
    if (!fixCoords) return;
    engine::Vec3 push = Player->transform().forward() * forcePower;
    if (pickIndex == 1) {
        pickIndex = 0;
        rightHand->requireComponent<engine::ConstantForce>().force = {0, 0, 0};
        leftHand->requireComponent<engine::ConstantForce>().force = {0, 0, 0};
        rightHand->requireComponent<Rigidbody>().addForce(push, ForceMode::Impulse);
        leftHand->requireComponent<Rigidbody>().addForce(push, ForceMode::Impulse);
        leftThrow->setActive(true);
        rightThrow->setActive(true);
        feedback::Cues::handsClosed.raise(false);
        startRoutine(grabDelay());
    } else if (pickIndex == 0) {
        pickIndex = 1;
        rightHand->requireComponent<Rigidbody>().addForce(push, ForceMode::Impulse);
        leftHand->requireComponent<Rigidbody>().addForce(push, ForceMode::Impulse);
        rightHand->requireComponent<engine::ConstantForce>().force = {0, 100, 0};
        leftHand->requireComponent<engine::ConstantForce>().force = {0, 100, 0};
        leftGrab->setActive(true);
        rightGrab->setActive(true);
        feedback::Cues::handsClosed.raise(true);
        startRoutine(grabDelay());
    }
}

void PlayerController::throwEnemy() {
    log().info("投掷敌人");
    throwHeld();
}

void PlayerController::throwHeld() {
    for (auto& s : slots()) {
        // Levels with fewer enemies leave slots empty.
        if (!s.grabbed || !s.grabbed->activeInHierarchy() || !s.enemy || !s.colforhit) continue;
        s.enemy->setActive(true);
        s.colforhit->requireComponent<enemies::EnemyFall>().Throw();
    }
}

engine::Routine PlayerController::rightLegBack() {
    co_await engine::waitSeconds(0.3f);
    legKick(rightLeg, -1);
}

engine::Routine PlayerController::leftLegDelay() {
    co_await engine::waitSeconds(0.3f);
    legKick(leftLeg, 1);
    startRoutine(leftLegBack());
}

engine::Routine PlayerController::leftLegBack() {
    co_await engine::waitSeconds(0.3f);
    legKick(leftLeg, -1);
}

engine::Routine PlayerController::rightHitboxDelay() {
    co_await engine::waitSeconds(0.5f);
    setHitbox(rightHitbox, false);
}

engine::Routine PlayerController::leftHitboxDelay() {
    co_await engine::waitSeconds(0.5f);
    setHitbox(leftHitbox, false);
}

engine::Routine PlayerController::grabDelay() {
    co_await engine::waitSeconds(0.7f);
    leftGrab->setActive(false);
    rightGrab->setActive(false);
    leftThrow->setActive(false);
    rightThrow->setActive(false);
}

}  // namespace fighter
