// A point for the match: an enemy knocked out, a body dropped into the fall-out zone. The body
// that earns it raises `scored` with the object carrying the match's controller (its "MenuSc");
// the match, a layer above, adds it to its score.
#pragma once
#include "engine/core/engine.h"

namespace bodies {

struct MatchPoint {
    static inline engine::Event<engine::GameObject&> scored;
};

}  // namespace bodies
