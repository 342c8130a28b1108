// PolicyManager: the privacy-policy entry. When shown it tells the host its name and set-method
// ("-1" back hides it); pressing it asks the host for its privacy policy.
#pragma once
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace ads {

class PolicyManager : public engine::Component, public engine::PointerHandler {
public:
    static constexpr std::string_view typeName = "PolicyManager";
    static void reflect(engine::TypeBuilder<PolicyManager>& t);

    std::string TestValue = "1";
    bool FirstEnable = false;

    void Policy();
    void SetPolicy(const std::string& PolicyManagerName, const std::string& SetMethod, const std::string& testValue);
    /// Host answer: "-1" hides the entry; anything else changes nothing.
    void setPolicy(const std::string& value);
    /// Editor set-up: fixed name and the caption "隐私政策".
    void setUp();
    void onEnable() override;
    void onPointerDown(engine::PointerEventData&) override { Policy(); }
};

}  // namespace ads
