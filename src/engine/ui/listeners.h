// Click and value-changed listener lists of the UI controls.
//
// Two kinds of listener: persistent ones, bound when the scene is built (a component and the
// name of one of its public operations, resolved through reflection, or a plain action), and
// runtime ones that code adds later. A raise runs the persistent ones first, then the runtime
// ones in the order they were added. removeAllListeners drops only the runtime ones, so the
// scene's own wiring survives code that rebinds a control.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/reflect.h"

namespace engine {

/// A listener list with scene-bound (persistent) and code-added (runtime) entries.
template <class... Args>
class ListenerList {
public:
    using Fn = std::function<void(Args...)>;

    /// Binds `target`'s public operation `op` as the scene does. Throws WiringError, naming the
    /// object, the component and the name, when the type declares no such operation.
    void addPersistent(Component& target, std::string_view op) {
        requireOp(target, op, "listener");
        persistent.push_back({Ref<Component>(target), std::string(op), {}});
    }
    /// Binds a declared operation by member pointer, checked by the compiler and by reflection.
    template <class T>
    void addPersistent(T& target, void (T::*m)()) {
        const OpInfo* o = TypeInfo::of<T>().opByKey(detail::MethodKey::of(nullptr, m));
        if (!o)
            throw WiringError("listener: object " + objectPath(&target.gameObject()) + ": component " + std::string(T::typeName) +
                              " does not declare the bound operation");
        persistent.push_back({Ref<Component>(target), o->name, {}});
    }
    /// Binds a plain callback as part of the scene's wiring.
    void addPersistent(Fn f) { persistent.push_back({{}, {}, std::move(f)}); }
    int persistentCount() const { return static_cast<int>(persistent.size()); }
    /// Target operation names of the persistent entries, "" for plain callbacks.
    std::vector<std::string> persistentNames() const {
        std::vector<std::string> out;
        for (auto& p : persistent) out.push_back(p.op);
        return out;
    }

    /// Adds a runtime listener; the id removes it.
    int addListener(Fn f) {
        runtime.push_back({nextId, std::move(f)});
        return nextId++;
    }
    void removeListener(int id) { std::erase_if(runtime, [id](const Runtime& r) { return r.id == id; }); }
    /// Drops every listener added by code; persistent ones stay.
    void removeAllListeners() { runtime.clear(); }
    int listenerCount() const { return static_cast<int>(runtime.size()); }

    /// Runs persistent then runtime listeners. A listener added or removed meanwhile counts from the next raise.
    /// `guard` names the component whose failure a throwing listener is reported against.
    void invoke(Component& guard, Args... args) {
        auto pers = persistent;
        auto run = runtime;
        for (auto& p : pers) {
            if (p.fn) {
                guard.engine().safeCall(guard, "listener", [&] { p.fn(args...); });
            } else if (Component* c = p.target.get()) {
                if (const OpInfo* o = c->type().op(p.op)) c->engine().safeCall(*c, p.op.c_str(), [&] { o->call(*c); });
            }
        }
        for (auto& r : run) guard.engine().safeCall(guard, "listener", [&] { r.fn(args...); });
    }

private:
    struct Persistent { Ref<Component> target; std::string op; Fn fn; };
    struct Runtime { int id; Fn fn; };
    std::vector<Persistent> persistent;
    std::vector<Runtime> runtime;
    int nextId = 1;
};

}  // namespace engine
