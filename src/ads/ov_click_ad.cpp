/*
 * Passes a placement name straight to askGuarded and logs a note only when that returns false.
 */
#include "ads/ov_click_ad.h"

#include "ads/placements.h"

namespace ads {

void OV_ClickAD::reflect(engine::TypeBuilder<OV_ClickAD>&) {}

void OV_ClickAD::ShowAD(engine::Engine& e, const std::string& ADName) {
    if (!askGuarded(e, ADName)) e.log().info("接口：" + ADName + "没有实现。");
}

}  // namespace ads
