// EmptyGrab: a grab that caught nothing lets the arms down again.
#pragma once
#include "engine/core/engine.h"

namespace fighter {

class PlayerController;

/// On the fighter, beside its PlayerController: when the grab's reach closes (its grab volumes
/// go off) with nothing in hand, the hands are free again: the arms drop and the next press
/// grabs anew, so the grab button and the arms show the miss. Without it an empty grab holds
/// the arms up until the next press.
class EmptyGrab : public engine::Component {
public:
    static constexpr std::string_view typeName = "EmptyGrab";
    static void reflect(engine::TypeBuilder<EmptyGrab>& t);

    engine::Ref<PlayerController> controller;
    void update() override;

private:
    bool reaching = false;
};

}  // namespace fighter
