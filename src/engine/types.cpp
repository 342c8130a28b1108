// One list of the engine folders' type registrations: the folders with types of their own, as
// the build lists them (engine_parts.inc, one RAGBRAWL_ENGINE_PART(Name) a folder).
#include "engine/types.h"

#include "engine/core/component.h"

namespace engine {

#define RAGBRAWL_ENGINE_PART(Name) void register##Name##Types();
#include "engine_parts.inc"
#undef RAGBRAWL_ENGINE_PART

void registerEngineTypes() {
    registerCoreTypes();
#define RAGBRAWL_ENGINE_PART(Name) register##Name##Types();
#include "engine_parts.inc"
#undef RAGBRAWL_ENGINE_PART
}

}  // namespace engine
