// The sliding mechanism shared by the pop-out panels: a UI rectangle that grows along one axis
// from initSize to initSize + popSize over AnimaTime, following OpenCurve, and back.
#pragma once
#include "engine/core/curve.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace uikit {

enum popDir { Horizontal = 0, Vertical = 1 };

class PopOutPanel : public engine::Component {
public:
    float initSize = 5;      ///< size along the axis when closed
    float popSize = 87.5f;   ///< extra size when fully open
    float PanelWidth = 300;  ///< width while popping vertically
    float PanelHeight = 300; ///< height while popping horizontally
    engine::Ref<engine::RectTransform> _rect;
    popDir _popOutDirection = Horizontal;
    bool _openPanel = false;  ///< an open animation completed (and no close since)
    engine::AnimationCurve OpenCurve = engine::AnimationCurve::linear(0, 0, 1, 1);
    float AnimaTime = 1.0f;  ///< seconds per animation
    bool PanelInOpenAnimal = false;
    bool PanelInCloseAnimal = false;
    /// Slides on real time, so it also moves while the game is paused (the touch report, over
    /// every screen); off, it stands still with the game clock.
    bool unscaledTime = false;

    void SetSize(float value);
    void SetWidth(float width);
    void SetHeight(float height);
    bool PanelInAnimal() const { return PanelInOpenAnimal || PanelInCloseAnimal; }
    /// Toggles, unless an animation is running.
    void ChangePanelState();
    virtual void ClosePanel() = 0;

    engine::Routine OpenAnimal();
    engine::Routine CloseAnimal();

protected:
    /// Opens as OpenPanel() of the concrete panel does.
    virtual void openFromToggle() = 0;
    /// The animation has ended open (true) or closed.
    virtual void finished(bool open) { (void)open; }
    /// Stops every routine of the panel and clears the running flag of that direction.
    void stopOpening();
    void stopClosing();
    /// This frame's step of the animation clock.
    float step() { return unscaledTime ? time().unscaledDeltaTime : time().uiDeltaTime; }  // slides on over a held level

    template <class T>
    static void reflectShared(engine::TypeBuilder<T>& t) {
        t.template field<float>("initSize", &T::initSize);
        t.template field<float>("popSize", &T::popSize);
        t.template field<float>("PanelWidth", &T::PanelWidth);
        t.template field<float>("PanelHeight", &T::PanelHeight);
        t.template field<engine::Ref<engine::RectTransform>>("_rect", &T::_rect);
        t.template field<popDir>("_popOutDirection", &T::_popOutDirection);
        t.template field<engine::AnimationCurve>("OpenCurve", &T::OpenCurve);
        t.template field<bool>("_openPanel", &T::_openPanel);
        t.template field<float>("AnimaTime", &T::AnimaTime);
        t.template field<bool>("PanelInOpenAnimal", &T::PanelInOpenAnimal);
        t.template field<bool>("PanelInCloseAnimal", &T::PanelInCloseAnimal);
        t.template field<bool>("unscaledTime", &T::unscaledTime);
        t.op("ChangePanelState", &T::ChangePanelState);
        t.op("ClosePanel", &T::ClosePanel);
    }
};

}  // namespace uikit
