// The component types of this folder, registered by name at start-up.
#include "audio.h"
#include "engine/core/reflect.h"

namespace engine {

void registerAudioTypes() {
    registerType<AudioSource>();
}

}  // namespace engine
