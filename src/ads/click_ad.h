// ClickAD: asks for a chosen placement after a set number of presses on its own object.
#pragma once
#include <string_view>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace ads {

/// The placement a ClickAD asks for; the enumerator name is the host method called.
enum class ADClass : int {
    ShowTestNative = 0,
    ShowTestTable = 1,
    ShowADOnPlay = 2,
    ShowADOnAnyWhere = 3,
    ShowOPPO = 4,
    ShowVIVO = 5,
    ShowOV = 6,
};
/// The host method of a placement ("" outside 0…6).
std::string_view adClassName(ADClass c);

class ClickAD : public engine::Component, public engine::PointerHandler {
public:
    static constexpr std::string_view typeName = "ClickAD";
    static void reflect(engine::TypeBuilder<ClickAD>& t);

    ADClass _adtype = ADClass::ShowADOnAnyWhere;
    /// Presses that pass without an ad before one is asked for.
    int 弹出广告的点击次数 = 0;
    /// Presses since the last request; not kept between runs.
    int ClickTime = 0;

    /// The request for `_adtype` now, straight to the host, logging nothing on failure.
    void ShowAD();
    /// Counts on the press, not the release.
    void onPointerDown(engine::PointerEventData&) override;
};

}  // namespace ads
