// BlowFlash: where a blow lands, a bright ball that swells and fades, and a spray of sparks, so
// that a punch that connects is seen at the camera's distance.
#pragma once
#include "engine/core/engine.h"

namespace feedback {

/// A flash where a blow lands: a bright ball that swells and fades within a moment (real time:
/// the blow's hit-stop holds the game's clock, not the flash).
class BlowFlash : public engine::Component {
public:
    static constexpr std::string_view typeName = "BlowFlash";
    static void reflect(engine::TypeBuilder<BlowFlash>& t);

    float from = 0.15f, to = 0.6f;  ///< diameter, metres, at the start and the end
    float seconds = 0.18f;          ///< real time
    engine::Color color{1, 0.95f, 0.6f, 0.9f};

    void update() override;
    float age() const { return elapsed; }

private:
    float elapsed = 0;
};

/// A flash and a spray of sparks at `at`, gone within half a second.
engine::GameObject& spawnBlowFlash(engine::Engine& e, engine::Vec3 at, engine::Color color, float size);

}  // namespace feedback
