// BlowTaker: the fighter is thrown back by a heavy's blow.
#pragma once
#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace fighter {

/// On the fighter's hit volume, beside PlayerFall: a heavy's fist that lands pushes the hips
/// on the next physics step, once the blow's knock-down has let them go.
class BlowTaker : public engine::Component {
public:
    static constexpr std::string_view typeName = "BlowTaker";
    static void reflect(engine::TypeBuilder<BlowTaker>& t);

    engine::Ref<engine::Rigidbody> hips;
    void onTriggerEnter(engine::Collider& other) override;
    void fixedUpdate() override;

private:
    engine::Vec3 pending;
};

}  // namespace fighter
