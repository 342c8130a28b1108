// ShowADOnFinish: asks for the finish placement each time its object is shown (a finish panel).
#pragma once
#include "engine/core/engine.h"

namespace ads {

class ShowADOnFinish : public engine::Component {
public:
    static constexpr std::string_view typeName = "ShowADOnFinish";
    static void reflect(engine::TypeBuilder<ShowADOnFinish>& t);
    void onEnable() override;
};

}  // namespace ads
