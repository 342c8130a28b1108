// The publisher's ad placement framework: placements and rewarded videos through the host activity.
#pragma once

#include "ads/vorn_ad_manager.h"
#include "ads/vorn_kuozhan.h"
#include "ads/vorn_reward_manager.h"

namespace ads {

/// Registers this folder's component types by name.
void registerTypes();

}  // namespace ads
