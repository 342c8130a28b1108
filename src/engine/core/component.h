// The base of every behaviour attached to a scene object, with its lifecycle steps.
#pragma once
#include <string>
#include <string_view>

#include "object.h"
#include "routine.h"

namespace engine {

class Engine;
class GameObject;
class Transform;
class Collider;
struct TypeInfo;
template <class T>
class TypeBuilder;
struct Time;
class Input;
class Log;
class Random;
class Prefs;
class Scenes;
class Resources;
class HostBridge;

/// A unit of behaviour on a scene object.
///
/// Lifecycle: awake (once, when the object is first active in the hierarchy, even if this
/// component is disabled) → onEnable (each time it becomes enabled and active) → start (once,
/// at the beginning of the frame after it was first enabled) → fixedUpdate / update / lateUpdate
/// every frame while enabled and active → onDisable → onDestroy. Trigger callbacks reach
/// disabled components too.
class Component : public Object {
public:
    ~Component() override;
    static constexpr std::string_view typeName = "Component";
    static void reflect(TypeBuilder<Component>& t);

    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;
    Engine& engine() const { return *eng; }
    const TypeInfo& type() const { return *typeInfo; }
    std::string_view className() const;

    bool enabled() const { return enabledFlag; }
    void setEnabled(bool on);
    /// Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const { return live; }
    /// On its way out: no lookup finds it any more.
    bool beingDestroyed() const { return destroying; }

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onTriggerStay(Collider& other) {}
    virtual void onTriggerExit(Collider& other) {}

    /// Starts a routine on this component; it runs at once up to its first wait. Refused (with a
    /// log line) while the object is inactive.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    /// Calls the public operation `op` (as declared to reflection) after `delay` seconds of game time.
    void invoke(std::string_view op, float delay);
    /// As invoke, then again every `rate` seconds.
    void invokeRepeating(std::string_view op, float delay, float rate);
    template <class T>
    void invoke(void (T::*m)(), float delay);
    void cancelInvoke();
    void cancelInvoke(std::string_view op);
    bool isInvoking(std::string_view op) const;

    // Services of the engine this component lives in.
    const Time& time() const;
    Input& input() const;
    Log& log() const;
    Random& random() const;
    Prefs& prefs() const;
    Scenes& scenes() const;
    Resources& resources() const;
    HostBridge& host() const;

private:
    friend class Engine;
    friend class GameObject;
    friend class detail::Scheduler;
    GameObject* owner = nullptr;
    const TypeInfo* typeInfo = nullptr;
    bool enabledFlag = true;
    bool awoken = false;
    bool started = false;
    bool live = false;        // onEnable delivered and not yet undone
    bool destroying = false;
    bool startQueued = false;
    unsigned char steps = 0;  // which per-frame steps the type overrides
    int listIndex[3] = {-1, -1, -1};
    detail::RoutineState* routines = nullptr;  // head of this component's running routines
    Engine* eng = nullptr;
    int invokeCount = 0;
};

namespace detail {
enum StepBits : unsigned char { kFixed = 1, kUpdate = 2, kLate = 4 };
template <class T>
constexpr unsigned char stepsOf() {
    unsigned char s = 0;
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), decltype(&Component::fixedUpdate)>) s |= kFixed;
    if constexpr (!std::is_same_v<decltype(&T::update), decltype(&Component::update)>) s |= kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), decltype(&Component::lateUpdate)>) s |= kLate;
    return s;
}
}  // namespace detail

/// Registers this folder's component types by name (see registerType).
void registerCoreTypes();

}  // namespace engine
