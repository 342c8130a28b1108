/*
 * Counts presses on its object and, once the count passes the set number, asks the host for the
 * placement chosen in _adtype. adClassName turns that choice into the host method's name through a
 * table indexed by the enum value.
 */
#include "ads/click_ad.h"

#include <array>

#include "ads/placements.h"

namespace ads {

namespace {
// Each enumerator's host method: its own name, so ShowTestTable is not "ShowTestChaPing" here.
constexpr std::array<HostMethod, 7> kMethods = {HostMethod::ShowTestNative, HostMethod::ShowTestTable, HostMethod::ShowADOnPlay,
                                                HostMethod::ShowADOnAnyWhere, HostMethod::ShowOPPO, HostMethod::ShowVIVO,
                                                HostMethod::ShowOV};
}

// The entries of kMethods must stay in ADClass order; a value outside the table gives an empty
// name, on which ShowAD does nothing.
std::string_view adClassName(ADClass c) {
    int i = static_cast<int>(c);
    return i >= 0 && i < static_cast<int>(kMethods.size()) ? hostName(kMethods[static_cast<std::size_t>(i)]) : std::string_view();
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
    askGuarded(engine(), name);
}

void ClickAD::onPointerDown(engine::PointerEventData&) {
    ++ClickTime;
    // With 弹出广告的点击次数 at 2, presses one and two pass and the third (3 > 2) asks; at 0 every press
    // asks.
    if (ClickTime > 弹出广告的点击次数) {
        ClickTime = 0;
        ShowAD();
    }
}

}  // namespace ads
