// Vorn_BgmManager: one looping background music track for the whole run, switched on and off
// through the class-wide events BGM_ON / BGM_OFF and remembered under "BGM_TYPE".
#pragma once
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"

namespace uikit {

class Vorn_BgmManager : public engine::Component {
public:
    static constexpr std::string_view typeName = "Vorn_BgmManager";
    static void reflect(engine::TypeBuilder<Vorn_BgmManager>& t);

    static inline engine::Ref<Vorn_BgmManager> instance;
    engine::Ref<engine::AudioSource> _aud;
    engine::AudioClipPtr _backGroundMusic;  ///< optional; the player's own clip otherwise

    static inline std::string BGM_TYPE = "BGM_TYPE";
    static inline std::string BGM_VOLUME_TYPE = "BGM_VOLUME_TYPE";
    /// What BGM_ON and BGM_OFF call: no arguments.
    using BGM_Event = std::function<void()>;
    static inline engine::EventOf<BGM_Event> BGM_ON;
    static inline engine::EventOf<BGM_Event> BGM_OFF;

    /// Logs "BGM 开启", stores 1 under "BGM_TYPE" and "Music" and saves, starts or resumes the track.
    void BGM_Play();
    /// Logs "BGM 关闭", stores 0 under "BGM_TYPE" and "Music" and saves, pauses the track (a later
    /// play resumes it).
    void BGM_Stop();

    /// Editor set-up: at the local origin, named "Vorn_BGM Manager", with a looping player that
    /// plays on through the global audio pause.
    void setUp();

    void awake() override;
    void start() override;
    void onDestroy() override;
};

}  // namespace uikit
