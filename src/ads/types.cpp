// The component types of this folder, registered by name at start-up.
#include "ads/ads.h"

namespace ads {

void registerTypes() {
    engine::registerType<VornADManager>();
    engine::registerType<VornRewardManager>();
}

}  // namespace ads
