#include "ads/more_game_manager.h"

#include "ads/placements.h"
#include "ads/vorn_ad_manager.h"

namespace ads {

void MoreGameManager::reflect(engine::TypeBuilder<MoreGameManager>& t) {
    t.field("TestValue", &MoreGameManager::TestValue);
    t.field("FirstEnable", &MoreGameManager::FirstEnable);
    t.op("MoreGame", &MoreGameManager::MoreGame);
    t.message("setMoreGame", &MoreGameManager::setMoreGame);
}

void MoreGameManager::onEnable() { SetMoreGame(gameObject().name(), "setMoreGame", TestValue); }

void MoreGameManager::MoreGame() { VornADManager::ShowAD(engine(), std::string(hostName(HostMethod::MoreGame))); }

void MoreGameManager::SetMoreGame(const std::string& MoreGameManagerName, const std::string& SetMethod, const std::string& testValue) {
    VornADManager::ShowAD(engine(), std::string(hostName(HostMethod::SetMoreGame)), MoreGameManagerName, SetMethod, testValue);
}

void MoreGameManager::setMoreGame(const std::string& value) {
    if (value != "-1") return;
    log().info("隐藏" + gameObject().name());
    gameObject().setActive(false);
}

void MoreGameManager::setUp() {
    log().info("更多精彩检测器已就绪");
    if (gameObject().name() != "Vorn_MoreGameManager") {
        log().info("更多精彩管理器名字已重置");
        gameObject().setName("Vorn_MoreGameManager");
    }
    if (auto* text = gameObject().getComponentInChildren<engine::Text>(true)) {
        log().info("更多精彩按钮文案已重置为“更多精彩”");
        text->text = "更多精彩";
    }
}

}  // namespace ads
