// PolicyManager: the privacy-policy entry. When shown it tells the host its name and set-method
// ("-1" back hides it); pressing it asks the host for its privacy policy.
#pragma once
#include "ads/service_entry.h"

namespace ads {

class PolicyManager : public ServiceEntry {
public:
    static constexpr std::string_view typeName = "PolicyManager";
    static void reflect(engine::TypeBuilder<PolicyManager>& t);
    PolicyManager();

    void Policy() { open(); }
    void SetPolicy(const std::string& PolicyManagerName, const std::string& SetMethod, const std::string& testValue) {
        tell(PolicyManagerName, SetMethod, testValue);
    }
    /// Host answer: "-1" hides the entry; anything else changes nothing.
    void setPolicy(const std::string& value) { answer(value); }
    /// Editor set-up: fixed name and the caption "隐私政策".
    void setUp() { setUpEntry(); }
};

}  // namespace ads
