#include "scenes/templates/enemy.h"

#include "bodies/tags.h"
#include "engine/anim/animator.h"
#include "engine/render/render.h"
#include "bodies/guide_walk.h"
#include "bodies/player_fix_coords.h"

namespace scenes {

namespace tags = bodies::tags;

using engine::GameObject;
using engine::Vec3;
namespace T = bodies::tuning;

namespace {

GameObject& fist(engine::Engine& e, const char* name, GameObject& hand, float reach) {
    auto& go = e.createObject(name, &hand);
    go.setLayer(T::kEnemySeek);
    go.setTag(tags::kEnemyFists);
    go.transform().setLocalPosition(T::kFistOffset);
    auto& box = go.addComponent<engine::BoxCollider>();
    box.setSize(T::kEnemyFistBox * reach);
    box.setTrigger(true);
    box.setEnabled(false);
    return go;
}

Vec3 scaled(Vec3 v, Vec3 by) { return {v.x * by.x, v.y * by.y, v.z * by.z}; }

// The held model: the body's shapes, drawn only, leaning back over the fighter's arms.
void heldModel(engine::Engine& e, GameObject& grabbed, engine::Color color, Vec3 build) {
    auto& model = e.createObject("Model", &grabbed);
    model.transform().setLocalPosition(T::kHeldOffset);
    model.transform().setLocalEulerAngles({-20, 0, 0});
    for (const auto& p : T::kBody) {
        auto& go = e.createObject(p.name, &model);
        go.transform().setLocalPosition(p.centre - Vec3{0, T::kBody[T::kHips].centre.y, 0});
        auto& look = go.addComponent<engine::MeshRenderer>();
        look.color = color;
        look.shape = lookOf(p.shape);
        look.size = scaled(p.extent(), build);
    }
}

}  // namespace

namespace {
/// What sets the enemy kinds apart (hit points and punch cadence come from the level file). Each
/// kind has a colour of its own, apart in brightness as well as hue, and a build of its own, so
/// that a scrum is read at a glance: the red standard, the heavy dark and broad, the jabber
/// yellow and slight; the fighter is the only blue one.
struct Kind {
    engine::Color color;
    float speed;  ///< times the standard walking speed
    Vec3 build;   ///< drawn width, height and depth, times the standard
    float reach;  ///< fist volume size
    float range;  ///< attack range, times the standard
    // Gives both fists a HeavyBlow component.
    bool heavyBlow;
};
Kind kindOf(EnemyKind k) {
    switch (k) {
    case EnemyKind::Heavy: return {{0.24f, 0.22f, 0.27f, 1}, 0.72f, {1.4f, 1.12f, 1.3f}, 1.5f, 1.25f, true};
    case EnemyKind::Jabber: return {{1.0f, 0.8f, 0.12f, 1}, 1.35f, {0.84f, 0.92f, 0.84f}, 1.0f, 1.0f, false};
    case EnemyKind::Standard: break;
    }
    return {{0.85f, 0.26f, 0.2f, 1}, 1.0f, {1, 1, 1}, 1.0f, 1.0f, false};
}
}  // namespace

Enemy buildEnemy(engine::Engine& e, const EnemySpec& spec, int index, const EnemyLinks& links) {
    Enemy n;
    const Kind kind = kindOf(spec.kind);
    const engine::Color color = kind.color;
    n.color = color;
    auto scope = e.buildScope();
    n.root = &e.createObject("Enemy" + std::to_string(index));

    n.guide = &e.createObject("FixCoords", n.root);
    n.guide->transform().setPositionAndRotation(spec.spawn + Vec3{0, T::kGuideHeight, 0}, engine::Quat::euler(0, spec.yaw, 0));
    auto& agent = n.guide->addComponent<engine::NavMeshAgent>();
    n.agent = &agent;
    agent.speed = T::kEnemySpeed * kind.speed;
    agent.stoppingDistance = T::kEnemyStop;
    agent.baseOffset = T::kGuideHeight;
    agent.onSpeed = [](engine::NavMeshAgent& a, float v) { bodies::writeForward(a, v); };
    n.guide->addComponent<engine::Animator>();
    auto& rightDir = e.createObject("RightDirection", n.guide);
    rightDir.transform().setLocalEulerAngles({T::kPunchPitch, 0, 0});
    auto& leftDir = e.createObject("LeftDirection", n.guide);
    leftDir.transform().setLocalEulerAngles({T::kPunchPitch, 0, 0});

    n.freeForm = &e.createObject("Enemy", n.root);
    n.body = buildBody(e, *n.freeForm, spec.spawn, spec.yaw, T::kEnemyBody, color);
    // Looks only: the colliders keep the shared body's sizes, so every kind stands and falls alike.
    for (auto* part : n.body.parts)
        for (auto* look : part->getComponentsInChildren<engine::MeshRenderer>(true)) look->size = scaled(look->size, kind.build);
    GameObject& hips = n.hips();
    GameObject& head = n.head();
    head.addComponent<engine::ConstantForce>().force = {0, T::kHeadLift, 0};
    head.getComponent<engine::Rigidbody>()->setConstraints(engine::FreezeRotation);
    hips.getComponent<engine::Rigidbody>()->setConstraints(engine::FreezePosition);
    auto& pin = hips.addComponent<bodies::PlayerFixCoords>();
    pin.hips = &hips;
    pin.PlayerFix = n.guide;
    pin.MenuSc = links.canvas;  // an enemy's fall-out scores; it shows no loss panel
    auto& pose = hips.addComponent<bodies::PosePin>();
    pose.guide = n.guide;
    for (auto* part : n.body.parts) pose.parts.push_back(part);
    auto& rest = hips.addComponent<bodies::FallOutRest>();
    for (auto* part : n.body.parts) rest.parts.push_back(part);

    auto& ctl = n.guide->addComponent<enemies::EnemyController>();
    n.controller = &ctl;
    ctl.Head = &head;
    ctl.FixCoords = n.guide;
    ctl.rightLeg = &n.body.part(T::kThighR);
    ctl.leftLeg = &n.body.part(T::kThighL);
    ctl.Hips = &hips;
    auto& gait = n.guide->addComponent<enemies::EnemyGait>();
    gait.controller = &ctl;
    gait.face = links.player;
    pose.controller = &ctl;

    const Vec3 feetFromHips{0, -T::kBody[T::kHips].centre.y, 0};
    // The body colliders the posture switches; they ride on the guide (no body, nothing to
    // sweep) and touch nothing, the ragdoll's own parts being what collides.
    n.col = &e.createObject("Col", n.guide);
    n.col->setLayer(T::kEnemyCol);
    auto& colCapsule = n.col->addComponent<engine::CapsuleCollider>();
    colCapsule.setTrigger(true);
    colCapsule.setRadius(0.16f);
    colCapsule.setHeight(0.7f);
    colCapsule.setCenter({0, 0.3f + T::kHipsAboveGuide, 0});
    auto& colSphere = n.col->addComponent<engine::SphereCollider>();
    colSphere.setTrigger(true);
    colSphere.setRadius(0.12f);
    colSphere.setCenter({0, 0.67f + T::kHipsAboveGuide, 0});

    n.rightFist = &fist(e, "RightFist", n.body.part(T::kForearmR), kind.reach);
    n.leftFist = &fist(e, "LeftFist", n.body.part(T::kForearmL), kind.reach);
    if (kind.heavyBlow)
        for (GameObject* f : {n.rightFist, n.leftFist}) f->addComponent<enemies::HeavyBlow>().facing = n.guide;
    auto& arms = hips.addComponent<bodies::ArmRest>();
    arms.chest = &n.body.part(T::kChest);
    arms.arms = {&n.body.part(T::kUpperArmL), &n.body.part(T::kForearmL), &n.body.part(T::kUpperArmR), &n.body.part(T::kForearmR)};
    arms.fists = {n.leftFist, n.rightFist};
    arms.dampPunch = false;  // a jab at full reach: the fighter stands at the stopping distance

    n.hitObject = &e.createObject("EnemyFall", &hips);
    n.hitObject->setLayer(T::kEnemyHit);
    n.hitObject->transform().setLocalPosition(feetFromHips);
    auto& hitVolume = n.hitObject->addComponent<engine::CapsuleCollider>();
    hitVolume.setTrigger(true);
    hitVolume.setRadius(T::kHitVolumeRadius);
    hitVolume.setHeight(T::kHitVolumeHeight);
    hitVolume.setCenter({0, 0.1f + T::kHitVolumeHeight / 2, 0});

    n.grabbed = &e.createObject("Grabbed", n.root);
    heldModel(e, *n.grabbed, color, kind.build);
    n.grabbed->addComponent<enemies::EnemyGrab>().Player = links.player;
    auto& carrier = n.grabbed->addComponent<enemies::HeldCarrier>();
    carrier.freeForm = n.freeForm;
    carrier.hips = &hips;
    carrier.thrower = links.thrower;
    n.grabbed->setActive(false);

    // The target point starts on the fighter: the enemy comes for it.
    n.waypoint = &e.createObject("Waypoint" + std::to_string(index), links.player);
    agent.target = n.waypoint;

    n.colforStop = &e.createObject("colforStop", n.guide);
    n.attackRange = &e.createObject("AttackRange", n.colforStop);
    n.attackRange->setLayer(T::kEnemySeek);
    auto& range = n.attackRange->addComponent<engine::SphereCollider>();
    range.setTrigger(true);
    range.setRadius(T::kAttackRange * kind.range);
    auto& pursuit = n.attackRange->addComponent<enemies::Pathfinder1>();
    n.pursuit = &pursuit;
    pursuit.Waypoint = n.waypoint;
    pursuit.Player = links.player;
    pursuit.Waypoints = links.waypoints;
    pursuit.leftHand = &n.body.part(T::kForearmL);
    pursuit.rightHand = &n.body.part(T::kForearmR);
    pursuit.leftDirection = &leftDir;
    pursuit.rightDirection = &rightDir;
    pursuit.hitCounter = spec.hitCounter;
    pursuit.hitIndex = spec.hitIndex;
    pursuit.rightHitbox = n.rightFist;
    pursuit.leftHitbox = n.leftFist;

    auto& fall = n.hitObject->addComponent<enemies::EnemyFall>();
    n.fall = &fall;
    fall.hips = &hips;
    fall.Head = &head;
    fall.fixCoords = n.guide;
    fall.Col = n.col;
    fall.colforStop = n.colforStop;
    fall.Player = links.player;
    fall.enemyController = n.guide;
    fall.Enemy = n.freeForm;
    fall.Grabbed = n.grabbed;
    fall.playerThrower = links.thrower;
    for (auto* part : n.body.parts) fall.throwCols.push_back(part);
    fall.hitEffect = links.hitEffect;
    fall.Hp = spec.hp;
    fall.fist1 = n.rightFist;
    fall.fist2 = n.leftFist;
    return n;
}

}  // namespace scenes
