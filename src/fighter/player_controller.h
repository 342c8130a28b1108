// PlayerController: moves the fighter's ragdoll. Leg kicks make it stride with its guide,
// Hit() throws alternating fists, Pick() and throwEnemy() grab and hurl enemies and props.
#pragma once
#include <array>

#include "bodies/strider.h"
#include "engine/core/engine.h"

namespace engine {
class Animator;
}

namespace fighter {

class PlayerController : public bodies::Strider {
public:
    static constexpr std::string_view typeName = "PlayerController";
    static void reflect(engine::TypeBuilder<PlayerController>& t);

    float forcePower = 0;
    engine::Ref<engine::GameObject> MoveBone;
    engine::Ref<engine::GameObject> rightHand, leftHand;
    engine::Ref<engine::GameObject> Player;
    engine::Ref<engine::GameObject> rightDirection, leftDirection;
    /// Enemy slots: slot N's held form, free form and the object carrying its EnemyFall, each
    /// a row of kSlots (reflected as Grabbed1…Grabbed6, Enemy1…Enemy6 and enemy1Colforhit…
    /// enemy6Colforhit). Only an enemy in a slot can be thrown.
    static constexpr int kSlots = 6;
    using SlotRow = std::array<engine::Ref<engine::GameObject>, kSlots>;
    SlotRow grabbedSlots;
    engine::Ref<engine::GameObject> grabbedHips;
    // rightLeg, leftLeg: the legs the stride kicks (Strider).
    engine::Ref<engine::GameObject> fixCoords;  ///< the guide: its Animator says "Forward"
    engine::Ref<engine::GameObject> rightHitbox, leftHitbox;
    int pickIndex = 0;  ///< 0 hands free, 1 holding
    engine::Ref<engine::GameObject> leftGrab, rightGrab;
    engine::Ref<engine::GameObject> leftThrow, rightThrow;
    SlotRow enemySlots;
    SlotRow colforhitSlots;

    /// One punch, right and left in turn; the fist's volume is live for 0.5 s.
    void Hit();
    /// Grabs, or releases what is held.
    void Pick();
    /// Hurls every held enemy, slot 1 first.
    void throwEnemy();
    /// throwEnemy without its log line (a fall lets go of what it holds too).
    void throwHeld();

    // rightLegBack, leftLegDelay, leftLegBack: the stride's swings (Strider).
    engine::Routine rightHitboxDelay();
    engine::Routine leftHitboxDelay();
    engine::Routine grabDelay();

    void start() override;
    void update() override;

    /// The six slots as (held form, free form, object with EnemyFall).
    struct Slot { engine::GameObject* grabbed; engine::GameObject* enemy; engine::GameObject* colforhit; };
    std::array<Slot, kSlots> slots() const;
    /// Whether an enemy (its held form shown) or a prop (a child of a hand) is in hand.
    bool holds() const;

    int HandSwitch = 1;     ///< the hand that punched last: 0 right, 1 left
    float walkCounter = 0;  ///< seconds until the next stride

protected:
    /// The legs swing along the guide's facing.
    engine::GameObject* strideFacing() override { return fixCoords.get(); }

private:
    void setHitbox(engine::Ref<engine::GameObject>& box, bool on);
    engine::Ref<engine::Animator> animatorPlayer;
};

}  // namespace fighter
