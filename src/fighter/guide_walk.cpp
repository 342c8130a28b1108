/*
 * Passes the mover's speed to the Animator value that PlayerController::update() checks before
 * striding.
 */
#include "fighter/guide_walk.h"

#include "engine/anim/animator.h"

namespace fighter {

void writeForward(engine::CharacterMover& mover, float speed) {
    if (auto* a = mover.gameObject().getComponent<engine::Animator>()) a->setFloat("Forward", speed);
}

}  // namespace fighter
