// The fighter guide's walk as its body shows it: the speed the guide's mover made is the
// guide's Animator "Forward" (0…1), which the arms, the gait and the step sounds read.
#pragma once
#include "engine/physics/mover.h"

namespace fighter {

/// The guide's mover's `onSpeed`: writes "Forward" on the Animator of the mover's object.
void writeForward(engine::CharacterMover& mover, float speed);

}  // namespace fighter
