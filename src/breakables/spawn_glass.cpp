/*
 * Swaps an intact pane for an unrotated holder and a shattered copy at the same spot, then
 * requests the pane's destruction and raises glassBroke there. Both trigger handlers go through
 * shatter() and differ in the extra yaw and in whether the copy's local rotation is set
 * afterwards.
 */
#include "breakables/spawn_glass.h"

#include "bodies/tags.h"
#include "bodies/tuning.h"
#include "engine/physics/physics.h"
#include "feedback/cues.h"

namespace breakables {

namespace tags = bodies::tags;
namespace T = bodies::tuning;

void SpawnGlass::reflect(engine::TypeBuilder<SpawnGlass>& t) {
    t.field("crashedGlass", &SpawnGlass::crashedGlass);
    t.field("fixSize", &SpawnGlass::fixSize);
    t.field("crashedGlass1", &SpawnGlass::crashedGlass1);
    t.field("fixSize1", &SpawnGlass::fixSize1);
}

void SpawnGlass90::reflect(engine::TypeBuilder<SpawnGlass90>& t) { t.base<SpawnGlass>(); }

void SpawnGlass::shatter(float extraYaw, bool useLocalRotation) {
    auto& e = engine();
    engine::Vec3 at = transform().position();
    e.instantiate(*fixSize, at, engine::Quat::identity());
    // The pane's quaternion components are used as degrees, as the game always has.
    engine::Quat q = transform().rotation();
    auto& copy = e.instantiate(*crashedGlass, at, engine::Quat::euler(q.x - 90, q.y + extraYaw, q.z));
    crashedGlass1 = &copy;
    if (useLocalRotation) {
        engine::Quat l = transform().localRotation();
        copy.transform().setLocalRotation(engine::Quat::euler(l.x - 90, l.y, l.z));
    }
    engine::Vec3 s = transform().localScale();
    // The copy is pitched by about -90, so its y and z axes trade places and the scale follows: a
    // pane of (2, 3, 0.1) gives (2, 0.1, 3) times kShatterScale.
    copy.transform().setLocalScale({s.x * T::kShatterScale, s.z * T::kShatterScale, s.y * T::kShatterScale});
    e.destroy(gameObject());
    feedback::Cues::glassBroke.raise(at);
}

void SpawnGlass::onTriggerEnter(engine::Collider& other) {
    // A second fist that arrives before the pane is gone finds destruction requested, so one pane
    // shatters once.
    if (other.gameObject().compareTag(tags::kPlayerFists) && !gameObject().destroyRequested()) shatter(0, true);
}

void SpawnGlass90::onTriggerEnter(engine::Collider& other) {
    if (other.gameObject().compareTag(tags::kPlayerFists) && !gameObject().destroyRequested()) shatter(90, false);
}

}  // namespace breakables
