// The one start-up list of every component type (the engine's folders and the game's folders)
// and of the game's sounds. Automation, level files and addComponent by name see all of them
// from the first frame of any scene.
#include "ads/ads.h"
#include "bodies/bodies.h"
#include "breakables/breakables.h"
#include "enemies/enemies.h"
#include "engine/types.h"
#include "feedback/feedback.h"
#include "fighter/fighter.h"
#include "match/match.h"
#include "scenes/scenes.h"
#include "sounds/sounds.h"
#include "title/title.h"
#include "uikit/uikit.h"

namespace scenes {

void registerTypes() {
    engine::registerEngineTypes();
    ads::registerTypes();
    uikit::registerTypes();
    match::registerTypes();
    bodies::registerTypes();
    fighter::registerTypes();
    enemies::registerTypes();
    breakables::registerTypes();
    feedback::registerTypes();
    title::registerTypes();
    sounds::registerClips();
}

}  // namespace scenes
