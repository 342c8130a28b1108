// TipTimer: a periodic tip, first 60 s after start and then every 48 s of game time, whose
// confirm button counts down 3, 2, 1 and then hands over to the home canvas's pause panel.
#pragma once
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace uikit {

class TipTimer : public engine::Component {
public:
    static constexpr std::string_view typeName = "TipTimer";
    static void reflect(engine::TypeBuilder<TipTimer>& t);

    engine::Ref<engine::GameObject> TipPanel;  ///< the object's first child, found at start
    engine::Ref<engine::Button> Confirm_btn;
    engine::Ref<engine::Text> Confirm_Text;   ///< found inside Confirm_btn at start

    /// Shows the tip with the button locked, counts down and schedules the next one.
    void ShowTip();
    /// Label 3, 2, 1 (one game second each), then "确认" and the button takes taps.
    engine::Routine Countdown();

    void start() override;

private:
    void confirm();
};

}  // namespace uikit
