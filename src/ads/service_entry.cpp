/*
 * Carries out what the entries share, with names and captions read through the `text` pointer.
 * Requests leave through VornADManager::ShowAD, which logs failures; the reply comes back
 * separately through answer().
 */
#include "ads/service_entry.h"

#include "ads/vorn_ad_manager.h"

namespace ads {

void ServiceEntry::open() { VornADManager::ShowAD(engine(), std::string(hostName(text->open))); }

void ServiceEntry::tell(const std::string& objectName, const std::string& setMethod, const std::string& value) {
    VornADManager::ShowAD(engine(), std::string(hostName(text->tell)), objectName, setMethod, value);
}

void ServiceEntry::answer(const std::string& value) {
    if (value != "-1") return;
    log().info("隐藏" + gameObject().name());
    // Showing the object again runs onEnable, which asks the host anew.
    gameObject().setActive(false);
}

void ServiceEntry::setUpEntry() {
    log().info(text->ready);
    if (gameObject().name() != text->objectName) {
        log().info(text->renamed);
        gameObject().setName(text->objectName);
    }
    // An entry without a text component keeps its name change and skips the caption.
    if (auto* caption = gameObject().getComponentInChildren<engine::Text>(true)) {
        log().info(text->captionReset);
        caption->text = text->caption;
    }
}

}  // namespace ads
