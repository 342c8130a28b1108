// What the stand-in host activity shows on the desktop: a card per ad placement, covering the
// screen as an interstitial does, and the rewarded "video" with its countdown, each with its
// close button, drawn over everything while the game is away under them.
#pragma once
#include <limits>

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
    /// Its canvas's draw order: above every canvas of the game, the touch report's (32000) and
    /// the tips' (32767) included, since on a phone it is another activity over the game.
    static constexpr int kSortingOrder = std::numeric_limits<int>::max();

    /// The stand-in whose state this overlay shows.
    engine::SimTransport* sim = nullptr;
    engine::Ref<engine::GameObject> card, video;
    engine::Ref<engine::Text> cardText, videoText;

    engine::Ref<engine::GameObject> closeButton, cardCloseButton;

    /// The player closes the video early: no reward.
    void CloseVideo();
    /// The player closes the ad card.
    void CloseCard();
    /// Shows the stand-in's card and video as they stand now.
    void refresh();
    void onDestroy() override;

    /// Builds the overlay as a root kept across scenes.
    static SimHostOverlay& create(engine::Engine& e, engine::SimTransport& sim);

private:
    int hook = 0;
};

}  // namespace app
