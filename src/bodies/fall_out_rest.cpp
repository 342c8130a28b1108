/*
 * Waits until the PlayerFixCoords on the same object has no guide, adds up frame time, then turns
 * off the listed parts' colliders and rigidbodies.
 */
#include "bodies/fall_out_rest.h"

#include "engine/physics/physics.h"
#include "bodies/player_fix_coords.h"

namespace bodies {

using engine::GameObject;

void FallOutRest::reflect(engine::TypeBuilder<FallOutRest>& t) {
    t.field("parts", &FallOutRest::parts);
    t.field("after", &FallOutRest::after);
    t.field("fallen", &FallOutRest::fallen);
}

void FallOutRest::update() {
    auto* pin = gameObject().getComponent<PlayerFixCoords>();
    if (!pin || pin->PlayerFix) return;
    fallen += time().deltaTime;
    if (fallen < after) return;
    for (auto& p : parts) {
        GameObject* part = p.get();
        if (!part) continue;
        for (auto* c : part->getComponentsInChildren<engine::Collider>(true)) c->setEnabled(false);
        if (auto* rb = part->getComponent<engine::Rigidbody>()) rb->setEnabled(false);
    }
    // Ends the updates, so the shutdown above runs once.
    setEnabled(false);
}

}  // namespace bodies
