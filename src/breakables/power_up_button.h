// PowerUpButton: offers to double the fighter's punch damage for a rewarded video; its label
// pulses to draw the eye.
#pragma once
#include "engine/core/curve.h"
#include "engine/core/engine.h"

namespace engine {
class RectTransform;
}

namespace breakables {

class PowerUpButton : public engine::Component {
public:
    static constexpr std::string_view typeName = "PowerUpButton";
    static void reflect(engine::TypeBuilder<PowerUpButton>& t);

    engine::AnimationCurve AniCurve;     ///< pulse phase 0…1 → size offset
    engine::Ref<engine::GameObject> Text;  ///< the part that pulses
    float ScaleSize = 0.1f;
    float timer = 0;
    float aniTime = 2.0f;

    /// Pauses and asks to confirm; a watched video doubles the damage.
    void OnPowerUpButton();
    void update() override;

private:
    void AddPlayerDamage();
};

}  // namespace breakables
