/*
 * Builds the fighter as separate branches under one root: a guide that the mover walks, a ragdoll
 * body, and a frame for the head. The pin, pose and arm components on the hips hold pointers into
 * these branches and tie them together. The body is built first because the trigger volumes hang
 * from its hips and forearms, and the controller and fall components come last because they take
 * pointers to those volumes. The result holds plain pointers to what was built, along with the
 * body.
 */
#include "scenes/templates/fighter.h"

#include "bodies/guide_walk.h"
#include "bodies/tags.h"
#include "engine/anim/animator.h"
#include "engine/physics/mover.h"
#include "engine/render/render.h"
#include "scenes/templates/enemy.h"

namespace scenes {

namespace tags = bodies::tags;

using engine::GameObject;
using engine::Vec3;
namespace T = bodies::tuning;

namespace {

// Makes a trigger box that rides on its parent, `at` being in the parent's local space. `active`
// switches the whole object, not just the box.
GameObject& volume(engine::Engine& e, const char* name, GameObject& parent, Vec3 size, Vec3 at, const char* tag, bool active) {
    auto& go = e.createObject(name, &parent);
    go.setLayer(T::kFighterVolumes);
    go.setTag(tag);
    go.transform().setLocalPosition(at);
    auto& box = go.addComponent<engine::BoxCollider>();
    box.setSize(size);
    box.setTrigger(true);
    go.setActive(active);
    return go;
}

// Both callers place the object at the feet. The centre is raised by half the height plus 0.1, so
// the lower end stays 0.1 above the feet whatever the height constant is.
engine::CapsuleCollider& bodyCapsule(GameObject& go) {
    auto& c = go.addComponent<engine::CapsuleCollider>();
    c.setTrigger(true);
    c.setRadius(T::kBodyVolumeRadius);
    c.setHeight(T::kBodyVolumeHeight);
    c.setCenter({0, 0.1f + T::kBodyVolumeHeight / 2, 0});
    return c;
}

}  // namespace

// The build scope lasts until the return, so all objects are made and wired inside it.
Fighter buildFighter(engine::Engine& e, Vec3 feet, float yaw, engine::TemplatePtr hitEffect) {
    Fighter f;
    auto scope = e.buildScope();
    f.root = &e.createObject("Fighter");

    // The guide walks; the body hangs from it.
    f.guide = &e.createObject("FixCoords", f.root);
    // The guide's origin is offset from the floor by kGuideHeight; whatever hangs on the guide and
    // is meant to reach the feet must subtract it again.
    f.guide->transform().setPositionAndRotation(feet + Vec3{0, T::kGuideHeight, 0}, engine::Quat::euler(0, yaw, 0));
    auto& mover = f.guide->addComponent<engine::CharacterMover>();
    mover.speed = T::kWalkSpeed;
    mover.turnSpeed = T::kTurnSpeed;
    mover.acceleration = T::kWalkAcceleration;
    mover.radius = T::kMoverRadius;
    mover.height = T::kMoverHeight;
    // In world height the bottom is feet + kGuideHeight + (kMoverHeight / 2 - kGuideHeight) -
    // kMoverHeight / 2, which leaves just the feet.
    mover.center = {0, T::kMoverHeight / 2 - T::kGuideHeight, 0};  // the capsule stands on the feet
    // The lambda captures nothing, so it can outlive this function without holding on to its
    // locals.
    mover.onSpeed = [](engine::CharacterMover& m, float v) { bodies::writeForward(m, v); };
    f.guide->addComponent<engine::Animator>();

    // No local offset or rotation is set, so the throw point and punch directions below follow the
    // guide's place and facing.
    f.player = &e.createObject("Player", f.guide);
    f.player->addComponent<engine::Animator>();
    f.thrower = &e.createObject("playerThrower", f.player);
    f.thrower->transform().setLocalPosition(T::kThrower);
    // The right side is at negative x and the left at positive x, with the same height and pitch.
    // Swapping the signs would cross the punches over.
    auto& rightDir = e.createObject("RightDirection", f.player);
    rightDir.transform().setLocalPosition({-0.23f, 0.9f, 0});
    rightDir.transform().setLocalEulerAngles({T::kPunchPitch, 0, 0});
    auto& leftDir = e.createObject("LeftDirection", f.player);
    leftDir.transform().setLocalPosition({0.23f, 0.9f, 0});
    leftDir.transform().setLocalEulerAngles({T::kPunchPitch, 0, 0});

    // The body is a sibling of the guide, not its child: the guide's transform does not carry it,
    // and the link is made by the components on the hips.
    auto& bodyRoot = e.createObject("Body", f.root);
    f.body = buildBody(e, bodyRoot, feet, yaw, T::kFighterBody, {0.2f, 0.45f, 0.9f, 1});
    // Behind a wall or a crowd the player still sees where the fighter is and how it stands.
    for (auto* look : bodyRoot.getComponentsInChildren<engine::MeshRenderer>(true)) look->showThrough = true;
    GameObject& hips = f.hips();
    GameObject& head = f.head();
    // The forearm parts serve as the hands; fists, grab and throw volumes sit on them at
    // kFistOffset.
    GameObject& rightHand = f.body.part(T::kForearmR);
    GameObject& leftHand = f.body.part(T::kForearmL);

    // The head's local rotation is reset every frame: its parent frame turns with the guide.
    auto& headFrame = e.createObject("HeadFrame", f.root);
    // This takes the head out of Body, so the loop over the body's renderers has to run first, or
    // the head would not show through walls.
    head.transform().setParent(&headFrame.transform(), true);
    head.addComponent<engine::ConstantForce>().force = {0, T::kHeadLift, 0};
    // Head and hips are held in opposite ways: the head may move but not turn, while the hips may
    // turn but are not moved by forces.
    head.getComponent<engine::Rigidbody>()->setConstraints(engine::FreezeRotation);
    hips.getComponent<engine::Rigidbody>()->setConstraints(engine::FreezePosition);
    rightHand.addComponent<engine::ConstantForce>();
    leftHand.addComponent<engine::ConstantForce>();

    f.pin = &hips.addComponent<bodies::PlayerFixCoords>();
    f.pin->hips = &hips;
    f.pin->PlayerFix = f.guide;
    auto& pose = hips.addComponent<bodies::PosePin>();
    pose.guide = f.guide;
    pose.headFrame = &headFrame;
    pose.head = &head;
    auto& arms = hips.addComponent<bodies::ArmRest>();
    arms.chest = &f.body.part(T::kChest);
    // Left comes before right, and the upper arm before the forearm. The fists and reaches, filled
    // in once their volumes exist, also go left first.
    arms.arms = {&f.body.part(T::kUpperArmL), &leftHand, &f.body.part(T::kUpperArmR), &rightHand};

    // Volumes on the hips, their origin at the feet.
    const Vec3 feetFromHips{0, -T::kBody[T::kHips].centre.y, 0};
    // The hips' origin is centre.y above the feet, so a child at -centre.y lands on them: 0.9 up,
    // then 0.9 down. Being children of the hips, these volumes tilt with them.
    f.colPlayer = &e.createObject(tags::kColPlayer, &hips);
    f.colPlayer->setLayer(T::kFighterVolumes);
    f.colPlayer->transform().setLocalPosition(feetFromHips);
    bodyCapsule(*f.colPlayer);
    f.hitObject = &e.createObject("PlayerHit", &hips);
    f.hitObject->setLayer(T::kFighterVolumes);
    f.hitObject->transform().setLocalPosition(feetFromHips);
    bodyCapsule(*f.hitObject);
    // The box is centred on the feet, so half its height reaches below them, and it is active from
    // the start.
    auto& sensor = volume(e, "JumpSensor", hips, T::kJumpSensor, feetFromHips, tags::kUntagged, true);
    f.jump = &sensor.addComponent<fighter::Jump>();
    // The jump impulse goes to a light body on the guide, which the mover turns into its own
    // upward speed: the pinned hips, and the body hanging from them, go up with the guide.
    auto& jumpBody = e.createObject("JumpBody", f.guide);
    auto& jumpRb = jumpBody.addComponent<engine::Rigidbody>();
    jumpRb.setMass(T::kJumpMass);
    jumpRb.setUseGravity(false);
    jumpRb.setConstraints(engine::FreezeRotation);
    // The mover and Jump must be given the same body, or the impulse would never reach the mover.
    mover.jumpBody = &jumpRb;
    // Here PlayerFix is the light body, unlike the pin's field of that name, which is the guide.
    f.jump->PlayerFix = &jumpBody;

    // Fists, grab and throw volumes on the forearms, around the hand end.
    f.rightFist = &volume(e, "RightFist", rightHand, T::kFistBox, T::kFistOffset, tags::kPlayerFists, true);
    f.leftFist = &volume(e, "LeftFist", leftHand, T::kFistBox, T::kFistOffset, tags::kPlayerFists, true);
    // At rest a fist is an active object with its box disabled, while grab and throw volumes are
    // inactive objects. Code that turns one on has to undo the matching switch.
    f.rightFist->getComponent<engine::BoxCollider>()->setEnabled(false);
    f.leftFist->getComponent<engine::BoxCollider>()->setEnabled(false);
    arms.fists = {f.leftFist, f.rightFist};
    f.rightGrab = &volume(e, tags::kRightGrab, rightHand, T::kGrabBox, T::kFistOffset, tags::kGrabs, false);
    f.leftGrab = &volume(e, tags::kLeftGrab, leftHand, T::kGrabBox, T::kFistOffset, tags::kGrabs, false);
    // Same box and offset as the grabs, but untagged, so a test for the grab tag does not match
    // them.
    f.rightThrow = &volume(e, tags::kRightThrow, rightHand, T::kGrabBox, T::kFistOffset, tags::kUntagged, false);
    f.leftThrow = &volume(e, tags::kLeftThrow, leftHand, T::kGrabBox, T::kFistOffset, tags::kUntagged, false);
    arms.reaches = {f.leftGrab, f.rightGrab, f.leftThrow, f.rightThrow};

    auto& pc = f.root->addComponent<fighter::PlayerController>();
    f.controller = &pc;
    pc.forcePower = T::kForcePower;
    pc.rightHand = &rightHand;
    pc.leftHand = &leftHand;
    pc.Player = f.player;
    pc.rightDirection = &rightDir;
    pc.leftDirection = &leftDir;
    pc.rightLeg = &f.body.part(T::kThighR);
    pc.leftLeg = &f.body.part(T::kThighL);
    pc.fixCoords = f.guide;
    pc.rightHitbox = f.rightFist;
    pc.leftHitbox = f.leftFist;
    pc.leftGrab = f.leftGrab;
    pc.rightGrab = f.rightGrab;
    pc.leftThrow = f.leftThrow;
    pc.rightThrow = f.rightThrow;
    // A grab that catches nothing drops the arms: the player sees the miss.
    f.root->addComponent<fighter::EmptyGrab>().controller = &pc;

    auto& fall = f.hitObject->addComponent<fighter::PlayerFall>();
    f.fall = &fall;
    f.hitObject->addComponent<fighter::BlowTaker>().hips = hips.getComponent<engine::Rigidbody>();
    fall.hips = &hips;
    fall.Head = &head;
    fall.fixCoords = f.guide;
    fall.Col = f.colPlayer;
    fall.Player = f.player;
    fall.leftHand = &leftHand;
    fall.rightHand = &rightHand;
    fall.playerControl = f.root;
    // The template is moved from here; `hitEffect` must not be used after this line.
    fall.hitEffect = std::move(hitEffect);
    hips.addComponent<fighter::FallRelay>().fall = &fall;
    // Its ring on the floor, the blue of its body but brighter: found at a glance in a crowd.
    f.marker = &feedback::buildGroundMarker(e, *f.root, hips, {0.4f, 1.0f, 1.4f, 1}, 0.5f, T::kArenaLayer);
    auto& rest = hips.addComponent<bodies::FallOutRest>();
    // The list comes from the body's parts, not from the hierarchy, so it does not matter that the
    // head has moved to another parent.
    for (auto* part : f.body.parts) rest.parts.push_back(part);
    return f;
}

}  // namespace scenes
