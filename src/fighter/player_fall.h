// PlayerFall: the fighter's health. Enemy fists knock it down and cost 1 HP; it rises 2 s later.
// At 0 HP a revive is offered for a rewarded video; declined, the loss panel follows 3 s later.
// It also answers the level's fall-out, finish and tutorial zones.
#pragma once
#include "engine/core/engine.h"

namespace fighter {

class PlayerFall : public engine::Component {
public:
    static constexpr std::string_view typeName = "PlayerFall";
    static void reflect(engine::TypeBuilder<PlayerFall>& t);

    engine::Ref<engine::GameObject> hips;
    engine::Ref<engine::GameObject> Head;
    engine::Ref<engine::GameObject> fixCoords;
    engine::Ref<engine::GameObject> Col;
    engine::Ref<engine::GameObject> Player;  ///< the animated body
    engine::Ref<engine::GameObject> leftHand, rightHand;
    engine::Ref<engine::GameObject> playerControl;
    engine::TemplatePtr hitEffect;
    int Hp = 10;
    engine::Ref<engine::GameObject> HpBar;  ///< a scroll bar whose handle shows Hp / maxHp
    engine::Ref<engine::GameObject> losePan, winPan, Controls, Tutor, tutorTrigger;

    /// With HP left: HP becomes 7 (logs "回血了" and the old value).
    void addLife();
    engine::Routine RaiseDelay();
    engine::Routine RaiseDelay1();
    engine::Routine loseDelay();

    void start() override;
    void update() override;
    void onDestroy() override;
    void onTriggerEnter(engine::Collider& other) override;

    /// The revive offer's question.
    static constexpr const char* kReviveOffer = "您已死亡，是否观看视频原地复活？";

    int maxHp = 0;
    bool isLose = false;
    float HpIndex = 0;

private:
    void Fall();
    /// "您已死亡，是否观看视频原地复活？": watch to revive, cancel to lose.
    void offerRevive();
    /// The revive video's reward, whenever it comes: once, and not after the player declined.
    void revive();
    // Back from the revive video: without its reward, the offer comes again.
    bool reviveVideoOut = false, backFromVideo = false;
    int foregroundSub = -1;
    void release();
    void setLimbForces(bool on);
    engine::Ref<engine::GameObject> hiteffect;  ///< the copy of hitEffect spawned last
    bool fellOut = false;  // the fall-out ran (hips and hit volume both reach the zone)
};

}  // namespace fighter
