#include "enemies/crowd_turns.h"

#include <algorithm>

#include "enemies/pathfinder.h"

namespace enemies {

namespace {
// A timer held back sits this far above zero: no enemy waiting its turn reaches its punch
// within the physics steps before the next look.
constexpr float kHold = 0.15f;
// Out of range this long, a turn not yet used passes on.
constexpr double kLostAfter = 0.3;
// Seen in range within this long: it is there now (the range reports once per physics step).
constexpr double kInRange = 0.05;
// One punch: the right jab and, 0.25 s later, the left one, each live for 0.25 s.
constexpr double kPunchTime = 0.5;
}  // namespace

void CrowdTurns::reflect(engine::TypeBuilder<CrowdTurns>& t) {
    t.field("fighterHit", &CrowdTurns::fighterHit);
    t.field("attackers", &CrowdTurns::attackers);
    t.field("swingersAtOnce", &CrowdTurns::swingersAtOnce);
    t.field("riseGrace", &CrowdTurns::riseGrace);
    t.field("turnGap", &CrowdTurns::turnGap);
    t.property<int>("turnsTaken", &CrowdTurns::turnsTaken, nullptr);
}

int CrowdTurns::turnsTaken() const {
    return static_cast<int>(std::count_if(seats.begin(), seats.end(), [](const Seat& s) { return s.turn; }));
}

void CrowdTurns::fixedUpdate() {
    const double now = time().time;
    seats.resize(attackers.size());
    const engine::Collider* hit = fighterHit.get();
    const bool up = hit && hit->enabled() && hit->gameObject().activeInHierarchy();
    if (up && !wasUp) graceUntil = now + riseGrace;
    wasUp = up;
    const bool open = up && now >= graceUntil;

    int taken = 0;
    for (std::size_t i = 0; i < attackers.size(); ++i) {
        Seat& s = seats[i];
        Pathfinder1* p = attackers[i].get();
        if (!p) {
            s = {};
            continue;
        }
        // The timer only counts down; higher than we left it, the enemy has just punched.
        if (p->hitCounter > s.counter + 1e-4f && s.turn) s.swingEnd = now + kPunchTime;
        const bool ready = p->gameObject().activeInHierarchy();
        const bool inRange = ready && p->lastSeen() > 0 && now - p->lastSeen() <= kInRange;
        if (inRange) s.lastSeen = now;
        if (inRange && !s.turn && s.since < 0) s.since = now;
        if (!inRange && !s.turn) s.since = -1;
        if (s.turn) {
            const bool punched = s.swingEnd >= 0;
            const bool done = punched && now >= s.swingEnd + turnGap;
            // A turn not yet used ends with the fighter down or the enemy gone from range.
            const bool lost = !punched && (!open || !ready || now - s.lastSeen > kLostAfter);
            if (done || lost) s = Seat{false, -1, -1, s.lastSeen, s.counter};
        }
        if (s.turn) ++taken;
    }

    // The free turns go to those ready to punch soonest, and among them to those waiting longest.
    auto soon = [&](std::size_t i) { return std::max(attackers[i]->hitCounter, kHold); };
    while (open && taken < swingersAtOnce) {
        Seat* next = nullptr;
        std::size_t at = 0;
        for (std::size_t i = 0; i < seats.size(); ++i) {
            Seat& s = seats[i];
            if (s.turn || s.since < 0 || !attackers[i]) continue;
            if (!next || soon(i) < soon(at) || (soon(i) == soon(at) && s.since < next->since)) next = &s, at = i;
        }
        if (!next) break;
        next->turn = true;
        next->swingEnd = -1;
        next->since = -1;
        ++taken;
    }

    for (std::size_t i = 0; i < attackers.size(); ++i) {
        Pathfinder1* p = attackers[i].get();
        if (!p) continue;
        Seat& s = seats[i];
        // A turn whose punch is under way, or about to be, goes on; everyone else waits.
        if (!s.turn || !open) p->hitCounter = std::max(p->hitCounter, kHold);
        s.counter = p->hitCounter;
    }
}

}  // namespace enemies
