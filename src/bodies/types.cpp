// The component types of this folder, registered by name at start-up.
#include "bodies/bodies.h"

namespace bodies {

void registerTypes() {
    engine::registerType<PosePin>();
    engine::registerType<ArmRest>();
    engine::registerType<FallOutRest>();
}

}  // namespace bodies
