// SpawnGlass and SpawnGlass90: an intact glass pane that shatters when the fighter's fists
// (or anything else tagged "PlayerFists") touch it, leaving a holder and a shattered model.
#pragma once
#include "engine/core/engine.h"

namespace breakables {

class SpawnGlass : public engine::Component {
public:
    static constexpr std::string_view typeName = "SpawnGlass";
    static void reflect(engine::TypeBuilder<SpawnGlass>& t);

    engine::TemplatePtr crashedGlass;  ///< the shattered pane, "crashed glass"
    engine::TemplatePtr fixSize;       ///< the empty holder, "FixSize"
    void onTriggerEnter(engine::Collider& other) override;

protected:
    /// Shatters the pane; the quarter turn is SpawnGlass90's.
    void shatter(float extraYaw, bool useLocalRotation);
    engine::Ref<engine::GameObject> crashedGlass1;
    engine::Ref<engine::GameObject> fixSize1;
};

class SpawnGlass90 : public SpawnGlass {
public:
    static constexpr std::string_view typeName = "SpawnGlass90";
    static void reflect(engine::TypeBuilder<SpawnGlass90>& t);
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace breakables
