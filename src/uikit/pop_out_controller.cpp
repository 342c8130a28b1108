/*
 * Drives a side panel whose closed size is measured from its own rectangle and whose button label
 * follows the finished state. Opening and closing each cancel the opposite animation before
 * starting their own.
 */
#include "uikit/pop_out_controller.h"

namespace uikit {

using namespace engine;

void PopOutController::reflect(TypeBuilder<PopOutController>& t) {
    reflectShared(t);
    t.field("Btn_text", &PopOutController::Btn_text);
    t.field("_openStr", &PopOutController::_openStr);
    t.field("_closeStr", &PopOutController::_closeStr);
    t.op("OpenPanel", static_cast<void (PopOutController::*)()>(&PopOutController::OpenPanel));
}

void PopOutController::start() {
    _rect = gameObject().getComponent<RectTransform>();
    // A vertical panel starts from its height: its width is the fixed PanelWidth.
    if (_rect) initSize = _popOutDirection == Vertical ? _rect->size().y : _rect->size().x;
    SetSize(initSize);
    if (Btn_text) Btn_text->text = _closeStr;
}

void PopOutController::OpenPanel() { OpenPanel(std::nullopt); }

void PopOutController::OpenPanel(const std::optional<std::string>&) {
    stopClosing();
    startRoutine(OpenAnimal());
}

void PopOutController::ClosePanel() {
    stopOpening();
    // Runs without checking _openPanel, and the animation starts from the fully open size even if
    // an opening was cut short.
    startRoutine(CloseAnimal());
}

void PopOutController::finished(bool open) {
    // Called when an animation completes, so the label keeps the previous state while the panel
    // moves.
    if (Btn_text) Btn_text->text = open ? _openStr : _closeStr;
}

}  // namespace uikit
