// What the fight tells its feedback. The folders above raise these where the thing happens (the
// match grades a blow on an enemy, the fighter's health takes one, the fighter's hands punch or
// grab, a pane breaks); HitFeedback hears them, so the feedback needs none of those folders.
#pragma once
#include "engine/core/engine.h"

namespace feedback {

/// How much a blow on an enemy did (HitFeedback::lastGrade's values).
enum class BlowGrade { Hit = 1, KnockOut = 2, Last = 3 };

struct Cues {
    /// The fighter's blow landed on an enemy: where the fist met the body, and what it did.
    static inline engine::Event<engine::Vec3, BlowGrade> blowLanded;
    /// A blow landed on the fighter, on the body at `at`; `heavy`, a heavy's.
    static inline engine::Event<engine::Vec3, bool> blowTaken;
    /// The fighter's fist volume switched on: a punch thrown.
    static inline engine::Event<> punchThrown;
    /// The fighter's hands closed (true) or opened (false).
    static inline engine::Event<bool> handsClosed;
    /// A glass pane broke at this point.
    static inline engine::Event<engine::Vec3> glassBroke;
};

}  // namespace feedback
