// OV_ClickAD: a static host call for any placement by name; pressing its object does nothing.
#pragma once
#include <string>

#include "engine/core/engine.h"

namespace ads {

class OV_ClickAD : public engine::Component {
public:
    static constexpr std::string_view typeName = "OV_ClickAD";
    static void reflect(engine::TypeBuilder<OV_ClickAD>& t);
    /// Guarded call of `ADName`; a failure logs "接口：" + ADName + "没有实现。".
    static void ShowAD(engine::Engine& e, const std::string& ADName);
};

}  // namespace ads
