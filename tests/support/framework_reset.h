// Puts every class-wide state of the game back (single instances, PlayerDamage, the pending
// reward action, class-wide events) and gives an engine the script host, so each test starts as
// a fresh run of the game. Each folder resets its own state (resetStatics() in its types.cpp);
// the StaticsAreReset check fails when a member or a folder's reset is missing.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ads/ads.h"
#include "bodies/bodies.h"
#include "enemies/enemies.h"
#include "engine/core/engine.h"
#include "feedback/feedback.h"
#include "match/match.h"
#include "uikit/uikit.h"

namespace testing_support {

inline void resetFrameworkStatics() {
    ads::resetStatics();
    bodies::resetStatics();
    enemies::resetStatics();
    feedback::resetStatics();
    match::resetStatics();
    uikit::resetStatics();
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
