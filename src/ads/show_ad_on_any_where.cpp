/*
 * Hands the placement function to bindEveryControl in start(), while setUp() zeroes the transform
 * and gives the object its fixed name.
 */
#include "ads/show_ad_on_any_where.h"

#include "ads/vorn_ad_manager.h"
#include "ads/vorn_kuozhan.h"

namespace ads {

void ShowADOnAnyWhere::reflect(engine::TypeBuilder<ShowADOnAnyWhere>&) {}

void ShowADOnAnyWhere::setUp() {
    Vorn_KuoZhan::Zero(transform());
    gameObject().setName("ShowADOnAnyWhere");
}

void ShowADOnAnyWhere::start() { bindEveryControl(engine(), bound, &VornADManager::ShowADOnAnyWhere); }

}  // namespace ads
