// MoreGameManager: the more-games entry. When shown it tells the host its name and set-method
// ("-1" back hides it); pressing it asks the host for its more-games page.
#pragma once
#include "ads/service_entry.h"

namespace ads {

class MoreGameManager : public ServiceEntry {
public:
    static constexpr std::string_view typeName = "MoreGameManager";
    static void reflect(engine::TypeBuilder<MoreGameManager>& t);
    MoreGameManager();

    void MoreGame() { open(); }
    void SetMoreGame(const std::string& MoreGameManagerName, const std::string& SetMethod, const std::string& testValue) {
        tell(MoreGameManagerName, SetMethod, testValue);
    }
    /// Host answer: "-1" hides the entry; anything else changes nothing.
    void setMoreGame(const std::string& value) { answer(value); }
    /// Editor set-up: fixed name and the caption "更多精彩".
    void setUp() { setUpEntry(); }
};

}  // namespace ads
