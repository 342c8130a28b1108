// Feedback: what makes a fight feel like one (hit-stops, shakes, flashes and the fight's sounds).
#pragma once

#include "feedback/hit_feedback.h"

namespace feedback {

/// Registers this folder's component types by name.
void registerTypes();

}  // namespace feedback
