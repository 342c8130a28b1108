// CleanPackageData: the log-out button; asks the host to clear the app's data.
#pragma once
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace ads {

class CleanPackageData : public engine::Component, public engine::PointerHandler {
public:
    static constexpr std::string_view typeName = "CleanPackageData";
    static void reflect(engine::TypeBuilder<CleanPackageData>& t);

    /// The object the host calls back.
    static constexpr std::string_view LogOutButton_Name = "Vorn_LogOutButton";

    /// Guarded "CleanPackageData"; only a failure logs the hint for the host's call-back.
    void CleanAndroidPackageData();
    /// The host's call-back after clearing; the game has nothing of its own to clear.
    void CleanPackageCallBack(const std::string& value);
    /// The hint a failed call leaves (two lines).
    static std::string failureHint();
    /// Editor set-up: the fixed name and the caption "注销账号".
    void setUp();
    void onPointerClick(engine::PointerEventData&) override { CleanAndroidPackageData(); }
};

}  // namespace ads
