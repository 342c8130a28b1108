/*
 * Calls VornADManager::ShowADOnFinish whenever the component is enabled, keeping no state of its
 * own.
 */
#include "ads/show_ad_on_finish.h"

#include "ads/vorn_ad_manager.h"

namespace ads {

void ShowADOnFinish::reflect(engine::TypeBuilder<ShowADOnFinish>&) {}

void ShowADOnFinish::onEnable() { VornADManager::ShowADOnFinish(engine()); }

}  // namespace ads
