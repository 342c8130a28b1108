// ServiceEntry: what the more-games and privacy entries share. When shown, an entry tells the
// host its object name and set-method and the host answers there ("-1" hides it); pressed, it
// asks the host for its page. Each entry gives its names and texts (ServiceEntryText).
#pragma once
#include <string>

#include "ads/placements.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace ads {

struct ServiceEntryText {
    HostMethod open;         ///< the page ("MoreGame", "Policy")
    HostMethod tell;         ///< the request that names the set-method ("SetMoreGame", "SetPolicy")
    const char* setMethod;   ///< the host answers here ("setMoreGame", "setPolicy")
    const char* objectName;  ///< the fixed object name of the editor set-up
    const char* ready;       ///< the set-up's lines: ready, renamed, caption reset, and the caption
    const char* renamed;
    const char* captionReset;
    const char* caption;
};

class ServiceEntry : public engine::Component, public engine::PointerHandler {
public:
    std::string TestValue = "1";
    bool FirstEnable = false;  ///< read by nothing

    void onEnable() override { tell(gameObject().name(), text->setMethod, TestValue); }
    void onPointerDown(engine::PointerEventData&) override { open(); }

protected:
    explicit ServiceEntry(const ServiceEntryText& t) : text(&t) {}
    /// Guarded call of the page (its note logged on failure).
    void open();
    /// Guarded three-string request: (object name, set-method, value).
    void tell(const std::string& objectName, const std::string& setMethod, const std::string& value);
    /// The host's answer: "-1" hides the entry; anything else changes nothing.
    void answer(const std::string& value);
    /// Editor set-up: the fixed name and the caption.
    void setUpEntry();

private:
    const ServiceEntryText* text;
};

}  // namespace ads
