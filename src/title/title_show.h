// The title's backdrop in motion: the camera circles the arena and the ragdolls are tossed
// back in, so the title is never a still picture.
#pragma once
#include <vector>

#include "engine/core/engine.h"

namespace title {

/// Circles the camera round the arena and every so often tosses one of the ragdolls back in.
class TitleShow : public engine::Component {
public:
    static constexpr std::string_view typeName = "TitleShow";
    static void reflect(engine::TypeBuilder<TitleShow>& t);

    engine::Ref<engine::GameObject> camera;  ///< the one that circles
    std::vector<engine::Ref<engine::GameObject>> hips;  ///< one per ragdoll
    float radius = 12, height = 6, turnSpeed = 8;  ///< metres, metres, degrees per second
    float tossEvery = 1.4f;  ///< seconds of game time between tosses

    void update() override;

private:
    float angle = 0, untilToss = 0.3f;
    std::size_t next = 0;
    std::uint32_t seed = 0x2545F491u;
    float rnd();
};

}  // namespace title
