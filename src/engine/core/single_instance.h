// Single instances: the first component of a class registers itself in its class's slot, and a
// later copy (placed again by the next scene) gives way. What the copy does, and whether the
// registered one outlives scene loads, differs from class to class: the rules say.
#pragma once
#include "engine/core/engine.h"

namespace engine {

/// How a class keeps to one instance. By default the registered one's object survives scene
/// loads and a later copy destroys its own object.
struct SingleInstanceRules {
    bool survivesLoads = true;        ///< the registered one's object is kept across scene loads
    bool extraDestroysObject = true;  ///< false: a later copy stays, unregistered
    /// A later copy's object is marked to survive loads as well while its destruction is pending
    /// (as some managers always did; nothing is left of it once the destruction takes effect).
    bool extraMarkedToo = false;
};

/// Registers `self` in `slot` when the slot is empty (or holds `self` already) and returns true;
/// otherwise treats `self` as a later copy, as `rules` say, and returns false. A caller whose
/// remaining steps are the registered one's own stops on false; one whose steps run either way
/// goes on.
template <class T>
bool claimSingleInstance(T& self, Ref<T>& slot, SingleInstanceRules rules = {}) {
    Engine& e = self.engine();
    if (slot && slot.get() != &self) {
        if (rules.extraDestroysObject) e.destroy(self.gameObject());
        if (rules.extraMarkedToo) e.dontDestroyOnLoad(self.gameObject());
        return false;
    }
    slot = &self;
    if (rules.survivesLoads) e.dontDestroyOnLoad(self.gameObject());
    return true;
}

}  // namespace engine
