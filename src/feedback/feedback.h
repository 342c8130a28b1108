// Feedback: what makes a fight feel like one (hit-stops, shakes, flashes and the fight's sounds)
// and easy to read (the fighter's ring on the floor, a flash where a blow lands, marks at the
// screen's edge towards enemies out of view).
#pragma once

#include "feedback/blow_flash.h"
#include "feedback/cues.h"
#include "feedback/damage_num_manager.h"
#include "feedback/feel_switches.h"
#include "feedback/ground_marker.h"
#include "feedback/hit_feedback.h"
#include "feedback/off_screen_marks.h"

namespace feedback {

/// Registers this folder's component types by name.
void registerTypes();
/// Puts this folder's class-wide state (single instances, shared events, settings) back as
/// a fresh run has it; every such member is reset here, beside the type list.
void resetStatics();

}  // namespace feedback
