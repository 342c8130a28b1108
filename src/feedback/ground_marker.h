// GroundMarker: a ring on the floor under the fighter, so that it is found at a glance in a
// crowd. It follows the hips, standing or lying, and is not drawn over a drop.
#pragma once
#include "engine/core/engine.h"

namespace feedback {

class GroundMarker : public engine::Component {
public:
    static constexpr std::string_view typeName = "GroundMarker";
    static void reflect(engine::TypeBuilder<GroundMarker>& t);

    engine::Ref<engine::GameObject> hips;  ///< what it follows
    engine::Ref<engine::GameObject> look;  ///< the drawn ring, shown only over a floor
    int floorLayer = 0;                    ///< what counts as floor
    float reach = 3.0f;                    ///< metres below the hips a floor is looked for
    float lift = 0.02f;                    ///< above the floor, clear of it

    void lateUpdate() override;
};

/// Builds the ring (radius in metres, on the floor layer given) under `parent`, following `hips`.
GroundMarker& buildGroundMarker(engine::Engine& e, engine::GameObject& parent, engine::GameObject& hips,
                                engine::Color color, float radius, int floorLayer);

}  // namespace feedback
