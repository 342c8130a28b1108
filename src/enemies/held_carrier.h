// HeldCarrier: an enemy held by the fighter is carried whole, ready to be thrown.
#pragma once
#include "engine/core/engine.h"

namespace enemies {

/// On an enemy's held model: while the free form is hidden, keeps it posed so that its hips
/// sit at the fighter's throw point with the throw point's rotation, so that a throw launches
/// the whole body and not the hips alone.
class HeldCarrier : public engine::Component {
public:
    static constexpr std::string_view typeName = "HeldCarrier";
    static void reflect(engine::TypeBuilder<HeldCarrier>& t);

    engine::Ref<engine::GameObject> freeForm, hips, thrower;
    void lateUpdate() override;
};

}  // namespace enemies
