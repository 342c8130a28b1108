// HeavyBlow: a heavy enemy's fist that throws the fighter back.
#pragma once
#include "engine/core/engine.h"

namespace enemies {

/// On a heavy enemy's fists: its blow carries its weight. A fist that lands on the fighter
/// throws the fighter back the way the heavy faces, on top of the knock-down every blow
/// brings (the fighter's BlowTaker applies it).
class HeavyBlow : public engine::Component {
public:
    static constexpr std::string_view typeName = "HeavyBlow";
    static void reflect(engine::TypeBuilder<HeavyBlow>& t);

    engine::Ref<engine::GameObject> facing;  ///< the heavy's guide
    float push = 25.0f;                      ///< N·s on the fighter's hips, along the facing
    float lift = 10.0f;                      ///< N·s up
    /// Game time of the last blow that landed (-1: none yet); the hit feedback hears it.
    double landedAt = -1;
};

}  // namespace enemies
