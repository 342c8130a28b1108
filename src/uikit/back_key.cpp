#include "uikit/back_key.h"

#include <string>

#include "uikit/native_test_manager.h"

namespace uikit {

void BackKey::reflect(engine::TypeBuilder<BackKey>& t) { t.op("Back", &BackKey::Back); }

void BackKey::update() {
    if (input().backDown()) answer();
}

std::string_view BackKey::answer() {
    // The diagnostic overlay pops up at every touch: it goes with any press, and takes none of
    // its own, or back would need two presses after every tap.
    if (auto* o = NativeTestManager::instance.get(); o && (o->PanelInOpenAnimal || (o->_openPanel && !o->PanelInCloseAnimal)))
        o->Dismiss();
    if (!layers) return {};
    for (auto& layer : *layers) {
        if (!layer.up(engine())) continue;
        log().info("back: " + std::string(layer.name));
        if (layer.back) layer.back(engine());
        return layer.name;
    }
    return {};
}

}  // namespace uikit
