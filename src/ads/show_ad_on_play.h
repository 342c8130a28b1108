// ShowADOnPlay: a drop-in that binds every button and toggle of the loaded scenes to the
// "ShowADOnPlay" placement, once, before its first frame.
#pragma once
#include "ads/bound_controls.h"
#include "ads/vorn_ad_manager.h"

namespace ads {

class ShowADOnPlay : public ControlsTrigger<ShowADOnPlay> {
public:
    static constexpr std::string_view typeName = "ShowADOnPlay";
    static void reflect(engine::TypeBuilder<ShowADOnPlay>&) {}
    static constexpr auto placement = &VornADManager::ShowADOnPlay;
};

}  // namespace ads
