// PlayerFixCoords: pins a ragdoll's hips above its guide object every frame, and scores
// the body's first drop into the fall-out zone.
#pragma once
#include "engine/core/engine.h"

namespace bodies {

class PlayerFixCoords : public engine::Component {
public:
    static constexpr std::string_view typeName = "PlayerFixCoords";
    static void reflect(engine::TypeBuilder<PlayerFixCoords>& t);

    engine::Ref<engine::GameObject> hips;
    engine::Ref<engine::GameObject> PlayerFix;  ///< the guide object
    engine::Ref<engine::GameObject> colForhit;
    engine::Ref<engine::GameObject> MenuSc;     ///< carries Menu; empty on the fighter (its fall scores nothing)
    engine::Ref<engine::GameObject> losePan;    ///< the loss panel; empty on enemies

    void update() override;
    void onTriggerEnter(engine::Collider& other) override;

    int a = 1;  ///< 1 until this body's fall-out has been counted
    int b = 0;  ///< times the fall-out line was written
};

}  // namespace bodies
