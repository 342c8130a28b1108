// The component types of this folder, registered by name at start-up.
#include "animator.h"
#include "engine/core/reflect.h"

namespace engine {

void registerAnimTypes() {
    registerType<Animator>();
}

}  // namespace engine
