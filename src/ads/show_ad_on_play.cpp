/*
 * Each Button and Toggle that exists when start runs gets the same listener, so controls created
 * later are not covered; the listener holds the engine pointer, not this component, and
 * BoundControls keeps the bindings until onDestroy.
 */
#include "ads/show_ad_on_play.h"

#include "ads/vorn_ad_manager.h"
#include "ads/vorn_kuozhan.h"

namespace ads {

void ShowADOnPlay::reflect(engine::TypeBuilder<ShowADOnPlay>&) {}

void ShowADOnPlay::setUp() {
    Vorn_KuoZhan::Zero(transform());
    gameObject().setName("ShowADOnPlay");
}

void ShowADOnPlay::start() {
    engine::Engine* e = &engine();
    auto use = [e](const std::string&) { VornADManager::ShowADOnPlay(*e); };
    for (auto* go : sceneObjects(engine())) {
        for (auto* b : go->getComponents<engine::Button>()) bound.bind(*b, use);
        for (auto* t : go->getComponents<engine::Toggle>()) bound.bind(*t, use);
    }
}

}  // namespace ads
