// PickedItem: a loose prop the fighter can pick up with a grab and throw as a weapon. A
// thrown prop counts as the fighter's fists for 4 s.
#pragma once
#include "engine/core/engine.h"

namespace enemies {

class PickedItem : public engine::Component {
public:
    static constexpr std::string_view typeName = "PickedItem";
    static void reflect(engine::TypeBuilder<PickedItem>& t);

    engine::Ref<engine::GameObject> leftHand, rightHand;
    engine::Ref<engine::GameObject> playerController;
    engine::Ref<engine::GameObject> Grabbed;  ///< a thrown prop is attached here
    engine::Ref<engine::GameObject> Player;   ///< its forward is the throw direction

    /// 4 s after a throw the prop is "Untagged" again.
    engine::Routine tagDelay();
    void onTriggerEnter(engine::Collider& other) override;

private:
    void hold(engine::Ref<engine::GameObject>& hand);
    void release();
};

}  // namespace enemies
