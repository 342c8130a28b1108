// ShowADOnAnyWhere: a drop-in that binds every button and toggle of the loaded scenes to the
// "ShowADOnAnyWhere" placement, once, before its first frame.
#pragma once
#include "ads/bound_controls.h"
#include "engine/core/engine.h"

namespace ads {

class ShowADOnAnyWhere : public engine::Component {
public:
    static constexpr std::string_view typeName = "ShowADOnAnyWhere";
    static void reflect(engine::TypeBuilder<ShowADOnAnyWhere>& t);

    /// Editor set-up: zero transform, object named "ShowADOnAnyWhere".
    void setUp();
    void start() override;
    /// Its listeners go with it.
    void onDestroy() override { bound.release(); }

private:
    BoundControls bound;
};

}  // namespace ads
