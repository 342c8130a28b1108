/*
 * Turns the touch of a heavy's fist into a push that waits in `pending` until the next physics
 * step spends it on the hips as one impulse.
 */
#include "fighter/blow_taker.h"

#include "bodies/tags.h"
#include "enemies/heavy_blow.h"

namespace fighter {

namespace tags = bodies::tags;

using engine::Vec3;
using enemies::HeavyBlow;

void BlowTaker::reflect(engine::TypeBuilder<BlowTaker>& t) { t.field("hips", &BlowTaker::hips); }

void BlowTaker::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag(tags::kEnemyFists)) return;
    auto* blow = other.gameObject().getComponent<HeavyBlow>();
    if (!blow || !blow->facing) return;
    Vec3 along = blow->facing->transform().forward();
    // Flattened before normalizing, so a tilted facing doesn't weaken the push; one pointing
    // straight up or down has no direction left and is ignored.
    along.y = 0;
    if (along.lengthSq() < 1e-6f) return;
    // Adds up, so two fists landing before one step push together.
    pending = pending + along.normalized() * blow->push + Vec3{0, blow->lift, 0};
    blow->landedAt = time().time;
}

void BlowTaker::fixedUpdate() {
    if (pending.lengthSq() == 0) return;
    if (auto* rb = hips.get()) rb->addForce(pending, engine::ForceMode::Impulse);
    pending = {};
}

}  // namespace fighter
