#include "app/sim_overlay.h"

#include <cmath>

#include "engine/ui/ui.h"
#include "scenes/ui_builder.h"

namespace app {

using namespace engine;
namespace ui = scenes::ui;

void SimHostOverlay::reflect(TypeBuilder<SimHostOverlay>& t) {
    t.op("CloseVideo", &SimHostOverlay::CloseVideo);
    t.op("CloseCard", &SimHostOverlay::CloseCard);
}

void SimHostOverlay::CloseVideo() {
    if (sim) sim->closeVideo();
}

void SimHostOverlay::CloseCard() {
    if (sim) sim->closeCards();
}

void SimHostOverlay::onDestroy() {
    if (hook) engine().removeHook(hook);
    hook = 0;
}

void SimHostOverlay::refresh() {
    if (!sim) return;
    // The game is away while the video or a card is up: their close buttons are read here, from
    // the fingers. The screen on top takes the tap, the video over a card.
    if (engine().away())
        if (auto* ui = engine().findService<Ui>()) {
            bool playing = sim->video().playing;
            GameObject* button = playing ? closeButton.get() : !sim->cards().empty() ? cardCloseButton.get() : nullptr;
            auto r = button ? ui->referenceRect(*button) : std::nullopt;
            for (auto& t : input().touchesBegan())
                if (r && r->contains(t.position)) {
                    if (playing) CloseVideo();
                    else CloseCard();
                }
        }
    const auto& cards = sim->cards();
    card->setActive(!cards.empty());
    if (!cards.empty()) cardText->text = "广告：" + cards.back().placement;
    const auto& v = sim->video();
    video->setActive(v.playing);
    if (v.playing) videoText->text = "激励视频播放中… " + std::to_string(static_cast<int>(std::ceil(v.remaining))) + " 秒";
}

SimHostOverlay& SimHostOverlay::create(Engine& e, SimTransport& s) {
    auto& root = ui::root(e, "SimHost", kSortingOrder);
    root.requireComponent<Canvas>().overModals = true;  // the host's screens cover the game's
    e.dontDestroyOnLoad(root);
    auto& o = root.addComponent<SimHostOverlay>();
    o.sim = &s;
    // An interstitial covers the screen, as on a phone, where it is another activity: the game
    // is away under it, and only its close button (or its time running out) ends it.
    auto& card = ui::modalPanel(e, root, "AdCard", {0.06f, 0.06f, 0.09f, 0.96f}, false);
    auto& poster = ui::box(e, card, "Poster", {0.5f, 0.5f}, {0, 0}, {760, 360});
    poster.requireComponent<RectTransform>().pivot = {0.5f, 0.5f};
    poster.addComponent<Image>().color = {0.98f, 0.85f, 0.3f, 1};
    auto& cardText = ui::labelChild(e, poster, "Placement", "", 40, {0.5f, 0.5f}, {0, 0}, {700, 120});
    cardText.color = ui::colors::dark;
    auto& cardClose = ui::button(e, card, "CloseButton", "关闭", {1, 1}, {-30, -30}, {120, 64}, ui::colors::danger);
    cardClose.onClick.addPersistent(o, &SimHostOverlay::CloseCard);
    o.cardCloseButton = &cardClose.gameObject();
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
