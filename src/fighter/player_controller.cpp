/*
 * Turns key presses into impulses, standing forces and trigger volumes on the ragdoll, with timed
 * routines switching the volumes off again. F punches; R runs Pick() and then throwEnemy(), so the
 * same key grabs and lets go. The grab state in pickIndex is shared with EmptyGrab, which resets
 * it after a miss, and PlayerFall calls throwHeld() directly when the fighter is knocked down.
 * Without the guide in fixCoords, update() does nothing.
 */
#include "fighter/player_controller.h"

#include "bodies/tuning.h"
#include "enemies/enemy_fall.h"
#include "enemies/picked_item.h"
#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "feedback/cues.h"

namespace fighter {

namespace T = bodies::tuning;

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
    // Slots count from 0 in the code and from 1 in the reflected names: i = 0 is Grabbed1, i = 5
    // is Grabbed6.
    for (std::size_t i = 0; i < kSlots; ++i) t.field("Grabbed" + std::to_string(i + 1), &P::grabbedSlots, i);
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
    for (std::size_t i = 0; i < kSlots; ++i) t.field("Enemy" + std::to_string(i + 1), &P::enemySlots, i);
    for (std::size_t i = 0; i < kSlots; ++i) t.field("enemy" + std::to_string(i + 1) + "Colforhit", &P::colforhitSlots, i);
    t.op("Hit", &P::Hit);
    t.op("Pick", &P::Pick);
    t.op("throwEnemy", &P::throwEnemy);
}

// Resolves the three rows into raw pointers for immediate use. An unfilled slot gives nulls, so
// callers check each pointer first.
std::array<PlayerController::Slot, PlayerController::kSlots> PlayerController::slots() const {
    std::array<Slot, kSlots> out;
    for (std::size_t i = 0; i < kSlots; ++i) out[i] = {grabbedSlots[i].get(), enemySlots[i].get(), colforhitSlots[i].get()};
    return out;
}

bool PlayerController::holds() const {
    for (auto& slot : slots())
        if (slot.grabbed && slot.grabbed->activeSelf()) return true;
    // Only direct children of a hand are looked at; a PickedItem nested deeper does not count as
    // held.
    for (auto* hand : {leftHand.get(), rightHand.get()})
        if (hand)
            for (auto* child : hand->transform().children())
                if (child->gameObject().getComponent<enemies::PickedItem>()) return true;
    return false;
}

// Needs fixCoords set beforehand; the Animator found here replaces whatever the reflected field
// held.
void PlayerController::start() { animatorPlayer = fixCoords->getComponent<engine::Animator>(); }

void PlayerController::update() {
    // Once the fighter fell out of the arena its guide is gone: nothing left to drive.
    if (!animatorPlayer || !fixCoords) return;
    if (animatorPlayer->getFloat("Forward") > T::kWalking) walk(walkCounter);
    if (input().getKeyDown(engine::Key::F)) Hit();
    if (input().getKeyDown(engine::Key::R)) {
        // Pick() goes first, so on a release the throw volumes are already on when the held
        // enemies are thrown. A grabbing press reaches throwEnemy() too, which skips slots whose
        // held form isn't showing.
        Pick();
        throwEnemy();
    }
}

// Switches the collider and leaves its object active, whereas the grab and throw volumes are
// switched as whole objects.
void PlayerController::setHitbox(engine::Ref<engine::GameObject>& box, bool on) {
    box->requireComponent<engine::BoxCollider>().setEnabled(on);
}

void PlayerController::Hit() {
    log().info("攻击");
    if (!fixCoords) return;  // fell out: the aim rode on the guide
    // Alternates between 0 and 1. From the starting 1 it steps to 2 and wraps to 0, so the first
    // punch is the right hand's; the next goes from 0 to 1, the left's.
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
        // The lift is a standing force that acts until it is zeroed, unlike the impulses below, so
        // without this the arms would stay raised after a release.
        rightHand->requireComponent<engine::ConstantForce>().force = {0, 0, 0};
        leftHand->requireComponent<engine::ConstantForce>().force = {0, 0, 0};
        rightHand->requireComponent<Rigidbody>().addForce(push, ForceMode::Impulse);
        leftHand->requireComponent<Rigidbody>().addForce(push, ForceMode::Impulse);
        leftThrow->setActive(true);
        rightThrow->setActive(true);
        feedback::Cues::handsClosed.raise(false);
        startRoutine(grabDelay());
    } else if (pickIndex == 0) {
        // Records the press, not a catch: it stays 1 with nothing in hand until the next press or
        // EmptyGrab's reset.
        pickIndex = 1;
        rightHand->requireComponent<Rigidbody>().addForce(push, ForceMode::Impulse);
        leftHand->requireComponent<Rigidbody>().addForce(push, ForceMode::Impulse);
        rightHand->requireComponent<engine::ConstantForce>().force = {0, T::kHandLift, 0};
        leftHand->requireComponent<engine::ConstantForce>().force = {0, T::kHandLift, 0};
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

// Deals with enemy slots only; a prop in a hand is not touched here. A slot counts when its held
// form and all its parents are active, a stricter test than the activeSelf in holds().
void PlayerController::throwHeld() {
    for (auto& s : slots()) {
        // Levels with fewer enemies leave slots empty.
        if (!s.grabbed || !s.grabbed->activeInHierarchy() || !s.enemy || !s.colforhit) continue;
        s.enemy->setActive(true);
        s.colforhit->requireComponent<enemies::EnemyFall>().Throw();
    }
}

// Each fist has its own routine, so the end of a right punch does not cut short the left one that
// followed it.
engine::Routine PlayerController::rightHitboxDelay() {
    co_await engine::waitSeconds(T::kFistLive);
    setHitbox(rightHitbox, false);
}

engine::Routine PlayerController::leftHitboxDelay() {
    co_await engine::waitSeconds(T::kFistLive);
    setHitbox(leftHitbox, false);
}

// Serves grab and release alike by switching all four volumes off, whichever pair was on. The grab
// pair going off is also the moment EmptyGrab waits for to detect a miss.
engine::Routine PlayerController::grabDelay() {
    co_await engine::waitSeconds(T::kGrabLive);
    leftGrab->setActive(false);
    rightGrab->setActive(false);
    leftThrow->setActive(false);
    rightThrow->setActive(false);
}

}  // namespace fighter
