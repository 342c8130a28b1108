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
    engine::registerType<DamageNumManager>();
}

void resetStatics() {
    DamageNumManager::instance.reset();
    Cues::blowLanded.clear();
    Cues::blowTaken.clear();
    Cues::punchThrown.clear();
    Cues::handsClosed.clear();
    Cues::glassBroke.clear();
}

}  // namespace feedback
