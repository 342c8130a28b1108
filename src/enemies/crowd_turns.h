// CrowdTurns: a crowd that takes turns. Only so many enemies may swing at the fighter at once,
// nobody swings at it while it lies down, and a fighter that has just stood up gets a moment
// before the first swing comes.
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace enemies {

class Pathfinder1;

/// On the level: holds back the punch timers (hitCounter) of the enemies whose turn it is not.
/// Each enemy's own cadence (hitIndex) stays as the level gives it; a turn is one punch.
class CrowdTurns : public engine::Component {
public:
    static constexpr std::string_view typeName = "CrowdTurns";
    static void reflect(engine::TypeBuilder<CrowdTurns>& t);

    /// The fighter's hit volume: off while it lies down, back on when it stands up.
    engine::Ref<engine::Collider> fighterHit;
    std::vector<engine::Ref<Pathfinder1>> attackers;
    int swingersAtOnce = 1;  ///< enemies whose punch may be under way together
    float riseGrace = 1.2f;  ///< seconds after the fighter stands before anyone may swing
    float turnGap = 0.3f;    ///< seconds after a punch ends before its turn passes on

    /// Enemies holding a turn now (for tests and the automation).
    int turnsTaken() const;

    void fixedUpdate() override;

private:
    struct Seat {
        bool turn = false;
        double since = -1;     ///< waiting in range since (-1: not waiting)
        double swingEnd = -1;  ///< the punch under way ends then (-1: none yet this turn)
        double lastSeen = -1;  ///< last time it had the fighter in range
        float counter = 0;     ///< its hitCounter as left here last step
    };
    std::vector<Seat> seats;
    bool wasUp = true;
    double graceUntil = 0;
};

}  // namespace enemies
