// ShowADOnAnyWhere: a drop-in that binds every button and toggle of the loaded scenes to the
// "ShowADOnAnyWhere" placement, once, before its first frame.
#pragma once
#include "ads/bound_controls.h"
#include "ads/vorn_ad_manager.h"

namespace ads {

class ShowADOnAnyWhere : public ControlsTrigger<ShowADOnAnyWhere> {
public:
    static constexpr std::string_view typeName = "ShowADOnAnyWhere";
    static void reflect(engine::TypeBuilder<ShowADOnAnyWhere>&) {}
    static constexpr auto placement = &VornADManager::ShowADOnAnyWhere;
};

}  // namespace ads
