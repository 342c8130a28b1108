/*
 * Breaks a grabbed prop on contact and clears up glass and debris on timers. CrashGrabbed swaps
 * itself for its broken model; Debris pushes itself away along the player volume's facing at
 * start. CrashedGlass and Debris each request their own removal at start, after a random delay.
 */
#include "breakables/crashed_glass.h"

#include "bodies/tags.h"
#include "bodies/tuning.h"
#include "breakables/names.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"

namespace breakables {

namespace tags = bodies::tags;

void CrashedGlass::reflect(engine::TypeBuilder<CrashedGlass>& t) { t.field("fixSize", &CrashedGlass::fixSize); }

void CrashedGlass::start() {
    if (auto* holder = engine().find(names::kGlassHolder)) transform().setParent(&holder->transform(), true);
    startRoutine(fixDelay());
    engine().destroy(gameObject(), random().range(6.0f, 8.2f));
}

engine::Routine CrashedGlass::fixDelay() {
    co_await engine::waitSeconds(8.0f);
    // Looked up by name after the wait, as either object may be gone by then.
    if (auto* holder = engine().find(names::kGlassHolder)) engine().destroy(*holder);
    if (auto* glass = engine().find(names::kCrashedGlass)) engine().destroy(*glass);
}

void Debris::reflect(engine::TypeBuilder<Debris>&) {}

void Debris::start() {
    // Without a player volume the piece gets no push but still expires below.
    if (auto* player = engine().find(tags::kColPlayer))
        gameObject().requireComponent<engine::Rigidbody>().addForce(player->transform().forward() * bodies::tuning::kDebrisPush,
                                                                    engine::ForceMode::Impulse);
    // Each piece draws its own delay, so debris thins out over about two seconds.
    engine().destroy(gameObject(), random().range(4.0f, 6.0f));
}

engine::Routine Debris::destroyDelay() {
    co_await engine::waitSeconds(5.0f);
    engine().destroy(gameObject(), random().range(4.0f, 6.0f));
}

void CrashGrabbed::reflect(engine::TypeBuilder<CrashGrabbed>& t) { t.field("crashedObject", &CrashGrabbed::crashedObject); }

void CrashGrabbed::onTriggerEnter(engine::Collider& other) {
    if (gameObject().destroyRequested()) return;  // breaks once, even with two hits in one step
    // Either tag is enough: a surface that breaks props, or a fist.
    if (!other.gameObject().compareTag(tags::kForCrashes) && !other.gameObject().compareTag(tags::kPlayerFists)) return;
    // crashedObject must be set, as it is dereferenced unchecked. The replacement takes this
    // object's place and rotation before removal is requested.
    engine().instantiate(*crashedObject, transform().position(), transform().rotation());
    engine().destroy(gameObject());
}

}  // namespace breakables
