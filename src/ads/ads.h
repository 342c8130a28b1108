// The publisher's ad placement framework: placements and rewarded videos through the host
// activity, the button binder, drop-in placement triggers and the service entries.
#pragma once

#include "ads/ad_list.h"
#include "ads/ad_tools.h"
#include "ads/clean_package_data.h"
#include "ads/click_ad.h"
#include "ads/email_manager.h"
#include "ads/more_game_manager.h"
#include "ads/ov_click_ad.h"
#include "ads/placements.h"
#include "ads/play_video_icon.h"
#include "ads/policy_manager.h"
#include "ads/show_ad_manager.h"
#include "ads/show_ad_on_any_where.h"
#include "ads/show_ad_on_finish.h"
#include "ads/show_ad_on_play.h"
#include "ads/show_loading_image.h"
#include "ads/touch_detection.h"
#include "ads/vorn_ad_manager.h"
#include "ads/vorn_kuozhan.h"
#include "ads/vorn_reward_manager.h"

namespace ads {

/// Registers this folder's component types by name.
void registerTypes();
/// Puts this folder's class-wide state (single instances, shared events, settings) back as
/// a fresh run has it; every such member is reset here, beside the type list.
void resetStatics();

}  // namespace ads
