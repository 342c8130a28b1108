// Multicast events with subscribe / unsubscribe, and actions that die with their component.
#pragma once
#include <cstring>
#include <functional>
#include <vector>

#include "object.h"

namespace engine {

class Component;

namespace detail {
/// Identity of a bound member function, for unsubscribing by (object, method).
struct MethodKey {
    const void* target = nullptr;
    unsigned char bytes[2 * sizeof(void*)] = {};
    template <class M>
    static MethodKey of(const void* t, M m) {
        static_assert(sizeof(M) <= sizeof(bytes));
        MethodKey k;
        k.target = t;
        std::memcpy(k.bytes, &m, sizeof(M));
        return k;
    }
    bool operator==(const MethodKey& o) const {
        return target == o.target && std::memcmp(bytes, o.bytes, sizeof(bytes)) == 0;
    }
};

template <class T>
Ref<Component> guardOf(T* obj) {
    if constexpr (std::is_base_of_v<Component, T>) return Ref<Component>(static_cast<Component*>(obj));
    else return {};
}
}  // namespace detail

/// A parameterless callback. Bound to a component's method, it does nothing once that component is gone.
class Action {
public:
    Action() = default;
    Action(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&> && !std::is_same_v<std::decay_t<F>, Action>>>
    Action(F f) : fn(std::move(f)) {}
    template <class T>
    static Action bind(T* obj, void (T::*m)()) {
        Action a([obj, m] { (obj->*m)(); });
        a.guard = detail::guardOf(obj);
        a.guarded = a.guard.get() != nullptr;
        return a;
    }
    explicit operator bool() const { return static_cast<bool>(fn); }
    /// Runs the callback unless its component was destroyed.
    void operator()() const {
        if (!fn || (guarded && !guard)) return;
        fn();
    }

private:
    std::function<void()> fn;
    Ref<Component> guard;
    bool guarded = false;
};

/// Multicast event. Handlers run in subscription order; subscribing or unsubscribing while it
/// is raised takes effect from the next raise. A handler bound to a destroyed component is dropped.
template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    /// Subscribes a free function or lambda; the id unsubscribes it.
    int subscribe(Fn f) {
        entries.push_back({nextId, std::move(f), {}, {}, false});
        return nextId++;
    }
    /// Subscribes obj->m (the same pair again is allowed, as with multicast delegates).
    template <class T, class... P>
    void subscribe(T* obj, void (T::*m)(P...)) {
        static_assert(sizeof...(P) == sizeof...(Args), "handler takes the event's arguments");
        Entry e{nextId++, [obj, m](Args... a) { (obj->*m)(a...); }, detail::MethodKey::of(obj, m), detail::guardOf(obj), false};
        e.guarded = e.guard.get() != nullptr;
        entries.push_back(std::move(e));
    }
    void unsubscribe(int id) {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->id == id) { entries.erase(it); return; }
    }
    /// Removes the last subscription of obj->m.
    template <class T, class... P>
    void unsubscribe(T* obj, void (T::*m)(P...)) {
        auto key = detail::MethodKey::of(obj, m);
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->key == key) { entries.erase(std::next(it).base()); return; }
    }
    void raise(Args... args) {
        std::erase_if(entries, [](const Entry& e) { return e.guarded && !e.guard; });
        auto snapshot = entries;
        for (auto& e : snapshot)
            if (!e.guarded || e.guard) e.fn(args...);
    }
    void operator()(Args... args) { raise(args...); }
    int count() const { return static_cast<int>(entries.size()); }
    bool empty() const { return entries.empty(); }
    void clear() { entries.clear(); }

private:
    struct Entry {
        int id;
        Fn fn;
        detail::MethodKey key;
        Ref<Component> guard;
        bool guarded;
    };
    std::vector<Entry> entries;
    int nextId = 1;
};

/// The multicast event of a callback type, so that an event is declared by the callback's own
/// name: EventOf<std::function<void(int)>> is Event<int>.
template <class F>
struct EventOfT;
template <class... Args>
struct EventOfT<std::function<void(Args...)>> {
    using type = Event<Args...>;
};
template <class F>
using EventOf = typename EventOfT<F>::type;


}  // namespace engine
