#include "app/sim_overlay.h"

#include <cmath>

#include "engine/ui/ui.h"
#include "scenes/ui_builder.h"

namespace app {

using namespace engine;
namespace ui = scenes::ui;

void SimHostOverlay::reflect(TypeBuilder<SimHostOverlay>& t) { t.op("CloseVideo", &SimHostOverlay::CloseVideo); }

void SimHostOverlay::CloseVideo() {
    if (sim) sim->closeVideo();
}

void SimHostOverlay::onDestroy() {
    if (hook) engine().removeHook(hook);
    hook = 0;
}

void SimHostOverlay::refresh() {
    if (!sim) return;
    // The game is away while the video is up: the close button is read here, from the fingers.
    if (sim->video().playing && engine().away() && closeButton)
        if (auto* ui = engine().findService<Ui>()) {
            auto r = ui->referenceRect(*closeButton);
            for (auto& t : input().touchesBegan())
                if (r && r->contains(t.position)) CloseVideo();
        }
    const auto& cards = sim->cards();
    card->setActive(!cards.empty());
    if (!cards.empty()) cardText->text = "广告：" + cards.back().placement;
    const auto& v = sim->video();
    video->setActive(v.playing);
    if (v.playing) videoText->text = "激励视频播放中… " + std::to_string(static_cast<int>(std::ceil(v.remaining))) + " 秒";
}

SimHostOverlay& SimHostOverlay::create(Engine& e, SimTransport& s) {
    auto& root = ui::root(e, "SimHost", 32000);
    root.requireComponent<Canvas>().overModals = true;  // the host's screens cover the game's
    e.dontDestroyOnLoad(root);
    auto& o = root.addComponent<SimHostOverlay>();
    o.sim = &s;
    // A slim card along the top edge that does not take the pointer: above the HUD's corners
    // and the title's buttons, clear of the arena and every control of every scene.
    auto& card = ui::box(e, root, "AdCard", {0.5f, 1}, {0, -1}, {440, 28});
    auto& cardImg = card.addComponent<Image>();
    cardImg.color = {0.98f, 0.85f, 0.3f, 0.95f};
    cardImg.raycastTarget = false;
    auto& cardText = ui::label(e, card, "", 20, TextAnchor::MiddleCenter, true);
    cardText.verticalOverflow = VerticalWrapMode::Overflow;  // one line, a little taller than the strip
    cardText.color = ui::colors::dark;
    card.setActive(false);
    // The video covers the screen; only its close button lets the player out early.
    auto& video = ui::modalPanel(e, root, "Video", {0.02f, 0.02f, 0.03f, 0.97f}, false);
    auto& videoText = ui::labelChild(e, video, "Countdown", "", 40, {0.5f, 0.5f}, {0, 0}, {900, 80});
    auto& close = ui::button(e, video, "CloseButton", "关闭", {1, 1}, {-30, -30}, {120, 64}, ui::colors::danger);
    close.onClick.addPersistent(o, &SimHostOverlay::CloseVideo);
    o.closeButton = &close.gameObject();
    // Refreshed at each frame's start, also while the game is away under the host's screen.
    Ref<SimHostOverlay> self(&o);
    o.hook = e.addHook(Phase::FrameStart, [self] {
        if (self) self->refresh();
    });
    o.card = &card;
    o.cardText = &cardText;
    o.video = &video;
    o.videoText = &videoText;
    return o;
}

}  // namespace app
