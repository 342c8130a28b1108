/*
 * Moves a prop between the hand and the physics, driven by the names of the trigger objects that
 * touch it. A grab makes the body kinematic and parents it to that hand; a throw parents it to
 * Grabbed, makes the body dynamic again and pushes it along the player's forward. The throw also
 * tags the prop as fists, and a timed routine takes the tag off again.
 */
#include "enemies/picked_item.h"

#include "bodies/tags.h"
#include "bodies/tuning.h"
#include "engine/physics/physics.h"

namespace enemies {

namespace tags = bodies::tags;
namespace T = bodies::tuning;

void PickedItem::reflect(engine::TypeBuilder<PickedItem>& t) {
    t.field("leftHand", &PickedItem::leftHand);
    t.field("rightHand", &PickedItem::rightHand);
    t.field("playerController", &PickedItem::playerController);
    t.field("Grabbed", &PickedItem::Grabbed);
    t.field("Player", &PickedItem::Player);
}

void PickedItem::onTriggerEnter(engine::Collider& other) {
    const std::string& name = other.gameObject().name();
    if (name == tags::kRightGrab) hold(rightHand);
    if (name == tags::kLeftGrab) hold(leftHand);
    if (name == tags::kLeftThrow) release();
    if (name == tags::kRightThrow) release();
}

void PickedItem::hold(engine::Ref<engine::GameObject>& hand) {
    gameObject().requireComponent<engine::Rigidbody>().setKinematic(true);
    gameObject().requireComponent<engine::MeshCollider>().setTrigger(true);
    transform().setParent(&hand->transform(), true);
}

void PickedItem::release() {
    transform().setParent(&Grabbed->transform(), true);
    auto& body = gameObject().requireComponent<engine::Rigidbody>();
    body.setKinematic(false);
    gameObject().requireComponent<engine::MeshCollider>().setTrigger(false);
    // Forces do not move a kinematic body, so the impulse has to come after setKinematic(false).
    body.addForce(Player->transform().forward() * T::kPropThrow, engine::ForceMode::Impulse);
    gameObject().setTag(tags::kPlayerFists);
    startRoutine(tagDelay());
}

engine::Routine PickedItem::tagDelay() {
    co_await engine::waitSeconds(T::kPropHurts);
    gameObject().setTag(tags::kUntagged);
}

}  // namespace enemies
