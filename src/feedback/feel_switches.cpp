/*
 * Ties two toggles to their stored preferences: onEnable copies the stored values into the
 * toggles, and the listeners added in start write each change back through store. Either toggle
 * may be unset.
 */
#include "feedback/feel_switches.h"

#include "engine/ui/ui.h"

namespace feedback {

using namespace engine;

void FeelSwitches::reflect(TypeBuilder<FeelSwitches>& t) { t.field("rumble", &FeelSwitches::rumble).field("shake", &FeelSwitches::shake); }

void FeelSwitches::onEnable() {
    // Without notifying, or showing the stored value would run the listener and save it again.
    if (rumble) rumble->setIsOnWithoutNotify(prefs().get(kRumblePref, 1) != 0);
    if (shake) shake->setIsOnWithoutNotify(prefs().get(kCameraShakePref, 1) != 0);
}

void FeelSwitches::start() {
    // The listeners hold a Ref, not a bare `this`, and check it before use, since a toggle may
    // outlive this component.
    Ref<FeelSwitches> self(this);
    if (rumble)
        rumble->onValueChanged.addListener([self](bool on) {
            if (self) self->store(kRumblePref, on);
        });
    if (shake)
        shake->onValueChanged.addListener([self](bool on) {
            if (self) self->store(kCameraShakePref, on);
        });
}

void FeelSwitches::store(const char* key, bool on) {
    prefs().set(key, on ? 1 : 0);
    // Saved now: a phone may kill the game right after the press.
    prefs().save();
}

}  // namespace feedback
