// Vorn_MusicSetting: the settings panel behind the background music, a music switch and a
// volume slider 0 to 10 with an optional label "音量：N".
#pragma once
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace uikit {

class Vorn_MusicSetting : public engine::Component {
public:
    static constexpr std::string_view typeName = "Vorn_MusicSetting";
    static void reflect(engine::TypeBuilder<Vorn_MusicSetting>& t);

    engine::Ref<engine::Toggle> _BGMController;
    engine::Ref<engine::Text> _volumeValue;  ///< optional
    engine::Ref<engine::Slider> _volumeSlider;

    /// Stores the slider value truncated under "BGM_VOLUME_TYPE", shows it, and sets the music's volume to value / 10.
    void BGM_Volume_Setting();

    void start() override;

private:
    void switchMusic();
};

}  // namespace uikit
