// EnemyFall: an enemy's health and posture. Hits from "PlayerFists" cost hit points and knock
// it down; it rises 3 s later where its hips lay, or stays out and scores. "Grabs" make it
// held, and Throw() launches it so that its body parts hurt whoever they hit.
#pragma once
#include <vector>

#include "engine/core/engine.h"

namespace enemies {

class EnemyFall : public engine::Component {
public:
    static constexpr std::string_view typeName = "EnemyFall";
    static void reflect(engine::TypeBuilder<EnemyFall>& t);

    /// Hit points one player hit takes; one value for every enemy.
    static inline int PlayerDamage = 1;
    /// Raised after a hit by "PlayerFists" has knocked an enemy down (hit feedback listens).
    static inline engine::Event<EnemyFall&> hitByPlayer;

    engine::Ref<engine::GameObject> hips;
    engine::Ref<engine::GameObject> Head;
    engine::Ref<engine::GameObject> fixCoords;
    engine::Ref<engine::GameObject> Col;
    engine::Ref<engine::GameObject> colforStop;
    engine::Ref<engine::GameObject> Player;
    engine::Ref<engine::GameObject> enemyController;
    engine::Ref<engine::GameObject> Enemy;
    engine::Ref<engine::GameObject> Grabbed;
    engine::Ref<engine::GameObject> playerThrower;
    std::vector<engine::Ref<engine::GameObject>> throwCols;
    engine::TemplatePtr hitEffect;
    int Hp = 3;
    engine::Ref<engine::GameObject> fist1, fist2;
    engine::Ref<engine::GameObject> MenuSc;
    /// Where the last "PlayerFists" that hurt it were when they came in (the blow's flash).
    engine::Vec3 blowAt;

    /// Launches a held enemy from the fighter's throw point.
    void Throw();
    /// Waits 3 s, then stands the enemy up where its hips lie.
    engine::Routine RaiseDelay();

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;

private:
    void Fall();
    void setThrowTags(const char* tag);
    /// The standing posture's switches, on or off: the head's lift, the posture colliders
    /// (the sphere too unless `sphereToo` is false) and the hit volume.
    void setPosture(bool standing, bool sphereToo);
    /// Standing: the head keeps its rotation and the hips their place; down, both are free.
    void setFrozen(bool standing);
    engine::Ref<engine::GameObject> hiteffect;  ///< the copy of hitEffect spawned last
    bool outScored = false;  ///< this body's knock-out point is in
};

}  // namespace enemies
