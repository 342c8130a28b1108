// A guide's walk as its body shows it: the speed the guide's mover (the fighter's) or crowd
// agent (an enemy's) made is the guide's Animator "Forward" (0…1), which the arms, the gaits and
// the step sounds read.
#pragma once
#include "engine/nav/navigation.h"
#include "engine/physics/mover.h"

namespace bodies {

/// The guide's `onSpeed`: writes "Forward" on the Animator of the walker's object.
void writeForward(engine::CharacterMover& mover, float speed);
void writeForward(engine::NavMeshAgent& agent, float speed);

}  // namespace bodies
