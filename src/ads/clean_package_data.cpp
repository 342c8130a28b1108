/*
 * Passes a tap on the log-out button to the host as a guarded request, and logs a hint naming the
 * object and method to call back if that request fails.
 */
#include "ads/clean_package_data.h"

#include "ads/placements.h"

namespace ads {

void CleanPackageData::reflect(engine::TypeBuilder<CleanPackageData>& t) {
    t.op("CleanAndroidPackageData", &CleanPackageData::CleanAndroidPackageData);
    t.message("CleanPackageCallBack", &CleanPackageData::CleanPackageCallBack);
}

std::string CleanPackageData::failureHint() {
    return "CleanPackageData\n如果游戏内有需要因此清理的游戏数据，请回调(\"" + std::string(LogOutButton_Name) +
           "\",\"CleanPackageCallBack\",\"\")";
}

void CleanPackageData::CleanAndroidPackageData() {
    if (!askGuarded(engine(), HostMethod::CleanPackageData)) log().info(failureHint());
}

// Empty on purpose of its registration in reflect: the host can send the message by name and find
// a receiver.
void CleanPackageData::CleanPackageCallBack(const std::string&) {}

void CleanPackageData::setUp() {
    // failureHint gives the host this fixed name, so the object must carry it.
    if (gameObject().name() != LogOutButton_Name) gameObject().setName(std::string(LogOutButton_Name));
    if (auto* text = gameObject().getComponentInChildren<engine::Text>(true)) text->text = "注销账号";
}

}  // namespace ads
