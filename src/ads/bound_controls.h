// The runtime listeners one binding component put on buttons and toggles: at most one per
// control, and all of them removed when the component goes.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ads/vorn_kuozhan.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace ads {

class BoundControls {
public:
    /// Called with the control's current name on each use.
    using Use = std::function<void(const std::string&)>;

    BoundControls() = default;
    BoundControls(const BoundControls&) = delete;
    BoundControls& operator=(const BoundControls&) = delete;
    ~BoundControls() { release(); }

    /// Adds one listener unless this set already holds one for the control; true when added.
    bool bind(engine::Button& b, Use use) {
        prune();
        for (auto& x : buttons)
            if (x.control.get() == &b) return false;
        engine::Ref<engine::Button> ref(b);
        int id = b.onClick.addListener([ref, use] {
            if (auto* c = ref.get()) use(c->gameObject().name());
        });
        buttons.push_back({ref, id});
        return true;
    }
    /// A toggle's listener hears it turn on and off alike.
    bool bind(engine::Toggle& t, Use use) {
        prune();
        for (auto& x : toggles)
            if (x.control.get() == &t) return false;
        engine::Ref<engine::Toggle> ref(t);
        int id = t.onValueChanged.addListener([ref, use](bool) {
            if (auto* c = ref.get()) use(c->gameObject().name());
        });
        toggles.push_back({ref, id});
        return true;
    }
    /// Takes every listener of this set off the controls still there.
    void release() {
        for (auto& b : buttons)
            if (auto* c = b.control.get()) c->onClick.removeListener(b.id);
        for (auto& t : toggles)
            if (auto* c = t.control.get()) c->onValueChanged.removeListener(t.id);
        buttons.clear();
        toggles.clear();
    }
    int size() {
        prune();
        return static_cast<int>(buttons.size() + toggles.size());
    }

private:
    void prune() {
        std::erase_if(buttons, [](const auto& b) { return !b.control; });
        std::erase_if(toggles, [](const auto& t) { return !t.control; });
    }
    template <class C>
    struct Entry {
        engine::Ref<C> control;
        int id;
    };
    std::vector<Entry<engine::Button>> buttons;
    std::vector<Entry<engine::Toggle>> toggles;
};

/// Every object of the loaded scenes and of the kept set, active or not, that is not on its way out.
inline std::vector<engine::GameObject*> sceneObjects(engine::Engine& e) {
    std::vector<engine::GameObject*> out;
    for (auto* go : e.allObjects())
        if (!go->destroyRequested()) out.push_back(go);
    return out;
}

/// Binds every button and toggle of the loaded scenes (one listener a control) to asking for
/// one placement: the drop-in triggers' whole job.
inline void bindEveryControl(engine::Engine& e, BoundControls& bound, void (*placement)(engine::Engine&)) {
    auto use = [&e, placement](const std::string&) { placement(e); };
    for (auto* go : sceneObjects(e)) {
        for (auto* b : go->getComponents<engine::Button>()) bound.bind(*b, use);
        for (auto* t : go->getComponents<engine::Toggle>()) bound.bind(*t, use);
    }
}

/// The drop-in triggers that bind every control to one placement (ShowADOnAnyWhere,
/// ShowADOnPlay): `Self` gives its typeName and the placement, `Self::placement`.
template <class Self>
class ControlsTrigger : public engine::Component {
public:
    /// Editor set-up: zero transform, the object named after the component.
    void setUp() {
        Vorn_KuoZhan::Zero(transform());
        gameObject().setName(std::string(Self::typeName));
    }
    void start() override { bindEveryControl(engine(), bound, Self::placement); }
    /// Its listeners go with it.
    void onDestroy() override { bound.release(); }

private:
    BoundControls bound;
};

}  // namespace ads
