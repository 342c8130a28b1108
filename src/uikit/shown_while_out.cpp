/*
 * Each lateUpdate derives the content's x from the panel's present width, so no open or close
 * event has to reach it.
 */
#include "uikit/shown_while_out.h"

namespace uikit {

void ShownWhileOut::lateUpdate() {
    if (!panel || !content) return;
    constexpr float kParked = 100000;  // past any screen's edge
    // The half-unit slack absorbs small width differences: with shutWidth 5, a width of 5.4 still
    // counts as shut.
    content->anchoredPosition.x = panel->size().x > shutWidth + 0.5f ? outX : outX + kParked;
}

void ShownWhileOut::reflect(engine::TypeBuilder<ShownWhileOut>& t) {
    t.field("panel", &ShownWhileOut::panel)
        .field("content", &ShownWhileOut::content)
        .field("shutWidth", &ShownWhileOut::shutWidth)
        .field("outX", &ShownWhileOut::outX);
}

}  // namespace uikit
