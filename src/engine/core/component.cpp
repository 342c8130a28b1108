/*
 * Forwards a component's requests to the engine that holds it: enabling, routines, delayed calls
 * and services go through engine(). The owner, type and engine pointers behind these calls are set
 * by Engine::attachComponent, so none of them can be used in a component's constructor.
 */
#include "component.h"
#include "reflect.h"

#include "engine.h"

namespace engine {

void Component::reflect(TypeBuilder<Component>& t) {
    t.property<bool>("enabled", &Component::enabled, &Component::setEnabled);
}

Component::~Component() = default;

Transform& Component::transform() const { return owner->transform(); }
std::string_view Component::className() const { return typeInfo->name; }

void Component::setEnabled(bool on) { engine().setComponentEnabled(*this, on); }

RoutineId Component::startRoutine(Routine routine) {
    // Only the object's activity and the component's own destruction count here: a disabled
    // component on an active object can still start a routine.
    if (!owner->activeInHierarchy() || destroying) {
        log().warning("Coroutine couldn't be started because the game object '" + owner->name() + "' is inactive!");
        return {};
    }
    return engine().scheduler().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) { engine().scheduler().stop(id); }
void Component::stopAllRoutines() { engine().scheduler().stopAll(this); }

// A rate of -1 means once: Engine::runInvokes repeats only for a rate above 0.
void Component::invoke(std::string_view op, float delay) { invokeRepeating(op, delay, -1); }

void Component::invokeRepeating(std::string_view op, float delay, float rate) {
    // The name is resolved now, not when the call falls due. The lambda's raw `this` relies on
    // destruction cancelling the component's pending calls.
    auto call = requireOp(*this, op, "delayed call").call;
    engine().addInvoke(*this, std::string(op), [this, call] { call(*this); }, delay, rate);
}

void Component::cancelInvoke() { engine().cancelInvokes(*this, {}, true); }
void Component::cancelInvoke(std::string_view op) { engine().cancelInvokes(*this, op, false); }
bool Component::isInvoking(std::string_view op) const { return engine().isInvoking(*this, op); }

const Time& Component::time() const { return engine().time(); }
Input& Component::input() const { return engine().input(); }
Log& Component::log() const { return engine().log(); }
Random& Component::random() const { return engine().random(); }
Prefs& Component::prefs() const { return engine().prefs(); }
Scenes& Component::scenes() const { return engine().scenes(); }
Resources& Component::resources() const { return engine().resources(); }
HostBridge& Component::host() const { return engine().host(); }

}  // namespace engine
