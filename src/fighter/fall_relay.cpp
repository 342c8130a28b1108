/*
 * Filters the hips' trigger touches by object name and hands the fall-out zone on to PlayerFall's
 * own handler.
 */
#include "fighter/fall_relay.h"

#include "bodies/tags.h"
#include "engine/physics/physics.h"
#include "fighter/player_fall.h"

namespace fighter {

namespace tags = bodies::tags;

void FallRelay::reflect(engine::TypeBuilder<FallRelay>& t) { t.field("fall", &FallRelay::fall); }

void FallRelay::onTriggerEnter(engine::Collider& other) {
    // PlayerFall's handler also takes HP for a fist, so passing other touches on could count them
    // twice.
    if (other.gameObject().name() != tags::kFallTrigger) return;
    if (auto* f = fall.get()) f->onTriggerEnter(other);
}

}  // namespace fighter
