// The component types of this folder, registered by name at start-up.
#include "uikit/uikit.h"

namespace uikit {

void registerTypes() {
    engine::registerType<VornTipeManager>();
}

}  // namespace uikit
