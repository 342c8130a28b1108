// Handles to engine objects that read as empty once their target is destroyed.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Engine;

/// Thrown when code goes through an empty handle; the engine catches it around every callback.
class MissingReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Base of objects that handles can point to (scene objects and components).
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    /// Slot and generation identify this object for handles.
    std::uint32_t handleSlot() const { return slot; }
    std::uint32_t handleGeneration() const { return gen; }

private:
    std::uint32_t slot = 0, gen = 0;
};

/// Process-wide slot table: generations make stale handles read as empty, also across engines.
class HandleTable {
public:
    static Object* lookup(std::uint32_t slot, std::uint32_t gen) {
        auto& s = slots();
        return slot < s.size() && s[slot].gen == gen ? s[slot].ptr : nullptr;
    }
    static void acquire(Object* o, std::uint32_t& slot, std::uint32_t& gen);
    static void release(std::uint32_t slot);

private:
    struct Slot { Object* ptr = nullptr; std::uint32_t gen = 1; };
    static std::vector<Slot>& slots();
    static std::vector<std::uint32_t>& freeList();
};

/// Weak, checked reference to an engine object of type T.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { if (p) { slot = p->handleSlot(); gen = p->handleGeneration(); } }
    Ref(T& p) : Ref(&p) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& o) : Ref(o.get()) {}

    /// The target, or nullptr once it is destroyed.
    T* get() const {
        if (!gen) return nullptr;
        return static_cast<T*>(HandleTable::lookup(slot, gen));
    }
    T* operator->() const { return &**this; }
    T& operator*() const {
        T* p = get();
        if (!p) throw MissingReferenceError("the object behind a reference is missing or destroyed");
        return *p;
    }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { slot = gen = 0; }

private:
    std::uint32_t slot = 0, gen = 0;
};

/// Casts a handle to a derived type (empty when the target is not a T).
template <class T, class U>
Ref<T> refCast(const Ref<U>& r) { return Ref<T>(dynamic_cast<T*>(r.get())); }

}  // namespace engine
