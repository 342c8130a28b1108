/*
 * Enabled instances share one static event, so a single static call switches all their icons.
 */
#include "ads/play_video_icon.h"

namespace ads {

void PlayVideoIcon::reflect(engine::TypeBuilder<PlayVideoIcon>& t) { t.field("_chi", &PlayVideoIcon::_chi); }

void PlayVideoIcon::setUp() {
    if (gameObject().name() != "Vorn_PlayVideoIconManager") gameObject().setName("Vorn_PlayVideoIconManager");
    if (transform().childCount() > 0) _chi = &transform().child(0).gameObject();
}

void PlayVideoIcon::onEnable() {
    // The handler holds a Ref and tests both it and the icon, so a raise does nothing once either
    // is gone.
    engine::Ref<PlayVideoIcon> self(this);
    sub = ShowPlayerVideoIcon.subscribe([self](bool type) {
        if (auto* p = self.get())
            if (auto* go = p->_chi.get()) go->setActive(type);
    });
}

void PlayVideoIcon::onDisable() { ShowPlayerVideoIcon.unsubscribe(sub); }

// Hides the icon at start, whatever an earlier raise had set.
void PlayVideoIcon::start() {
    if (auto* go = _chi.get()) go->setActive(false);
}

void PlayVideoIcon::ShowVideoIcon(bool type) {
    if (!ShowPlayerVideoIcon.empty()) ShowPlayerVideoIcon.raise(type);
}

}  // namespace ads
