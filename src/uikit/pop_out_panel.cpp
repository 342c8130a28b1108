/*
 * Animates a panel's size along one axis, the other staying fixed. ChangePanelState() picks the
 * direction, and the two coroutines step the size once per frame, setting `_openPanel` only when
 * they finish. A subclass supplies the opening and is told of each end through finished().
 */
#include "uikit/pop_out_panel.h"

namespace uikit {

using namespace engine;

void PopOutPanel::SetSize(float value) {
    if (_popOutDirection == Vertical) SetHeight(value);
    else SetWidth(value);
}

void PopOutPanel::SetWidth(float width) {
    if (_rect) _rect->sizeDelta = {width, PanelHeight};
}

void PopOutPanel::SetHeight(float height) {
    if (_rect) _rect->sizeDelta = {PanelWidth, height};
}

void PopOutPanel::ChangePanelState() {
    if (PanelInAnimal()) return;
    if (_openPanel) ClosePanel();
    else openFromToggle();
}

void PopOutPanel::stopOpening() {
    if (!PanelInOpenAnimal) return;
    // A stopped coroutine never reaches its last lines, so the flag is cleared by hand.
    stopAllRoutines();
    PanelInOpenAnimal = false;
}

void PopOutPanel::stopClosing() {
    if (!PanelInCloseAnimal) return;
    stopAllRoutines();
    PanelInCloseAnimal = false;
}

Routine PopOutPanel::OpenAnimal() {
    PanelInOpenAnimal = true;
    float t = 0;
    do {
        co_await endOfFrame();
        t += step();
        SetSize(initSize + popSize * OpenCurve.evaluate(t / AnimaTime));
    } while (t < AnimaTime);
    // The last step usually overshoots AnimaTime, so the exact final size is set here.
    SetSize(initSize + popSize);
    _openPanel = true;
    finished(true);
    PanelInOpenAnimal = false;
}

Routine PopOutPanel::CloseAnimal() {
    PanelInCloseAnimal = true;
    float t = 0;
    do {
        co_await endOfFrame();
        t += step();
        SetSize(initSize + popSize * OpenCurve.evaluate(1 - t / AnimaTime));
    } while (t < AnimaTime);
    SetSize(initSize);
    _openPanel = false;
    finished(false);
    PanelInCloseAnimal = false;
}

}  // namespace uikit
