// MoreGameManager: the more-games entry. When shown it tells the host its name and set-method
// ("-1" back hides it); pressing it asks the host for its more-games page.
#pragma once
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace ads {

class MoreGameManager : public engine::Component, public engine::PointerHandler {
public:
    static constexpr std::string_view typeName = "MoreGameManager";
    static void reflect(engine::TypeBuilder<MoreGameManager>& t);

    std::string TestValue = "1";
    bool FirstEnable = false;

    void MoreGame();
    void SetMoreGame(const std::string& MoreGameManagerName, const std::string& SetMethod, const std::string& testValue);
    /// Host answer: "-1" hides the entry; anything else changes nothing.
    void setMoreGame(const std::string& value);
    /// Editor set-up: fixed name and the caption "更多精彩".
    void setUp();
    void onEnable() override;
    void onPointerDown(engine::PointerEventData&) override { MoreGame(); }
};

}  // namespace ads
