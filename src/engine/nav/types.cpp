// The component types of this folder, registered by name at start-up.
#include "navigation.h"
#include "engine/core/reflect.h"

namespace engine {

void registerNavTypes() {
    registerType<NavMeshAgent>();
}

}  // namespace engine
