/*
 * Helpers that assemble UI objects from code, from a canvas root down through boxes, panels,
 * labels and buttons, ending in a complete confirm dialog that is put together from them. They put
 * each object they create on the UI layer and return a reference to the object or component, so
 * that callers can nest and adjust it.
 */
#include "scenes/ui_builder.h"

#include "bodies/tuning.h"
#include "uikit/vorn_tipe_manager.h"

namespace scenes::ui {

using namespace engine;

GameObject& root(Engine& e, const std::string& name, int sortingOrder) {
    auto& go = e.createObject(name);
    go.setLayer(bodies::tuning::kUiLayer);
    auto& c = go.addComponent<Canvas>();
    c.sortingOrder = sortingOrder;
    go.addComponent<RectTransform>().stretch();
    return go;
}

// The pivot equals the anchor, so `pos` is measured between matching points of box and parent.
// With anchor {0.5, 0} and y = 40, the bottom edge is 40 above the parent's bottom.
GameObject& box(Engine& e, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
    auto& go = e.createObject(name, &parent);
    go.setLayer(bodies::tuning::kUiLayer);
    auto& rt = go.addComponent<RectTransform>();
    rt.setAnchor(anchor);
    rt.pivot = anchor;
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return go;
}

GameObject& panel(Engine& e, GameObject& parent, const std::string& name, Color c, bool shown) {
    auto& go = e.createObject(name, &parent);
    go.setLayer(bodies::tuning::kUiLayer);
    go.addComponent<RectTransform>().stretch();
    go.addComponent<Image>().color = c;
    go.setActive(shown);
    return go;
}

GameObject& modalPanel(Engine& e, GameObject& parent, const std::string& name, Color c, bool shown, Modal::Kind kind) {
    auto& go = panel(e, parent, name, c, shown);
    makeModal(go, kind);
    return go;
}

void makeModal(GameObject& go, Modal::Kind kind) { go.addComponent<Modal>().setKind(kind); }

// Adds the text to an object that already exists. It is no raycast target, so a click on a caption
// goes to the button behind it.
Text& label(Engine& e, GameObject& go, const std::string& text, int fontSize, TextAnchor align, bool bold) {
    auto& t = go.addComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.alignment = align;
    t.color = colors::text;
    t.raycastTarget = false;
    if (bold) t.fontStyle = FontStyle::Bold;
    return t;
}

Text& labelChild(Engine& e, GameObject& parent, const std::string& name, const std::string& text, int fontSize, Vec2 anchor,
                 Vec2 pos, Vec2 size) {
    return label(e, box(e, parent, name, anchor, pos, size), text, fontSize);
}

Button& button(Engine& e, GameObject& parent, const std::string& name, const std::string& caption, Vec2 anchor, Vec2 pos,
               Vec2 size, Color c) {
    auto& go = box(e, parent, name, anchor, pos, size);
    go.addComponent<Image>().color = c;
    auto& b = go.addComponent<Button>();
    auto& text = e.createObject("Text", &go);
    text.setLayer(bodies::tuning::kUiLayer);
    text.addComponent<RectTransform>().stretch();
    // The caption takes 45% of the height, capped at 34: a height of 60 gives 27, and 80 gives 36,
    // cut to 34.
    label(e, text, caption, static_cast<int>(std::min(size.y * 0.45f, 34.0f)), TextAnchor::MiddleCenter, true);
    return b;
}

// The manager sits on the root, not on TipPanel, so hiding the panel leaves the manager's own
// object active.
uikit::VornTipeManager& confirmDialog(Engine& e) {
    auto& r = root(e, "Vorn_TipeManager", 30000);
    auto& tip = modalPanel(e, r, "TipPanel", {0, 0, 0, 0.55f}, true);
    auto& card = box(e, tip, "Card", {0.5f, 0.5f}, {0, 0}, {640, 320});
    card.addComponent<Image>().color = colors::card;
    // Measured from the card's top, the text covers 40 to 190; the buttons begin at 200, as 320 -
    // 40 - 80.
    auto& info = box(e, card, "InfoText", {0.5f, 1}, {0, -40}, {560, 150});
    auto& infoText = label(e, info, "", 30, TextAnchor::MiddleCenter, true);
    // Centres at -150 and 150 with a width of 240 leave a gap of 60 between the buttons.
    auto& confirm = button(e, card, "ConfirmButton", "观看视频", {0.5f, 0}, {-150, 40}, {240, 80}, colors::button);
    auto& cancel = button(e, card, "CancelButton", "取消", {0.5f, 0}, {150, 40}, {240, 80}, colors::buttonAlt);
    auto& m = r.addComponent<uikit::VornTipeManager>();
    m.TipPanel = &tip;
    m.InfoText = &infoText;
    m.ConfirmButton = &confirm;
    m.CancelButton = &cancel;
    // The name must match the child that button() creates.
    m.ConfirmText = confirm.gameObject().transform().find("Text")->gameObject().getComponent<Text>();
    m.CancelText = cancel.gameObject().transform().find("Text")->gameObject().getComponent<Text>();
    return m;
}

}  // namespace scenes::ui
