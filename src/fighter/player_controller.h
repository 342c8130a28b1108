// PlayerController: moves the fighter's ragdoll. Leg kicks make it stride with its guide,
// Hit() throws alternating fists, Pick() and throwEnemy() grab and hurl enemies and props.
#pragma once
#include <array>

#include "engine/core/engine.h"

namespace engine {
class Animator;
}

namespace fighter {

class PlayerController : public engine::Component {
public:
    static constexpr std::string_view typeName = "PlayerController";
    static void reflect(engine::TypeBuilder<PlayerController>& t);

    float forcePower = 0;
    engine::Ref<engine::GameObject> MoveBone;
    engine::Ref<engine::GameObject> rightHand, leftHand;
    engine::Ref<engine::GameObject> Player;
    engine::Ref<engine::GameObject> rightDirection, leftDirection;
    engine::Ref<engine::GameObject> Grabbed1, Grabbed2, Grabbed3, Grabbed4, Grabbed5, Grabbed6;
    engine::Ref<engine::GameObject> grabbedHips;
    engine::Ref<engine::GameObject> rightLeg, leftLeg;
    engine::Ref<engine::GameObject> fixCoords;  ///< the guide: its Animator says "Forward"
    engine::Ref<engine::GameObject> rightHitbox, leftHitbox;
    int pickIndex = 0;  ///< 0 hands free, 1 holding
    engine::Ref<engine::GameObject> leftGrab, rightGrab;
    engine::Ref<engine::GameObject> leftThrow, rightThrow;
    engine::Ref<engine::GameObject> Enemy1, Enemy2, Enemy3, Enemy4, Enemy5, Enemy6;
    engine::Ref<engine::GameObject> enemy1Colforhit, enemy2Colforhit, enemy3Colforhit, enemy4Colforhit, enemy5Colforhit,
        enemy6Colforhit;

    /// One punch, right and left in turn; the fist's volume is live for 0.5 s.
    void Hit();
    /// Grabs, or releases what is held.
    void Pick();
    /// Hurls every held enemy, slot 1 first.
    void throwEnemy();
    /// throwEnemy without its log line (a fall lets go of what it holds too).
    void throwHeld();

    engine::Routine rightLegBack();
    engine::Routine leftLegDelay();
    engine::Routine leftLegBack();
    engine::Routine rightHitboxDelay();
    engine::Routine leftHitboxDelay();
    engine::Routine grabDelay();

    void start() override;
    void update() override;

    /// The six slots as (held form, free form, object with EnemyFall).
    struct Slot { engine::GameObject* grabbed; engine::GameObject* enemy; engine::GameObject* colforhit; };
    std::array<Slot, 6> slots() const;
    /// Whether an enemy (its held form shown) or a prop (a child of a hand) is in hand.
    bool holds() const;

    int HandSwitch = 1;     ///< the hand that punched last: 0 right, 1 left
    float walkCounter = 0;  ///< seconds until the next stride

private:
    void legKick(engine::Ref<engine::GameObject>& leg, float direction);
    void setHitbox(engine::Ref<engine::GameObject>& box, bool on);
    engine::Ref<engine::Animator> animatorPlayer;
};

}  // namespace fighter
