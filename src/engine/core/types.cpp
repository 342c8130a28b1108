// The component types of this folder, registered by name at start-up.
#include "component.h"
#include "engine.h"  // GameObject::addComponent, which the type's factory instantiates
#include "engine/core/reflect.h"

namespace engine {

void registerCoreTypes() {
    registerType<Component>();
}

}  // namespace engine
