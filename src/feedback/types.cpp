// The component types of this folder, registered by name at start-up.
#include "feedback/feedback.h"

namespace feedback {

void registerTypes() {
    engine::registerType<HitFeedback>();
    engine::registerType<GroundMarker>();
    engine::registerType<BlowFlash>();
    engine::registerType<OffScreenMarks>();
    engine::registerType<EnemyMark>();
    engine::registerType<FeelSwitches>();
}

}  // namespace feedback
