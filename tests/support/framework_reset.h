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
#include "uikit/vorn_tipe_manager.h"

namespace testing_support {

inline void resetFrameworkStatics() {
    uikit::VornTipeManager::instance.reset();
    ads::VornRewardManager::instance.reset();
    ads::VornRewardManager::rewardAction = nullptr;
    ads::VornADManager::_instance.reset();
    breakables::DamageNumManager::instance.reset();
    breakables::SpawnGlass::shattered.clear();
    enemies::EnemyFall::PlayerDamage = 1;
    enemies::EnemyFall::hitByPlayer.clear();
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
