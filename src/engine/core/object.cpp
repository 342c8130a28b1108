/*
 * Backs the handles with a slot table. A living object holds one slot; destroying it clears the
 * pointer, advances the generation and queues the slot for reuse, so older handles stop matching.
 */
#include "object.h"

namespace engine {

std::vector<HandleTable::Slot>& HandleTable::slots() {
    // Created on first call, so objects constructed during static initialisation find it ready.
    static std::vector<Slot> s(1);  // slot 0 is never used
    return s;
}

std::vector<std::uint32_t>& HandleTable::freeList() {
    static std::vector<std::uint32_t> f;
    return f;
}

void HandleTable::acquire(Object* o, std::uint32_t& slot, std::uint32_t& gen) {
    auto& s = slots();
    auto& f = freeList();
    if (!f.empty()) {
        slot = f.back();
        f.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(s.size());
        s.emplace_back();
    }
    s[slot].ptr = o;
    gen = s[slot].gen;
}

void HandleTable::release(std::uint32_t slot) {
    auto& s = slots();
    s[slot].ptr = nullptr;
    if (++s[slot].gen == 0) s[slot].gen = 1;  // 0 means "no target"
    freeList().push_back(slot);
}

Object::Object() { HandleTable::acquire(this, slot, gen); }
Object::~Object() { HandleTable::release(slot); }

}  // namespace engine
