// Every component type of the engine layer, registered by name in one call.
#pragma once

namespace engine {

/// Registers the component types of every engine folder in this build.
void registerEngineTypes();

}  // namespace engine
