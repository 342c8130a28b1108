// The component types of this folder, registered by name at start-up.
#include "breakables/breakables.h"

namespace breakables {

void registerTypes() {
    engine::registerType<CrashedGlass>();
    engine::registerType<Debris>();
    engine::registerType<CrashGrabbed>();
    engine::registerType<PowerUpButton>();
    engine::registerType<SpawnGlass>();
    engine::registerType<SpawnGlass90>();
}

}  // namespace breakables
