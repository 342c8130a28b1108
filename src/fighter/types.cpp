// The component types of this folder, registered by name at start-up.
#include "fighter/fighter.h"

namespace fighter {

void registerTypes() {
    engine::registerType<Jump>();
    engine::registerType<ForcePlayer>();
    engine::registerType<PlayerController>();
    engine::registerType<PlayerFall>();
    engine::registerType<BlowTaker>();
    engine::registerType<EmptyGrab>();
    engine::registerType<FallRelay>();
}

}  // namespace fighter
