/*
 * Watches both grab volumes for the frame in which the last one goes off and, if nothing was
 * caught, puts the grab state back to free.
 */
#include "fighter/empty_grab.h"

#include "engine/physics/physics.h"
#include "feedback/cues.h"
#include "fighter/player_controller.h"

namespace fighter {

void EmptyGrab::reflect(engine::TypeBuilder<EmptyGrab>& t) { t.field("controller", &EmptyGrab::controller); }

void EmptyGrab::update() {
    PlayerController* pc = controller.get();
    if (!pc) return;
    bool now = false;
    for (auto* grab : {pc->leftGrab.get(), pc->rightGrab.get()}) now = now || (grab && grab->activeSelf());
    // pickIndex turns 1 on the press, before anything is caught, so holds() is what tells a miss
    // from a catch.
    if (reaching && !now && pc->pickIndex == 1 && !pc->holds()) {
        pc->pickIndex = 0;
        feedback::Cues::handsClosed.raise(false);
        for (auto* hand : {pc->rightHand.get(), pc->leftHand.get()})
            if (hand)
                if (auto* lift = hand->getComponent<engine::ConstantForce>()) lift->force = {0, 0, 0};
    }
    reaching = now;
}

}  // namespace fighter
