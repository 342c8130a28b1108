// The engine context: every service a component reaches (time, input, scenes, preferences,
// resources, log, random, host bridge, systems) and the frame loop that drives them.
//
// Frame order: apply pending scene load → deliver host messages → input → start pending
// components → fixed steps (each: fixedUpdate, physics step with triggers) → update →
// routines waiting on time / next frame → delayed calls → lateUpdate → render →
// end-of-frame routines → deferred destruction.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "component.h"
#include "event.h"
#include "engine/host/web_page.h"
#include "gameobject.h"
#include "input.h"
#include "log.h"
#include "prefs.h"
#include "random.h"
#include "reflect.h"
#include "resources.h"
#include "routine.h"
#include "scene.h"
#include "time.h"
#include "engine/host/host.h"

namespace engine {

struct EngineOptions {
    std::filesystem::path dataDir;      ///< preferences live here; empty = memory only
    std::filesystem::path resourceDir;  ///< texts and lists
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    bool logToStderr = false;
    LogLevel stderrLevel = LogLevel::Info;  ///< least level the stderr sink shows
    SystemBrowser browser;  ///< where web pages open; none: they are only logged (headless)
};

/// Where a system hooks into the frame.
enum class Phase { FrameStart, Input, PhysicsStep, AfterUpdate, Render, EndOfFrame, SceneUnload, Count };

/// A subsystem the engine owns (physics, navigation, UI, renderer…), found by type.
class Service {
public:
    virtual ~Service() = default;
};

class Engine;

/// One build, open while the guard lives. A builder that throws leaves the engine as it found
/// it: the objects made inside the failed scope are destroyed instead of woken.
class [[nodiscard]] BuildScope {
public:
    explicit BuildScope(Engine& e);
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

private:
    Engine& eng;
    std::size_t mark;
    int exceptionsAtStart;
};

class Engine {
public:
    explicit Engine(EngineOptions opts = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The clocks, read-only: only the frame advances them.
    const Time& time() const { return clock; }
    /// The pause switch: 0 stops game time and physics, 1 runs them. The one way to change it, so
    /// hit-stop, pause panels and dialogs share it. A negative or non-finite scale is refused (false).
    bool setTimeScale(float scale);
    Input& input() { return in; }
    Log& log() { return logger; }
    /// The warnings and errors logged since the engine was made (a corrupt prefs.json set aside,
    /// a services.json error), for a sink that comes later: the automation client. Kept until
    /// the first call (at most kStartupLines), which ends the keeping.
    std::vector<std::string> takeStartupLog();
    static constexpr std::size_t kStartupLines = 64;
    Prefs& prefs() { return *preferences; }
    Resources& resources() { return res; }
    Random& random() { return rng; }
    HostBridge& host() { return bridge; }
    Scenes& scenes() { return sceneManager; }
    const EngineOptions& options() const { return opts; }
    /// Opens an https page in the system's browser (see openWebPage) and logs what happened.
    void openWebPage(const std::string& url);

    /// A service of type S, made on first use with S(Engine&).
    template <class S>
    S& service() {
        auto it = services.find(typeid(S));
        if (it != services.end()) return static_cast<S&>(*it->second);
        auto s = std::make_unique<S>(*this);
        S& ref = *s;
        services.emplace(typeid(S), std::move(s));
        serviceOrder.push_back(typeid(S));
        return ref;
    }
    template <class S>
    S* findService() const {
        auto it = services.find(typeid(S));
        return it == services.end() ? nullptr : static_cast<S*>(it->second.get());
    }
    /// Runs `fn` at `phase` of every frame; the id removes it.
    int addHook(Phase phase, std::function<void()> fn);
    void removeHook(int id);

    // ---- objects ----
    /// A new root (or child of `parent`) object in the active scene.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    /// Spawns a copy of a template, named after it + "(Clone)".
    GameObject& instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent = nullptr);
    GameObject& instantiate(const Template& t, Transform* parent = nullptr);
    /// Spawns a registered template by name; nullptr (and a log line) when there is none.
    GameObject* instantiate(std::string_view templateName, Vec3 position, Quat rotation = {});
    /// Destroys at the end of this frame, or after `delay` seconds of game time.
    void destroy(GameObject& go, float delay = 0);
    void destroy(Component& c, float delay = 0);
    /// Destroys now, children included.
    void destroyImmediate(GameObject& go);
    void destroyImmediate(Component& c);
    /// Keeps the object's root across scene loads.
    void dontDestroyOnLoad(GameObject& go);

    /// First object by name or by path "Root/Child" (active ones unless asked), loaded scene first, then kept objects.
    GameObject* find(std::string_view nameOrPath, bool includeInactive = false) const;
    std::vector<GameObject*> findAll(std::string_view name, bool includeInactive = false) const;
    std::vector<GameObject*> findWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    /// The same components, from a list the engine keeps and refreshes only after objects or
    /// components came, went, moved or changed activity: no allocation once it has grown. Valid
    /// until the next such change (do not create or destroy while walking it).
    template <class T>
    const std::vector<T*>& objectsOfType(bool includeInactive = false) const;
    /// First object carrying a component with this reflected type name.
    GameObject* findWithComponent(std::string_view typeName, bool includeInactive = true) const;
    /// Every live object, in creation order (scene objects first, kept objects after).
    std::vector<GameObject*> allObjects() const;
    std::size_t objectCount() const { return liveObjects; }

    /// Calls `method` with `value` on every component of the named (active) object that declares
    /// it as a message entry point. Returns how many received it.
    int sendMessage(std::string_view object, std::string_view method, const std::string& value);

    /// Lifecycle calls of objects made inside a build wait until the build ends, so builders
    /// can set fields first (scene loads and instantiate use this). Builds nest; the outermost
    /// one's end awakes everything made inside it.
    [[nodiscard]] BuildScope buildScope() { return BuildScope(*this); }
    bool building() const { return buildDepth > 0; }

    // ---- the frame ----
    /// Runs one frame of `realDt` seconds of real time.
    void frame(double realDt);
    /// Runs frames until `seconds` of real time have passed.
    void advance(double seconds, double dt = 1.0 / 60.0);
    void requestQuit() { quitFlag = true; onQuit.raise(); }
    bool quitRequested() const { return quitFlag; }
    Event<> onQuit;

    /// Who sent the game away: the platform (the app went to the background), the host, whose
    /// full-screen video or ad card is another activity over the game on a phone, or the
    /// desktop window losing the focus (still on screen: its frozen picture is drawn on).
    enum class AwayBy { App = 1, Host = 2, Focus = 4 };
    /// The game leaves (or comes back to) the foreground at the start of the next frame. While
    /// away nothing of the game advances: no physics, routines, timers or scene steps; only the
    /// host's own clock (its video plays on) and, for the host, its overlay.
    void queueAway(AwayBy who, bool away);
    /// Asked at the start of every frame whether the screens hold the game (`Time::held`): the
    /// UI's, which holds a level under its panels. Empty: nothing holds.
    void setHoldCheck(std::function<bool()> check) { holdCheck = std::move(check); }

    /// Away for any reason.
    bool away() const { return awayMask != 0; }
    bool awayBy(AwayBy who) const { return (awayMask & static_cast<int>(who)) != 0; }
    /// Raised as the game goes away (after the preferences were written) and as it comes back;
    /// the foreground's argument is whether the app itself had gone (not only the host's screen
    /// or the window's focus).
    Event<> onBackground;
    Event<bool> onForeground;

    /// Runs a component callback, turning an exception into one log line.
    template <class F>
    void safeCall(Component& c, const char* step, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            reportError(c, step, e.what());
        } catch (...) {
            reportError(c, step, "unknown exception");
        }
    }

    // Internal: used by components and the scheduler.
    detail::Scheduler& scheduler() { return sched; }
    /// Objects or components came, went, moved, were renamed or changed activity.
    void restructured() { ++structure; }
    /// Changes with every restructured(): a lookup made at the same value still holds.
    std::uint64_t structureVersion() const { return structure; }
    void setComponentEnabled(Component& c, bool on);
    void setObjectActive(GameObject& go, bool on);
    void reportError(Component& c, const char* step, std::string_view what);
    void addInvoke(Component& c, std::string name, std::function<void()> fn, float delay, float rate);
    void cancelInvokes(const Component& c, std::string_view name, bool all);
    bool isInvoking(const Component& c, std::string_view name) const;
    template <class T>
    T& addComponentTo(GameObject& go);
    Component& attachComponent(GameObject& go, std::unique_ptr<Component> c, const TypeInfo& type, unsigned char steps);

private:
    friend class BuildScope;
    void beginBuild();
    void endBuild();
    void abandonBuild(std::size_t mark);
    friend class Scenes;
    void activate(GameObject& go);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void collectSubtree(GameObject& go, std::vector<GameObject*>& out);
    void refreshActive(GameObject& go, std::vector<GameObject*>& turnedOn, std::vector<GameObject*>& turnedOff);
    void destroyTree(GameObject& go);
    void destroyComponentNow(Component& c);
    void unlistComponent(Component& c);
    void listComponent(Component& c);
    void runStarts();
    void runInvokes();
    void runDeferredDestroys();
    void runHooks(Phase p);
    void deliverHostMessages();
    void unloadSceneObjects();
    void compactObjects();

    EngineOptions opts;
    Time clock;
    Input in;
    Log logger;
    std::vector<std::string> startupLines;
    int startupSink = 0;
    std::unique_ptr<Prefs> preferences;
    Resources res;
    Random rng;
    HostBridge bridge;
    // Host messages that reached no receiver, logged at most a few a second.
    static constexpr int kUnheardLinesPerSecond = 10;
    struct Unheard {
        double since = -1e9;
        int logged = 0;
        long long hidden = 0;
        bool droppedSaid = false;
        std::size_t dropped = 0;
    } unheard;
    Scenes sceneManager{*this};
    detail::Scheduler sched{clock, logger};

    std::vector<std::unique_ptr<GameObject>> objects;  // creation order; nullptr once destroyed
    std::size_t liveObjects = 0;
    // Bumped whenever what objectsOfType finds may have changed; its lists refill after one.
    std::uint64_t structure = 0;
    struct TypeListBase {
        virtual ~TypeListBase() = default;
        std::uint64_t filledAt = ~std::uint64_t{0};
    };
    template <class T>
    struct TypeList : TypeListBase {
        std::vector<T*> items;
    };
    mutable std::unordered_map<std::type_index, std::unique_ptr<TypeListBase>> typeLists[2];  // active only, all
    bool objectsDirty = false;
    std::vector<Component*> stepLists[3];  // fixedUpdate, update, lateUpdate
    std::vector<Ref<Component>> pendingStarts;
    std::vector<Ref<GameObject>> builtObjects;
    int buildDepth = 0;

    struct Delayed { Ref<GameObject> go; Ref<Component> comp; double at; };
    std::vector<Delayed> delayedDestroys;
    std::vector<Ref<GameObject>> endOfFrameDestroys;
    std::vector<Ref<Component>> endOfFrameComponentDestroys;
    // The lists setObjectActive and destroyTree work in, one set per depth (an onEnable or an
    // onDestroy may turn on or destroy another object), kept so that turning objects on and off
    // and destroying them allocates nothing once they have grown.
    struct TreeLists {
        std::vector<GameObject*> on, off;
        std::vector<Ref<GameObject>> onRefs, offRefs;
    };
    std::vector<std::unique_ptr<TreeLists>> treeLists;
    std::size_t treeDepth = 0;
    class TreeListsInUse;
    // runDeferredDestroys' lists, kept for the same reason (it is not re-entered).
    std::vector<Delayed> dueDestroys;
    std::vector<Ref<GameObject>> destroyingNow;
    std::vector<Ref<Component>> destroyingComponentsNow;

    struct Invocation {
        Ref<Component> target;
        Component* raw;
        std::string name;
        std::function<void()> fn;
        double at;
        float rate;
        bool dead = false;
    };
    std::vector<Invocation> invokes;

    struct Hook { int id; Phase phase; std::function<void()> fn; };
    std::vector<Hook> hooks;
    int nextHookId = 1;
    std::unordered_map<std::type_index, std::unique_ptr<Service>> services;
    std::vector<std::type_index> serviceOrder;
    bool quitFlag = false;
    std::function<bool()> holdCheck;
    int awayMask = 0;
    bool appWasAway = false;
    std::vector<std::pair<AwayBy, bool>> awayQueue;
    void applyAway();
    double fixedAccumulator = 0;
};

// ---- templates ----

template <class T>
T& Engine::addComponentTo(GameObject& go) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    return static_cast<T&>(attachComponent(go, std::make_unique<T>(), TypeInfo::of<T>(), detail::stepsOf<T>()));
}

template <class T>
T& GameObject::addComponent() {
    return eng->addComponentTo<T>(*this);
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInTree) return nullptr;
    if (auto* c = getComponent<T>()) return c;
    for (auto* k : tf.children())
        if (auto* c = k->gameObject().getComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInTree) return out;
    for (auto* c : getComponents<T>()) out.push_back(c);
    for (auto* k : tf.children())
        for (auto* c : k->gameObject().getComponentsInChildren<T>(includeInactive)) out.push_back(c);
    return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const Transform* t = &tf; t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Engine::findObjectOfType(bool includeInactive) const {
    const auto& all = objectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

template <class T>
std::vector<T*> Engine::findObjectsOfType(bool includeInactive) const {
    return objectsOfType<T>(includeInactive);
}

template <class T>
const std::vector<T*>& Engine::objectsOfType(bool includeInactive) const {
    auto& slot = typeLists[includeInactive ? 1 : 0][std::type_index(typeid(T))];
    if (!slot) slot = std::make_unique<TypeList<T>>();
    auto& list = static_cast<TypeList<T>&>(*slot);
    if (list.filledAt != structure) {
        list.filledAt = structure;
        list.items.clear();
        // Scene objects first, then kept ones, each in creation order (as allObjects).
        for (int pass = 0; pass < 2; ++pass)
            for (auto& o : objects) {
                if (!o || o->destroying || o->keptAcrossLoads() != (pass == 1)) continue;
                if (!includeInactive && !o->activeInHierarchy()) continue;
                for (auto& c : o->components())
                    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying) list.items.push_back(t);
            }
    }
    return list.items;
}

template <class T>
void Component::invoke(void (T::*m)(), float delay) {
    const OpInfo* op = TypeInfo::of<T>().opByKey(detail::MethodKey::of(nullptr, m));
    T* self = static_cast<T*>(this);
    engine().addInvoke(*this, op ? op->name : std::string(), [self, m] { (self->*m)(); }, delay, -1);
}

}  // namespace engine
