#include "ads/policy_manager.h"

#include "ads/placements.h"
#include "ads/vorn_ad_manager.h"

namespace ads {

void PolicyManager::reflect(engine::TypeBuilder<PolicyManager>& t) {
    t.field("TestValue", &PolicyManager::TestValue);
    t.field("FirstEnable", &PolicyManager::FirstEnable);
    t.op("Policy", &PolicyManager::Policy);
    t.message("setPolicy", &PolicyManager::setPolicy);
}

void PolicyManager::onEnable() { SetPolicy(gameObject().name(), "setPolicy", TestValue); }

void PolicyManager::Policy() { VornADManager::ShowAD(engine(), std::string(hostName(HostMethod::Policy))); }

void PolicyManager::SetPolicy(const std::string& PolicyManagerName, const std::string& SetMethod, const std::string& testValue) {
    VornADManager::ShowAD(engine(), std::string(hostName(HostMethod::SetPolicy)), PolicyManagerName, SetMethod, testValue);
}

void PolicyManager::setPolicy(const std::string& value) {
    if (value != "-1") return;
    log().info("隐藏" + gameObject().name());
    gameObject().setActive(false);
}

void PolicyManager::setUp() {
    log().info("隐私政策检测器已就绪");
    if (gameObject().name() != "Vorn_PolicyManager") {
        log().info("隐私政策管理器名字已重置");
        gameObject().setName("Vorn_PolicyManager");
    }
    if (auto* text = gameObject().getComponentInChildren<engine::Text>(true)) {
        log().info("隐私政策按钮文案已重置为“隐私政策”");
        text->text = "隐私政策";
    }
}

}  // namespace ads
