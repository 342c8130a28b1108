/*
 * Calls a host method named by the caller and logs only a failed call.
 */
#include "ads/ov_click_ad.h"

namespace ads {

void OV_ClickAD::reflect(engine::TypeBuilder<OV_ClickAD>&) {}

void OV_ClickAD::ShowAD(engine::Engine& e, const std::string& ADName) {
    if (!e.host().callGuarded(ADName)) e.log().info("接口：" + ADName + "没有实现。");
}

}  // namespace ads
