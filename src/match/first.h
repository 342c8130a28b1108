// First: the first-run consent screen. A check box accepts the privacy policy, the play button
// works only while it is ticked, and a link opens the privacy page. Once consent is stored
// under "isFirst" later starts go straight on.
#pragma once
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace match {

class First : public engine::Component {
public:
    static constexpr std::string_view typeName = "First";
    static void reflect(engine::TypeBuilder<First>& t);

    engine::Ref<engine::Toggle> toggle;
    engine::Ref<engine::Button> PlayBtn;

    /// Stores "isFirst" = 1 and goes on.
    void PlayClick();
    /// Opens the privacy-policy page (the "policyUrl" service setting) in the system's browser
    /// through SDL's opener, with or without a host activity; headless it is only logged.
    void PrivacyClick();

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    /// The start-up scene's home canvas takes over; without one the title scene loads.
    void goOn();
    bool waiting = false;
};

}  // namespace match
