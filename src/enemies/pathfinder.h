// Where an enemy walks and when it punches. Pathfinder1 sits on the enemy's attack-range
// trigger: with the fighter ("ColPlayer") inside, the enemy stops and jabs right then left
// every hitIndex seconds; when it leaves, the target point follows the fighter again.
// PathFinder is the plain follower: the target rides on the fighter while it is in range.
#pragma once
#include "engine/core/engine.h"

namespace enemies {

class Pathfinder1 : public engine::Component {
public:
    static constexpr std::string_view typeName = "Pathfinder1";
    static void reflect(engine::TypeBuilder<Pathfinder1>& t);

    engine::Ref<engine::GameObject> Waypoint;
    engine::Ref<engine::GameObject> Player;
    engine::Ref<engine::GameObject> Waypoints;
    engine::Ref<engine::GameObject> leftHand, rightHand;
    engine::Ref<engine::GameObject> leftDirection, rightDirection;
    float hitCounter = 0;  ///< seconds to the next punch while the fighter is in range
    float hitIndex = 1.5f; ///< seconds between punches
    engine::Ref<engine::GameObject> rightHitbox, leftHitbox;

    engine::Routine WaypointDelay();
    engine::Routine rightHitboxDelay();
    engine::Routine leftHandDelay();
    engine::Routine leftHitboxDelay();

    void onTriggerStay(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    /// A target point this range parked (the fighter then went down inside it, and a volume
    /// switched off sends no leave) follows the fighter again after a second without it.
    void update() override;
    /// A knock-down deactivates the range mid-punch and its routines with it: the fists the
    /// punch left live go off here, or they would hurt whoever touched them from then on.
    void onDisable() override;
    /// Game time the fighter was last seen in range (0: never).
    double lastSeen() const { return lastStay; }

private:
    void Hit();
    double lastStay = 0;
    bool parked = false;
};

class PathFinder : public engine::Component {
public:
    static constexpr std::string_view typeName = "PathFinder";
    static void reflect(engine::TypeBuilder<PathFinder>& t);

    engine::Ref<engine::GameObject> Waypoint;
    engine::Ref<engine::GameObject> Player;
    engine::Ref<engine::GameObject> Waypoints;
    engine::Ref<engine::GameObject> Enemy1, Enemy2, Enemy3;

    engine::Routine WaypointDelay();
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
};

}  // namespace enemies
