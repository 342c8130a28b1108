// Puts every class-wide state of the game back (single instances, PlayerDamage, the pending
// reward action, class-wide events) and gives an engine the script host, so each test starts as
// a fresh run of the game. New class-wide state of the game is reset here and nowhere else.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ads/ads.h"
#include "breakables/breakables.h"
#include "enemies/enemies.h"
#include "engine/core/engine.h"
#include "uikit/uikit.h"

namespace testing_support {

inline void resetFrameworkStatics() {
    uikit::VornTipeManager::instance.reset();
    ads::VornRewardManager::instance.reset();
    ads::VornRewardManager::rewardAction = nullptr;
    ads::VornADManager::_instance.reset();
    ads::ShowADManager::_instance.reset();
    ads::ShowADManager::_ADList.reset();
    ads::TouchDetection::instance.reset();
    ads::ADTools::_isInited = false;
    ads::ADTools::pressedBtnName.clear();
    ads::PlayVideoIcon::ShowPlayerVideoIcon.clear();
    uikit::BadWordTest::instance.reset();
    breakables::DamageNumManager::instance.reset();
    breakables::SpawnGlass::shattered.clear();
    enemies::EnemyFall::PlayerDamage = 1;
    enemies::EnemyFall::hitByPlayer.clear();
    uikit::Vorn_PausePanelManager::instance.reset();
    uikit::Vorn_PausePanelManager::TargetObject.reset();
    uikit::Vorn_PausePanelManager::preTargetName.clear();
    uikit::Vorn_PausePanelManager::MethodName.clear();
    uikit::Vorn_PausePanelManager::CallBackValue.clear();
    uikit::Vorn_PausePanelManager::tipsHeld = false;
    uikit::Vorn_PausePanelManager::heldTip.reset();
    uikit::Vorn_BgmManager::instance.reset();
    uikit::Vorn_BgmManager::BGM_ON.clear();
    uikit::Vorn_BgmManager::BGM_OFF.clear();
    uikit::Vorn_CanvasController::instance.reset();
    uikit::Vorn_CanvasController::ALL_Vorn_Panel_Close.clear();
    uikit::Vorn_CanvasController::ShowPausePanel.clear();
    uikit::NativeTestManager::instance.reset();
}

/// Installs a script host whose successful calls are appended to `calls`.
inline engine::ScriptTransport& useScriptHost(engine::Engine& e, std::vector<std::string>& calls) {
    auto t = std::make_unique<engine::ScriptTransport>();
    auto& ref = *t;
    e.host().setTransport(std::move(t));
    e.host().addCallObserver([&calls](const engine::HostCallRecord& r) {
        if (r.ok) calls.push_back(r.method);
    });
    return ref;
}

}  // namespace testing_support
