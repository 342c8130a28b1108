// What the stand-in host activity shows on the desktop: a card per ad placement and the
// rewarded "video" with its countdown and close button, drawn over everything.
#pragma once
#include "engine/core/engine.h"
#include "engine/host/sim_transport.h"

namespace engine {
class Text;
}

namespace app {

class SimHostOverlay : public engine::Component {
public:
    static constexpr std::string_view typeName = "SimHostOverlay";
    static void reflect(engine::TypeBuilder<SimHostOverlay>& t);

    /// The stand-in whose state this overlay shows.
    engine::SimTransport* sim = nullptr;
    engine::Ref<engine::GameObject> card, video;
    engine::Ref<engine::Text> cardText, videoText;

    /// The player closes the video early: no reward.
    void CloseVideo();
    void lateUpdate() override;

    /// Builds the overlay as a root kept across scenes.
    static SimHostOverlay& create(engine::Engine& e, engine::SimTransport& sim);
};

}  // namespace app
