/*
 * Binds controls to VornADManager::ShowADOnPlay in start(); setUp() zeroes the transform and fixes
 * the object's name.
 */
#include "ads/show_ad_on_play.h"

#include "ads/vorn_ad_manager.h"
#include "ads/vorn_kuozhan.h"

namespace ads {

void ShowADOnPlay::reflect(engine::TypeBuilder<ShowADOnPlay>&) {}

void ShowADOnPlay::setUp() {
    Vorn_KuoZhan::Zero(transform());
    gameObject().setName("ShowADOnPlay");
}

void ShowADOnPlay::start() { bindEveryControl(engine(), bound, &VornADManager::ShowADOnPlay); }

}  // namespace ads
