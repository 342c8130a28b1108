// DamageNumManager: floats the damage of a hit over the struck body for a moment. One manager
// lives for the whole run; each number rides on its body, climbs and vanishes.
#pragma once
#include <string>

#include "engine/core/engine.h"

namespace feedback {

class DamageNumManager : public engine::Component {
public:
    static constexpr std::string_view typeName = "DamageNumManager";
    static void reflect(engine::TypeBuilder<DamageNumManager>& t);

    static inline engine::Ref<DamageNumManager> instance;
    /// One number: a root whose first child moves, with a 3D text somewhere inside.
    engine::TemplatePtr DamagePrefab;
    float AniSpeed = 1.0f;  ///< climb speed, units per second

    /// Spawns a number reading `damage` over `follow`, living `time` seconds of game time.
    void CreatDamageNum(float damage, engine::Ref<engine::GameObject> follow, float time);
    /// The damage as the number shows it: at most 7 significant digits ("1", "2.5", "1.234568E+07").
    static std::string format(float damage);

    void awake() override;

private:
    engine::Routine Ani(engine::Ref<engine::GameObject> copy, engine::Ref<engine::GameObject> follow, float time, float speed);
};

}  // namespace feedback
