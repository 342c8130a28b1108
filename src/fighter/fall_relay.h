// FallRelay: the fall-out zone reaches a limp fighter's PlayerFall.
#pragma once
#include "engine/core/engine.h"

namespace fighter {

class PlayerFall;

/// On the fighter's hips: the fall-out zone reaches PlayerFall even while its hit volume is off
/// (a fighter knocked over an edge lies limp), so the fall death runs its whole path.
class FallRelay : public engine::Component {
public:
    static constexpr std::string_view typeName = "FallRelay";
    static void reflect(engine::TypeBuilder<FallRelay>& t);

    engine::Ref<fighter::PlayerFall> fall;
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace fighter
