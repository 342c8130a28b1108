// FeelSwitches: the settings' switches for how a blow feels: the rumble in the hand (a
// gamepad's motors, a phone's vibrator) and the camera's shake. Each is a preference, 1 on, 0
// off, saved at the press; a build that never wrote one reads it as on.
#pragma once
#include "engine/core/engine.h"

namespace engine {
class Toggle;
}

namespace feedback {

/// The preferences the switches keep (and HitFeedback reads at each blow).
inline constexpr const char* kRumblePref = "Rumble";
inline constexpr const char* kCameraShakePref = "CameraShake";

class FeelSwitches : public engine::Component {
public:
    static constexpr std::string_view typeName = "FeelSwitches";
    static void reflect(engine::TypeBuilder<FeelSwitches>& t);

    engine::Ref<engine::Toggle> rumble, shake;

    void start() override;
    /// The panel opens: the switches show what is stored (another screen's may have changed it).
    void onEnable() override;

private:
    void store(const char* key, bool on);
};

}  // namespace feedback
