/*
 * Owns the table of scene objects, drives their components through the lifecycle and runs the game
 * one frame at a time. frame() moves the clocks, then passes control through hooks, queued starts,
 * fixed steps, updates, routines, delayed calls, late updates and drawing; queued destroys and
 * table compaction come last. Callbacks may create, switch off or destroy objects in the middle of
 * a walk, so work is held through Ref handles that are tested before use, and a destroyed entry
 * leaves a null hole until compactObjects(). Objects made during a build stay dormant until the
 * outermost build ends and activate() wakes them.
 */
#include "engine.h"

#include <cmath>
#include <exception>

#include <algorithm>
#include <utility>

#include "engine/core/utf8.h"

namespace engine {

Engine::Engine(EngineOptions o)
    : opts(std::move(o)), res(opts.resourceDir, &logger), rng(opts.seed) {
    // Before anything can log: loading the preferences may already have something to say.
    if (opts.logToStderr) logger.addSink(Log::stderrSink(opts.stderrLevel), true, opts.stderrLevel);
    // Keeps the first kStartupLines warnings and worse; later ones are not stored. The sink stays
    // until takeStartupLog() removes it.
    startupSink = logger.addSink([this](LogLevel level, std::string_view line) {
        if (startupLines.size() < kStartupLines) startupLines.emplace_back(line);
    }, true, LogLevel::Warning);
    preferences = std::make_unique<Prefs>(opts.dataDir.empty() ? std::filesystem::path{} : opts.dataDir / "prefs.json", &logger);
}

Engine::~Engine() {
    // Tear down every object with its callbacks, then the services that they used.
    for (auto& o : objects)
        if (o && !o->transform().parent() && !o->destroying) destroyTree(*o);
    objects.clear();
    // Services go in the reverse of their order in serviceOrder, so a later one that uses an
    // earlier one is gone first.
    for (auto it = serviceOrder.rbegin(); it != serviceOrder.rend(); ++it) services.erase(*it);
    // A repeated line's count is said while the sinks' owners are still there.
    logger.flush();
}

// Both members are reset on the way out, so a second call returns an empty list.
std::vector<std::string> Engine::takeStartupLog() {
    logger.removeSink(std::exchange(startupSink, 0));
    return std::exchange(startupLines, {});
}

int Engine::addHook(Phase phase, std::function<void()> fn) {
    hooks.push_back({nextHookId, phase, std::move(fn)});
    return nextHookId++;
}

void Engine::removeHook(int id) {
    std::erase_if(hooks, [id](const Hook& h) { return h.id == id; });
}

// The size is read again on each turn, so a hook added for this phase while it runs is still
// called in the same pass.
void Engine::runHooks(Phase p) {
    for (std::size_t i = 0; i < hooks.size(); ++i)
        if (hooks[i].phase == p) {
            auto fn = hooks[i].fn;  // a hook may add or remove hooks
            fn();
        }
}

// ---- objects ----

GameObject& Engine::createObject(std::string name, GameObject* parent) {
    auto go = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *go;
    // The slot this object is about to take in the table. destroyTree() frees by it and
    // compactObjects() renumbers it, so it must be set before the push.
    ref.tableIndex = objects.size();
    ref.inBuild = buildDepth > 0;
    objects.push_back(std::move(go));
    ++liveObjects;
    if (parent) {
        // The child is wired in directly and takes over the parent's active and kept state, so no
        // activation pass is needed here.
        ref.tf.parentT = &parent->tf;
        parent->tf.kids.push_back(&ref.tf);
        ref.activeInTree = parent->activeInTree;
        ref.keptSet = parent->keptSet;
    }
    restructured();
    if (ref.inBuild) builtObjects.push_back(&ref);
    return ref;
}

// Outside a build, on an active object, awake and onEnable have run by the time this returns. In a
// build, or on an inactive object, they wait for activate().
Component& Engine::attachComponent(GameObject& go, std::unique_ptr<Component> c, const TypeInfo& type, unsigned char steps) {
    Component& ref = *c;
    ref.owner = &go;
    ref.eng = this;
    ref.typeInfo = &type;
    ref.steps = steps;
    go.comps.push_back(std::move(c));
    restructured();
    if (!go.inBuild && go.activeInTree && !go.destroying) {
        ref.awoken = true;
        safeCall(ref, "awake", [&] { ref.awake(); });
        // Tested again because awake itself may have disabled the component or switched its object
        // off.
        if (ref.enabledFlag && !ref.destroying && go.activeInTree) enableComponent(ref);
    }
    return ref;
}

// Bit k of steps selects list k: 0 fixedUpdate, 1 update, 2 lateUpdate. Steps of 5 (kFixed |
// kLate) join lists 0 and 2. An index of 0 or more means already listed, so a second call adds
// nothing.
void Engine::listComponent(Component& c) {
    for (int k = 0; k < 3; ++k) {
        if (!(c.steps & (1 << k)) || c.listIndex[k] >= 0) continue;
        c.listIndex[k] = static_cast<int>(stepLists[k].size());
        stepLists[k].push_back(&c);
    }
}

void Engine::unlistComponent(Component& c) {
    for (int k = 0; k < 3; ++k) {
        if (c.listIndex[k] < 0) continue;
        // The slot is emptied, not erased: frame() may be walking this list by index, and erasing
        // would shift its neighbours and spoil their listIndex.
        stepLists[k][c.listIndex[k]] = nullptr;
        c.listIndex[k] = -1;
        objectsDirty = true;
    }
}

// live is set before the callback, so a nested enable returns at once and an onEnable that
// disables its own component gets a matching onDisable. In that case live is off again below and
// no start is queued. A component that has already started is not queued a second time.
void Engine::enableComponent(Component& c) {
    if (c.live) return;
    c.live = true;
    safeCall(c, "onEnable", [&] { c.onEnable(); });
    if (!c.started && !c.startQueued && c.live) {
        c.startQueued = true;
        pendingStarts.push_back(&c);
    }
}

// Clearing live first gives one onDisable for each onEnable, however often this is called. The
// component keeps its place in the step lists; frame() skips it by the flag.
void Engine::disableComponent(Component& c) {
    if (!c.live) return;
    c.live = false;
    safeCall(c, "onDisable", [&] { c.onDisable(); });
}

void Engine::setComponentEnabled(Component& c, bool on) {
    if (c.enabledFlag == on) return;
    c.enabledFlag = on;
    // Before awake or inside a build only the flag changes; activate() reads it later and decides
    // about onEnable.
    if (!c.awoken || c.owner->inBuild || c.destroying) return;
    if (on && c.owner->activeInTree) enableComponent(c);
    else if (!on) disableComponent(c);
}

void Engine::activate(GameObject& go) {
    // Index loop: awake may add components.
    for (std::size_t i = 0; i < go.comps.size(); ++i) {
        Component* c = go.comps[i].get();
        if (c->destroying) continue;
        if (!c->awoken) {
            c->awoken = true;
            safeCall(*c, "awake", [&] { c->awake(); });
        }
        // Awake may have removed or shifted components, so the slot is compared with c before c is
        // read. The order of these tests matters: c may be gone if the slot no longer holds it.
        if (i < go.comps.size() && go.comps[i].get() == c && c->enabledFlag && go.activeInTree && !go.destroying)
            enableComponent(*c);
    }
}

// Recomputes the subtree from the top down, so each child reads a parent that is already up to
// date. Only objects whose state changes are listed: with a parent switched off and a child whose
// own flag was already off, just the parent lands in off. No callbacks run here, so the walk over
// kids is undisturbed.
void Engine::refreshActive(GameObject& go, std::vector<GameObject*>& on, std::vector<GameObject*>& off) {
    bool parentActive = !go.tf.parentT || go.tf.parentT->go->activeInTree;
    bool now = go.activeFlag && parentActive;
    if (now != go.activeInTree) {
        go.activeInTree = now;
        restructured();
        (now ? on : off).push_back(&go);
    }
    for (auto* k : go.tf.kids) refreshActive(*k->go, on, off);
}

// The next free set of tree lists, cleared, held until the scope ends.
class Engine::TreeListsInUse {
public:
    explicit TreeListsInUse(Engine& e) : eng(e) {
        // Each nesting level gets its own set, since a callback may switch or destroy another tree
        // while the outer call still walks its lists. The sets sit behind pointers, so growing
        // treeLists does not move one in use.
        if (eng.treeDepth == eng.treeLists.size()) eng.treeLists.push_back(std::make_unique<TreeLists>());
        lists = eng.treeLists[eng.treeDepth++].get();
        lists->on.clear();
        lists->off.clear();
        lists->onRefs.clear();
        lists->offRefs.clear();
    }
    // Gives the set back without freeing it; its vectors keep their room for the next use. Scopes
    // must end in the reverse of the order they began.
    ~TreeListsInUse() { --eng.treeDepth; }
    TreeListsInUse(const TreeListsInUse&) = delete;
    TreeListsInUse& operator=(const TreeListsInUse&) = delete;
    TreeLists& operator*() const { return *lists; }

private:
    Engine& eng;
    TreeLists* lists;
};

void Engine::setObjectActive(GameObject& go, bool on) {
    go.activeFlag = on;
    TreeListsInUse held(*this);
    TreeLists& ch = *held;
    ch.on.clear();
    ch.off.clear();
    refreshActive(go, ch.on, ch.off);
    // The raw pointers become Refs before the first callback, because any callback below may
    // destroy an object further down the list.
    ch.offRefs.assign(ch.off.begin(), ch.off.end());
    ch.onRefs.assign(ch.on.begin(), ch.on.end());
    const auto& offRefs = ch.offRefs;
    const auto& onRefs = ch.onRefs;
    for (auto& r : offRefs) {
        GameObject* g = r.get();
        if (!g || g->inBuild) continue;
        for (std::size_t i = 0; i < g->comps.size(); ++i) {
            Component* c = g->comps[i].get();
            disableComponent(*c);
            // Routines and delayed calls end when the object goes inactive. Disabling just the
            // component, through setComponentEnabled(), leaves both running.
            sched.stopAll(c);
            cancelInvokes(*c, {}, true);
        }
    }
    for (auto& r : onRefs) {
        GameObject* g = r.get();
        // An earlier callback may have switched this object off again, so its state is read
        // afresh.
        if (!g || g->inBuild || !g->activeInTree) continue;
        activate(*g);
    }
}

bool Engine::setTimeScale(float scale) {
    // A refused value leaves the old scale in force. Zero is accepted: game time stops while
    // unscaled time runs on.
    if (!std::isfinite(scale) || scale < 0) {
        logger.warning("time scale " + std::to_string(scale) + " refused: it must be finite and not negative");
        return false;
    }
    clock.timeScale = scale;
    return true;
}

// mark is the number of objects built before this scope. If an outer scope has made 3 and this one
// makes 2 and then throws, the last 2 are undone and the first 3 stay.
BuildScope::BuildScope(Engine& e) : eng(e), mark(e.builtObjects.size()), exceptionsAtStart(std::uncaught_exceptions()) {
    eng.beginBuild();
}

BuildScope::~BuildScope() {
    // A higher count than at the start means the scope is being left by an exception. The undo
    // comes before endBuild(), so half-built objects are never activated.
    if (std::uncaught_exceptions() > exceptionsAtStart) eng.abandonBuild(mark);
    eng.endBuild();
}

void Engine::abandonBuild(std::size_t mark) {
    // Newest first, so children made after their parent go before it takes them along.
    while (builtObjects.size() > mark) {
        Ref<GameObject> r = builtObjects.back();
        builtObjects.pop_back();
        if (GameObject* g = r.get(); g && !g->destroying) destroyImmediate(*g);
    }
}

void Engine::beginBuild() { ++buildDepth; }

void Engine::endBuild() {
    // Inner scopes only count down; objects wake when the outermost one ends.
    if (--buildDepth > 0) return;
    // The list is moved out first, because an awake below may start a build of its own and fill
    // builtObjects again.
    auto built = std::move(builtObjects);
    builtObjects.clear();
    // The mark comes off all of them before the first awake, so an object that wakes early can
    // switch or extend its siblings as usual.
    for (auto& r : built)
        if (GameObject* g = r.get()) g->inBuild = false;
    for (auto& r : built) {
        GameObject* g = r.get();
        if (g && g->activeInTree && !g->destroying) activate(*g);
    }
}

GameObject& Engine::instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
    // Holds awake back until name, parent and placement are set. The scope ends on return, so an
    // active object has been woken when the caller gets the reference.
    auto scope = buildScope();
    GameObject& made = t.build(*this);
    made.setName(t.name + "(Clone)");
    if (parent) made.tf.setParent(parent, false);
    made.tf.setPosition(position);
    made.tf.setRotation(rotation);
    return made;
}

GameObject& Engine::instantiate(const Template& t, Transform* parent) {
    auto scope = buildScope();
    GameObject& made = t.build(*this);
    made.setName(t.name + "(Clone)");
    if (parent) made.tf.setParent(parent, false);
    return made;
}

GameObject* Engine::instantiate(std::string_view templateName, Vec3 position, Quat rotation) {
    auto t = res.getTemplate(templateName);
    if (!t) {
        logger.error("no template named " + std::string(templateName));
        return nullptr;
    }
    return &instantiate(*t, position, rotation);
}

void Engine::destroy(GameObject& go, float delay) {
    if (go.destroying) return;
    if (delay > 0) {
        // Delays run on game time, so a hold or a time scale of 0 postpones them. A call at time
        // 10 with delay 2 falls due at 12. pendingDestroy stays unset, so a later call without
        // delay can still come first.
        delayedDestroys.push_back({&go, {}, clock.time + delay});
        return;
    }
    if (go.pendingDestroy) return;
    go.pendingDestroy = true;
    endOfFrameDestroys.push_back(&go);
}

void Engine::destroy(Component& c, float delay) {
    if (c.destroying) return;
    if (delay > 0) delayedDestroys.push_back({{}, &c, clock.time + delay});
    else endOfFrameComponentDestroys.push_back(&c);
}

// Parents come before their children; destroyTree() walks this order backwards to free children
// first.
void Engine::collectSubtree(GameObject& go, std::vector<GameObject*>& out) {
    out.push_back(&go);
    for (auto* k : go.tf.kids) collectSubtree(*k->go, out);
}

void Engine::destroyTree(GameObject& go) {
    TreeListsInUse held(*this);
    std::vector<GameObject*>& tree = (*held).off;
    collectSubtree(go, tree);
    std::vector<Ref<GameObject>>& refs = (*held).offRefs;
    for (auto* g : tree) {
        if (g->destroying) continue;
        // The whole subtree is marked before any callback, so allObjects() and find() no longer
        // return any part of it, and a nested destroyTree() passes over it.
        g->destroying = true;
        refs.push_back(g);
    }
    restructured();
    // Disable everything first, then destroy, so onDestroy sees a quiet subtree.
    for (auto& r : refs) {
        GameObject* g = r.get();
        if (!g) continue;
        for (std::size_t i = 0; i < g->comps.size(); ++i) {
            Component* c = g->comps[i].get();
            disableComponent(*c);
            sched.stopAll(c);
            cancelInvokes(*c, {}, true);
        }
    }
    for (auto& r : refs) {
        GameObject* g = r.get();
        if (!g) continue;
        for (std::size_t i = 0; i < g->comps.size(); ++i) {
            Component* c = g->comps[i].get();
            c->destroying = true;
            // A component that never got awake gets no onDestroy either.
            if (c->awoken) safeCall(*c, "onDestroy", [&] { c->onDestroy(); });
            // A second round, for routines and delayed calls that an onDisable or onDestroy may
            // have begun since the first.
            sched.stopAll(c);
            cancelInvokes(*c, {}, true);
            unlistComponent(*c);
        }
    }
    // Unhooked from the parent only after the callbacks, so onDestroy can still look upwards.
    if (go.tf.parentT) {
        std::erase(go.tf.parentT->kids, &go.tf);
        go.tf.parentT = nullptr;
    }
    // Free children before parents so no transform points at a freed one.
    for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
        GameObject* g = it->get();
        if (!g) continue;
        g->comps.clear();
        g->tf.kids.clear();
        auto idx = g->tableIndex;
        // Confirms the slot still holds this object. It is reset rather than erased, to keep the
        // other objects' tableIndex valid until compaction.
        if (idx < objects.size() && objects[idx].get() == g) {
            objects[idx].reset();
            --liveObjects;
            objectsDirty = true;
        }
    }
}

void Engine::destroyImmediate(GameObject& go) {
    if (go.destroying) return;
    destroyTree(go);
}

// The same order as destroyTree() for a single component, except that destroying is set after
// onDisable, not before. The final erase frees the component, so c must not be used after it.
void Engine::destroyComponentNow(Component& c) {
    if (c.destroying) return;
    disableComponent(c);
    c.destroying = true;
    restructured();
    sched.stopAll(&c);
    cancelInvokes(c, {}, true);
    if (c.awoken) safeCall(c, "onDestroy", [&] { c.onDestroy(); });
    sched.stopAll(&c);
    unlistComponent(c);
    auto& v = c.owner->comps;
    // Searched for by address, since the callbacks may have changed the positions in comps.
    auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == &c; });
    if (it != v.end()) v.erase(it);
}

void Engine::destroyImmediate(Component& c) { destroyComponentNow(c); }

void Engine::dontDestroyOnLoad(GameObject& go) {
    // Works on the root, so a call for a child keeps the whole tree it hangs in.
    // unloadSceneObjects() looks at the root's flag alone.
    Transform& root = go.tf.root();
    root.go->kept = true;
    root.markKept(true);
    restructured();
}

// ---- finding ----

std::vector<GameObject*> Engine::allObjects() const {
    std::vector<GameObject*> out;
    out.reserve(liveObjects);
    // Two passes put the objects of the current scene first and those kept across loads after
    // them, each group in table order.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& o : objects)
            if (o && !o->destroying && o->keptAcrossLoads() == (pass == 1)) out.push_back(o.get());
    return out;
}

GameObject* Engine::find(std::string_view nameOrPath, bool includeInactive) const {
    // Without a slash, any object may match by name. With one, the first part must name a root:
    // "Hud/Panel/Title" looks for a root "Hud" and then "Panel/Title" below it. If that path is
    // missing, the search goes on to the next root of the same name.
    auto slash = nameOrPath.find('/');
    std::string_view head = nameOrPath.substr(0, slash);
    for (int pass = 0; pass < 2; ++pass)
        for (auto& o : objects) {
            if (!o || o->destroying || o->keptAcrossLoads() != (pass == 1)) continue;
            if (slash == std::string_view::npos) {
                if (o->name() == nameOrPath && (includeInactive || o->activeInTree)) return o.get();
            } else if (!o->tf.parent() && o->name() == head) {
                Transform* t = o->tf.find(nameOrPath.substr(slash + 1));
                if (t && (includeInactive || t->gameObject().activeInTree)) return &t->gameObject();
            }
        }
    return nullptr;
}

std::vector<GameObject*> Engine::findAll(std::string_view name, bool includeInactive) const {
    std::vector<GameObject*> out;
    for (auto* g : allObjects())
        if (g->name() == name && (includeInactive || g->activeInTree)) out.push_back(g);
    return out;
}

std::vector<GameObject*> Engine::findWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto* g : allObjects())
        if (g->tag() == tag && g->activeInTree) out.push_back(g);
    return out;
}

GameObject* Engine::findWithComponent(std::string_view typeName, bool includeInactive) const {
    for (auto* g : allObjects())
        if ((includeInactive || g->activeInTree) && g->getComponent(typeName)) return g;
    return nullptr;
}

// Returns how many components took the message; 0 means either no such object or no component that
// knows the method.
int Engine::sendMessage(std::string_view object, std::string_view method, const std::string& value) {
    GameObject* go = find(object);
    if (!go) return 0;
    int delivered = 0;
    Ref<GameObject> keep(go);
    // Works from a list of Refs because a handler may add or destroy components.
    std::vector<Ref<Component>> comps;
    for (auto& c : go->comps) comps.push_back(c.get());
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c || c->destroying) continue;
        const MessageInfo* m = nullptr;
        // Searches from the component's own type up through its bases, so the most derived
        // declaration wins.
        for (const TypeInfo* t = &c->type(); t && !m; t = t->base) m = t->message(method);
        if (!m) continue;
        ++delivered;
        auto call = m->call;
        safeCall(*c, "message", [&] { call(*c, value); });
    }
    return delivered;
}

void Engine::reportError(Component& c, const char* step, std::string_view what) {
    logger.error(std::string(c.className()) + "." + step + " on " + c.gameObject().name() + ": " + std::string(what));
}

// ---- delayed calls ----

void Engine::addInvoke(Component& c, std::string name, std::function<void()> fn, float delay, float rate) {
    // Dropped without a log line on an inactive object. A disabled component on an active one may
    // still schedule calls.
    if (!c.owner->activeInTree || c.destroying) return;
    invokes.push_back({&c, &c, std::move(name), std::move(fn), clock.time + std::max(0.0f, delay), rate});
    ++c.invokeCount;
}

void Engine::cancelInvokes(const Component& c, std::string_view name, bool all) {
    if (c.invokeCount == 0) return;
    for (auto& inv : invokes)
        if (!inv.dead && inv.raw == &c && (all || inv.name == name)) {
            // Only marked, because this may be called from within runInvokes(), which erases the
            // dead entries when its walk is over.
            inv.dead = true;
            --const_cast<Component&>(c).invokeCount;
        }
}

bool Engine::isInvoking(const Component& c, std::string_view name) const {
    return std::any_of(invokes.begin(), invokes.end(),
                       [&](const Invocation& i) { return !i.dead && i.raw == &c && i.name == name; });
}

void Engine::runInvokes() {
    // The count is taken up front, so a call added by another call waits for the next frame, even
    // with no delay.
    std::size_t n = invokes.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The small tolerance lets a call through when summed frame times fall a hair short of its
        // due time.
        if (invokes[i].dead || clock.time < invokes[i].at - 1e-5) continue;
        Component* c = invokes[i].target.get();
        if (!c) { invokes[i].dead = true; continue; }
        auto fn = invokes[i].fn;  // the call may add invocations
        // The next time counts from the due time, not from now, so repeats do not drift. Due at
        // 1.0 with rate 0.1 in a frame at 1.25, it runs once and moves to 1.1; later frames catch
        // up one call each. This is settled before the call, so the call can cancel itself.
        if (invokes[i].rate > 0) invokes[i].at += invokes[i].rate;
        else { invokes[i].dead = true; --c->invokeCount; }
        safeCall(*c, "invoke", fn);
    }
    std::erase_if(invokes, [](const Invocation& i) { return i.dead; });
}

// ---- the frame ----

void Engine::runStarts() {
    // Repeats until nothing is queued, so a component enabled by another's start gets its own
    // start in the same pass.
    while (!pendingStarts.empty()) {
        auto batch = std::move(pendingStarts);
        pendingStarts.clear();
        for (auto& r : batch) {
            Component* c = r.get();
            if (!c) continue;
            c->startQueued = false;
            // Disabled before its turn: it is passed over, and since startQueued is already
            // cleared, the next enable queues it again.
            if (c->started || !c->live) continue;
            c->started = true;
            safeCall(*c, "start", [&] { c->start(); });
            // The step lists are joined only here, so no update can come before start. start may
            // have destroyed the component, hence the fresh look through the Ref.
            if (Component* still = r.get(); still && !still->destroying) listComponent(*still);
        }
    }
}

void Engine::deliverHostMessages() {
    // A flooding host is worth a few lines, not one per message or per frame: a few lines per
    // second of real time, then lines that count the rest when the second is up.
    auto droppedLine = [&](std::size_t n) {
        logger.warning("host: " + std::to_string(n) + " host messages dropped: more than " +
                       std::to_string(HostBridge::kMaxQueued) + " came between two frames");
    };
    if (clock.realtimeSinceStartup - unheard.since >= 1.0) {
        if (unheard.hidden > 0)
            logger.warning("host: " + std::to_string(unheard.hidden) + " more host messages reached no receiver");
        if (unheard.dropped > 0) droppedLine(unheard.dropped);
        // Opens a new one-second window with the other counters back at their defaults.
        unheard = {clock.realtimeSinceStartup};
    }
    if (std::size_t n = bridge.takeDropped()) {
        // The first drop in a window is logged at once and the rest are summed. Drops of 5, 3 and
        // 4 give a line for 5 now and one for 7 when the window is over.
        if (!unheard.droppedSaid) droppedLine(n);
        else unheard.dropped += n;
        unheard.droppedSaid = true;
    }
    for (auto& m : bridge.takeMessages()) {
        // Host text reaches labels: what no use of it fits is not delivered.
        if (m.value.size() > HostBridge::kMaxMessageValue) {
            if (unheard.logged < kUnheardLinesPerSecond) {
                ++unheard.logged;
                logger.warning("host message " + oneLine(m.method, 60) + " to " + oneLine(m.object, 60) + ": its value is " +
                               std::to_string(m.value.size()) + " bytes, more than " + std::to_string(HostBridge::kMaxMessageValue) +
                               "; dropped");
            }
            continue;
        }
        int n = sendMessage(m.object, m.method, m.value);
        if (n != 0) continue;
        if (unheard.logged < kUnheardLinesPerSecond) {
            ++unheard.logged;
            // A host's names in a log line: one line, and short.
            logger.warning("host message " + oneLine(m.method, 60) + " to " + oneLine(m.object, 60) + " reached no receiver");
        } else {
            ++unheard.hidden;
        }
    }
}

void Engine::unloadSceneObjects() {
    // The hooks run first, while the scene's objects still exist.
    runHooks(Phase::SceneUnload);
    std::vector<Ref<GameObject>> roots;
    for (auto& o : objects)
        if (o && !o->tf.parent() && !o->kept && !o->destroying) roots.push_back(o.get());
    for (auto& r : roots)
        if (GameObject* g = r.get()) destroyTree(*g);
}

void Engine::runDeferredDestroys() {
    if (!delayedDestroys.empty()) {
        std::vector<Delayed>& due = dueDestroys;
        due.clear();
        // Due entries are moved out before any is destroyed, since an onDestroy may add new
        // delayed destroys to this list.
        std::erase_if(delayedDestroys, [&](const Delayed& d) {
            if (clock.time < d.at - 1e-5) return false;
            due.push_back(d);
            return true;
        });
        for (auto& d : due) {
            if (GameObject* g = d.go.get()) destroyTree(*g);
            if (Component* c = d.comp.get()) destroyComponentNow(*c);
        }
    }
    // An onDestroy may queue further destroys, so this goes round until both lists are empty.
    // Components go before objects within each round.
    while (!endOfFrameDestroys.empty() || !endOfFrameComponentDestroys.empty()) {
        // Swapped with kept lists: both keep their room for the next frame.
        auto& gos = destroyingNow;
        auto& comps = destroyingComponentsNow;
        gos.swap(endOfFrameDestroys);
        comps.swap(endOfFrameComponentDestroys);
        endOfFrameDestroys.clear();
        endOfFrameComponentDestroys.clear();
        for (auto& c : comps)
            if (Component* p = c.get()) destroyComponentNow(*p);
        for (auto& g : gos)
            if (GameObject* p = g.get()) destroyTree(*p);
    }
}

// Must run while nothing walks the tables, as positions change; frame() calls it last. Order is
// kept and the stored indices are rewritten to match.
void Engine::compactObjects() {
    if (!objectsDirty) return;
    objectsDirty = false;
    std::erase_if(objects, [](const std::unique_ptr<GameObject>& o) { return !o; });
    restructured();
    for (std::size_t i = 0; i < objects.size(); ++i) objects[i]->tableIndex = i;
    for (auto& list : stepLists) {
        std::erase(list, nullptr);
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The list's distance from the start of the array is its step number, the same k that
            // listComponent() uses.
            int k = static_cast<int>(&list - stepLists);
            list[i]->listIndex[k] = static_cast<int>(i);
        }
    }
}

void Engine::queueAway(AwayBy who, bool isAway) { awayQueue.emplace_back(who, isAway); }

void Engine::applyAway() {
    // Applied in order: a host's video that starts and ends before the next frame still leaves
    // and comes back once each.
    auto queue = std::move(awayQueue);
    awayQueue.clear();
    // Events are raised only when the mask goes from empty to set or back. Host away, App away,
    // Host back, App back gives one onBackground at the first and one onForeground at the last,
    // with app true because App took part.
    for (auto [who, isAway] : queue) {
        int before = awayMask;
        if (isAway) awayMask |= static_cast<int>(who);
        else awayMask &= ~static_cast<int>(who);
        if (who == AwayBy::App && isAway) appWasAway = true;
        if (before == 0 && awayMask != 0) {
            // A phone may kill an app in the background without a word: nothing may be lost then.
            prefs().save();
            onBackground.raise();
        } else if (before != 0 && awayMask == 0) {
            bool app = appWasAway;
            appWasAway = false;
            onForeground.raise(app);
        }
    }
}

void Engine::frame(double realDt) {
    if (!(realDt >= 0)) realDt = 0;  // NaN or negative from a broken clock
    clock.wallTime += realDt;
    clock.realDeltaTime = realDt;
    if (!awayQueue.empty()) applyAway();
    if (away()) {
        // Only the host's clock runs (its video counts down on real time) and, over the host's
        // own screen, its overlay reads the fingers and the picture is drawn; the game's clocks,
        // steps, routines and UI stand still. A window without the focus is still seen: its
        // picture is drawn, but nothing reads the input.
        clock.frameCount++;
        // The step is capped so that a long stall does not arrive as one huge step; realDeltaTime
        // keeps the full value.
        clock.unscaledDeltaTime = static_cast<float>(std::min<double>(realDt, Time::maximumDeltaTime));
        bool onScreen = !awayBy(AwayBy::App);
        bool hostScreen = onScreen && awayBy(AwayBy::Host) && !awayBy(AwayBy::Focus);
        if (hostScreen) in.beginFrame();
        runHooks(Phase::FrameStart);
        if (onScreen) runHooks(Phase::Render);
        // A hook above may have queued a return, which then takes effect without waiting for the
        // next frame.
        if (!awayQueue.empty()) applyAway();
        return;
    }
    clock.frameCount++;
    clock.realtimeSinceStartup += realDt;
    clock.unscaledDeltaTime = static_cast<float>(std::min<double>(realDt, Time::maximumDeltaTime));
    clock.unscaledTime += clock.unscaledDeltaTime;
    float scale = clock.timeScale > 0 ? clock.timeScale : 0.0f;
    clock.uiDeltaTime = clock.unscaledDeltaTime * scale;
    clock.uiTime += clock.uiDeltaTime;
    // A hold stops the game's clock without touching the time scale the game reads and restores.
    clock.held = holdCheck && holdCheck();
    // While held, dt is 0 and game time stands still, but the UI clock set above keeps running.
    float dt = clock.held ? 0.0f : clock.uiDeltaTime;

    // The frame's game time holds from its start (scene loads, messages, start) to its end;
    // inside fixed steps the clock reads the step's own time.
    double frameTime = clock.time + dt;
    clock.time = frameTime;
    clock.deltaTime = dt;

    runHooks(Phase::FrameStart);
    // Scene changes come before host messages, so a message can reach objects of the scene just
    // loaded.
    sceneManager.applyPending(realDt);
    deliverHostMessages();
    in.beginFrame();
    runHooks(Phase::Input);
    runStarts();

    fixedAccumulator += dt;
    clock.inFixedTimeStep = true;
    clock.deltaTime = Time::fixedDeltaTime;
    // Runs as many whole steps as fit and carries the rest over: with a step of 0.02, a dt of 0.05
    // runs two and leaves 0.01. The tolerance keeps rounding from putting off a step that is just
    // due.
    while (fixedAccumulator >= Time::fixedDeltaTime - 1e-7) {
        fixedAccumulator -= Time::fixedDeltaTime;
        clock.fixedTime += Time::fixedDeltaTime;
        clock.time = clock.fixedTime;
        auto& list = stepLists[0];
        for (std::size_t i = 0; i < list.size(); ++i) {
            Component* c = list[i];
            if (c && c->live) safeCall(*c, "fixedUpdate", [c] { c->fixedUpdate(); });
        }
        runHooks(Phase::PhysicsStep);
    }
    clock.inFixedTimeStep = false;
    clock.time = frameTime;
    clock.deltaTime = dt;
    // A second pass, so components enabled during the fixed steps get start before this frame's
    // updates.
    runStarts();

    auto& ups = stepLists[1];
    for (std::size_t i = 0; i < ups.size(); ++i) {
        Component* c = ups[i];
        if (c && c->live) safeCall(*c, "update", [c] { c->update(); });
    }
    runHooks(Phase::AfterUpdate);
    // Routines and then delayed calls run between update and lateUpdate, so lateUpdate sees the
    // results of both.
    sched.runPass();
    runInvokes();
    auto& lates = stepLists[2];
    for (std::size_t i = 0; i < lates.size(); ++i) {
        Component* c = lates[i];
        if (c && c->live) safeCall(*c, "lateUpdate", [c] { c->lateUpdate(); });
    }
    runHooks(Phase::Render);
    sched.runEndOfFrame();
    runHooks(Phase::EndOfFrame);
    // Destroys wait until drawing and the end-of-frame work are done, and compaction follows to
    // close the holes they leave.
    runDeferredDestroys();
    compactObjects();
}

void Engine::advance(double seconds, double dt) {
    if (!(dt > 0)) dt = 1.0 / 60.0;
    // The last frame is shortened to fit: 0.1 seconds at 0.04 runs 0.04, 0.04 and 0.02. The 1e-9
    // keeps rounding from adding a sliver of a frame, and a quit ends the loop early.
    for (double t = 0; t + 1e-9 < seconds && !quitFlag; t += dt) frame(std::min(dt, seconds - t));
}

}  // namespace engine

namespace engine {

// The engine:: prefix picks the free function; without it the name would find this method.
void Engine::openWebPage(const std::string& url) { log().info(engine::openWebPage(url, opts.browser)); }

}  // namespace engine
