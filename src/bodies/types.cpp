// The component types of this folder, registered by name at start-up.
#include "bodies/bodies.h"

namespace bodies {

void registerTypes() {
    engine::registerType<PosePin>();
    engine::registerType<ArmRest>();
    engine::registerType<FallOutRest>();
    engine::registerType<PlayerFixCoords>();
}

void resetStatics() { MatchPoint::scored.clear(); }

}  // namespace bodies
