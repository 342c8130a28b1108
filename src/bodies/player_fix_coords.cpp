/*
 * Holds the hips over the guide by setting their position each frame, until touching the fall zone
 * destroys the guide. That loss is the signal others read: update() stops pinning and FallOutRest
 * starts its count.
 */
#include "bodies/player_fix_coords.h"

#include "bodies/match_point.h"
#include "bodies/tags.h"
#include "bodies/tuning.h"
#include "engine/physics/physics.h"

namespace bodies {

void PlayerFixCoords::reflect(engine::TypeBuilder<PlayerFixCoords>& t) {
    t.field("a", &PlayerFixCoords::a);
    t.field("b", &PlayerFixCoords::b);
    t.field("hips", &PlayerFixCoords::hips);
    t.field("PlayerFix", &PlayerFixCoords::PlayerFix);
    t.field("colForhit", &PlayerFixCoords::colForhit);
    t.field("MenuSc", &PlayerFixCoords::MenuSc);
    t.field("losePan", &PlayerFixCoords::losePan);
}

void PlayerFixCoords::update() {
    // The guide is gone once the body fell out: nothing holds it up any more.
    if (!PlayerFix) return;
    // Sets position only; PosePin turns the hips. A guide at height 0.513 puts them at 0.96.
    hips->transform().setPosition(PlayerFix->transform().position() + engine::Vec3{0, tuning::kHipsAboveGuide, 0});
}

void PlayerFixCoords::onTriggerEnter(engine::Collider& other) {
    if (other.gameObject().name() != tags::kFallTrigger) return;
    if (a == 1) {
        if (b == 0) {
            log().info("玩家碰到了死亡空气墙");
            b += 1;
        }
        if (MenuSc) MatchPoint::scored.raise(*MenuSc);
        // Entering a zone again can't score, though the guide and panel steps below still run.
        a = 0;
    }
    if (PlayerFix) engine().destroy(*PlayerFix);
    if (losePan) losePan->setActive(true);
}

}  // namespace bodies
