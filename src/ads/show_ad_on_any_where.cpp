/*
 * Scans the scene objects once at start and gives their buttons and toggles a shared callback that
 * ignores the control's name.
 */
#include "ads/show_ad_on_any_where.h"

#include "ads/vorn_ad_manager.h"
#include "ads/vorn_kuozhan.h"

namespace ads {

void ShowADOnAnyWhere::reflect(engine::TypeBuilder<ShowADOnAnyWhere>&) {}

void ShowADOnAnyWhere::setUp() {
    Vorn_KuoZhan::Zero(transform());
    gameObject().setName("ShowADOnAnyWhere");
}

void ShowADOnAnyWhere::start() {
    engine::Engine* e = &engine();
    auto use = [e](const std::string&) { VornADManager::ShowADOnAnyWhere(*e); };
    // Controls created after this scan stay unbound, as nothing here repeats it.
    for (auto* go : sceneObjects(engine())) {
        for (auto* b : go->getComponents<engine::Button>()) bound.bind(*b, use);
        for (auto* t : go->getComponents<engine::Toggle>()) bound.bind(*t, use);
    }
}

}  // namespace ads
