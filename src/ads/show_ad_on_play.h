// ShowADOnPlay: a drop-in that binds every button and toggle of the loaded scenes to the
// "ShowADOnPlay" placement, once, before its first frame.
#pragma once
#include "ads/bound_controls.h"
#include "engine/core/engine.h"

namespace ads {

class ShowADOnPlay : public engine::Component {
public:
    static constexpr std::string_view typeName = "ShowADOnPlay";
    static void reflect(engine::TypeBuilder<ShowADOnPlay>& t);

    /// Editor set-up: zero transform, object named "ShowADOnPlay".
    void setUp();
    void start() override;
    /// Its listeners go with it.
    void onDestroy() override { bound.release(); }

private:
    BoundControls bound;
};

}  // namespace ads
