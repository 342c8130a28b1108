/*
 * Counts presses on the object and, past a threshold, turns the chosen enum value into a host
 * method name and calls it.
 */
#include "ads/click_ad.h"

#include <array>

namespace ads {

namespace {
// Indexed by the ADClass value, so the order here must follow the enum.
constexpr std::array<std::string_view, 7> kNames = {"ShowTestNative", "ShowTestTable", "ShowADOnPlay", "ShowADOnAnyWhere",
                                                    "ShowOPPO",       "ShowVIVO",      "ShowOV"};
}

std::string_view adClassName(ADClass c) {
    int i = static_cast<int>(c);
    return i >= 0 && i < static_cast<int>(kNames.size()) ? kNames[static_cast<std::size_t>(i)] : std::string_view();
}

void ClickAD::reflect(engine::TypeBuilder<ClickAD>& t) {
    t.field("_adtype", &ClickAD::_adtype);
    t.field("弹出广告的点击次数", &ClickAD::弹出广告的点击次数);
    t.field("ClickTime", &ClickAD::ClickTime);
    t.op("ShowAD", &ClickAD::ShowAD);
}

void ClickAD::ShowAD() {
    std::string_view name = adClassName(_adtype);
    if (name.empty()) return;
    host().callGuarded(std::string(name));
}

void ClickAD::onPointerDown(engine::PointerEventData&) {
    ++ClickTime;
    // The test is strict and follows the increment: with a threshold of 2, presses 1 and 2 pass
    // and the third asks and restarts the count.
    if (ClickTime > 弹出广告的点击次数) {
        ClickTime = 0;
        ShowAD();
    }
}

}  // namespace ads
