/*
 * Both overloads pass the walker's own object to one helper, which sets its Animator's "Forward"
 * and does nothing where there is no Animator.
 */
#include "bodies/guide_walk.h"

#include "engine/anim/animator.h"

namespace bodies {

namespace {
void forward(engine::GameObject& guide, float speed) {
    if (auto* a = guide.getComponent<engine::Animator>()) a->setFloat("Forward", speed);
}
}  // namespace

void writeForward(engine::CharacterMover& mover, float speed) { forward(mover.gameObject(), speed); }
void writeForward(engine::NavMeshAgent& agent, float speed) { forward(agent.gameObject(), speed); }

}  // namespace bodies
