// The confirm dialog wired as a scene wires it: panel, message, two labelled buttons.
#pragma once
#include <string>

#include "engine/ui/ui.h"
#include "uikit/vorn_tipe_manager.h"

namespace testing_support {

inline uikit::VornTipeManager& makeDialog(engine::Engine& e, const std::string& name = "Vorn_TipeManager") {
    using namespace engine;
    e.beginBuild();
    auto& root = e.createObject(name);
    root.addComponent<Canvas>().sortingOrder = 100;
    root.addComponent<RectTransform>().stretch();
    auto& panel = e.createObject("TipPanel", &root);
    panel.addComponent<RectTransform>().stretch();
    auto& info = e.createObject("InfoText", &panel);
    info.addComponent<RectTransform>();
    auto& infoText = info.addComponent<Text>();
    auto button = [&](const char* n, float x) -> std::pair<Button*, Text*> {
        auto& b = e.createObject(n, &panel);
        auto& rt = b.addComponent<RectTransform>();
        rt.anchoredPosition = {x, -100};
        rt.sizeDelta = {200, 60};
        b.addComponent<Image>();
        auto& btn = b.addComponent<Button>();
        auto& label = e.createObject(std::string(n) + "Text", &b);
        label.addComponent<RectTransform>().stretch();
        auto& t = label.addComponent<Text>();
        t.raycastTarget = false;
        return {&btn, &t};
    };
    auto [confirm, confirmText] = button("ConfirmButton", -150);
    auto [cancel, cancelText] = button("CancelButton", 150);
    auto& m = root.addComponent<uikit::VornTipeManager>();
    m.TipPanel = &panel;
    m.InfoText = &infoText;
    m.ConfirmButton = confirm;
    m.CancelButton = cancel;
    m.ConfirmText = confirmText;
    m.CancelText = cancelText;
    e.endBuild();
    return m;
}

}  // namespace testing_support
