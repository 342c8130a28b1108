/*
 * Moves a waypoint between the fighter and a trigger's own position, and times an enemy's punches.
 * Pathfinder1 parks the waypoint at itself while the fighter is inside, calling Hit() on each
 * stay, and gives it back when the fighter leaves. PathFinder works the other way round: the
 * waypoint rides on the fighter inside its trigger and returns to the trigger's position on exit.
 */
#include "enemies/pathfinder.h"

#include "bodies/tags.h"
#include "bodies/tuning.h"
#include "engine/physics/physics.h"

namespace enemies {

namespace tags = bodies::tags;
namespace T = bodies::tuning;

using engine::ForceMode;

namespace {
bool isPlayer(engine::Collider& c) { return c.gameObject().name() == tags::kColPlayer; }

// Placed first and parented second, the waypoint then moves with the player without further
// updates.
void follow(engine::Ref<engine::GameObject>& waypoint, engine::Ref<engine::GameObject>& player) {
    waypoint->transform().setPosition(player->transform().position());
    waypoint->transform().setParent(&player->transform(), true);
}

void setBox(engine::Ref<engine::GameObject>& box, bool on) { box->requireComponent<engine::BoxCollider>().setEnabled(on); }
}  // namespace

void Pathfinder1::reflect(engine::TypeBuilder<Pathfinder1>& t) {
    using P = Pathfinder1;
    t.field("Waypoint", &P::Waypoint);
    t.field("Player", &P::Player);
    t.field("Waypoints", &P::Waypoints);
    t.field("leftHand", &P::leftHand);
    t.field("rightHand", &P::rightHand);
    t.field("leftDirection", &P::leftDirection);
    t.field("rightDirection", &P::rightDirection);
    t.field("hitCounter", &P::hitCounter);
    t.field("hitIndex", &P::hitIndex);
    t.field("rightHitbox", &P::rightHitbox);
    t.field("leftHitbox", &P::leftHitbox);
}

void Pathfinder1::onTriggerStay(engine::Collider& other) {
    if (!isPlayer(other) || !Waypoint || !Waypoints) return;
    // Each stay renews this stamp, and update() measures from it how long the contact has been
    // gone.
    lastStay = time().time;
    parked = true;
    Waypoint->transform().setParent(&Waypoints->transform(), true);
    startRoutine(WaypointDelay());
    Hit();
}

void Pathfinder1::onTriggerExit(engine::Collider& other) {
    if (!isPlayer(other) || !Waypoint || !Player) return;
    follow(Waypoint, Player);
    parked = false;
}

// Covers a contact that ends without an exit call. With the last stay at 10.0 s the waypoint is
// still parked at 11.0 s and goes back to the fighter on the first frame after that; clearing
// `parked` makes this happen once per contact.
void Pathfinder1::update() {
    if (!parked || !Waypoint || !Player || time().time - lastStay <= 1.0) return;
    follow(Waypoint, Player);
    parked = false;
}

// The boxes are normally closed by delayed routines; closing both here keeps a fist from staying
// live should the enemy be disabled in mid-punch.
void Pathfinder1::onDisable() {
    for (auto* box : {&rightHitbox, &leftHitbox})
        if (*box) setBox(*box, false);
}

// Runs from onTriggerStay(), so the timer counts down during contact and stands still outside it.
// The call that brings it to zero or below still returns, and the next one punches.
void Pathfinder1::Hit() {
    if (hitCounter > 0) {
        hitCounter -= time().deltaTime;
        return;
    }
    // CrowdTurns recognises a punch by this jump upwards, so the timer must not be raised here for
    // another reason.
    hitCounter = hitIndex;
    rightHand->requireComponent<engine::Rigidbody>().addForce(rightDirection->transform().forward() * T::kJab, ForceMode::Impulse);
    setBox(rightHitbox, true);
    startRoutine(rightHitboxDelay());
    // Both routines wait kJabLive, so the right box closes as the left jab starts. At 0.25 s each
    // the punch lasts 0.5 s, the kPunchTime that CrowdTurns counts on.
    startRoutine(leftHandDelay());
}

engine::Routine Pathfinder1::WaypointDelay() {
    co_await engine::waitSeconds(0.001f);
    // Checked again because the waypoint may have been destroyed during the wait.
    if (Waypoint) Waypoint->transform().setPosition(transform().position());
}

engine::Routine Pathfinder1::rightHitboxDelay() {
    co_await engine::waitSeconds(T::kJabLive);
    setBox(rightHitbox, false);
}

engine::Routine Pathfinder1::leftHandDelay() {
    co_await engine::waitSeconds(T::kJabLive);
    leftHand->requireComponent<engine::Rigidbody>().addForce(leftDirection->transform().forward() * T::kJab, ForceMode::Impulse);
    setBox(leftHitbox, true);
    startRoutine(leftHitboxDelay());
}

engine::Routine Pathfinder1::leftHitboxDelay() {
    co_await engine::waitSeconds(T::kJabLive);
    setBox(leftHitbox, false);
}

void PathFinder::reflect(engine::TypeBuilder<PathFinder>& t) {
    t.field("Waypoint", &PathFinder::Waypoint);
    t.field("Player", &PathFinder::Player);
    t.field("Waypoints", &PathFinder::Waypoints);
    t.field("Enemy1", &PathFinder::Enemy1);
    t.field("Enemy2", &PathFinder::Enemy2);
    t.field("Enemy3", &PathFinder::Enemy3);
}

void PathFinder::onTriggerEnter(engine::Collider& other) {
    if (isPlayer(other)) follow(Waypoint, Player);
}

void PathFinder::onTriggerExit(engine::Collider& other) {
    if (!isPlayer(other)) return;
    Waypoint->transform().setParent(&Waypoints->transform(), true);
    startRoutine(WaypointDelay());
}

engine::Routine PathFinder::WaypointDelay() {
    co_await engine::waitSeconds(0.001f);
    Waypoint->transform().setPosition(transform().position());
}

}  // namespace enemies
