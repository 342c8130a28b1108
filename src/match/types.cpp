// The component types of this folder, registered by name at start-up.
#include "match/match.h"

namespace match {

void registerTypes() {
    engine::registerType<Menu>();
    engine::registerType<First>();
    engine::registerType<HudStatus>();
    engine::registerType<LevelChoice>();
    engine::registerType<LevelPick>();
}

void resetStatics() { Menu::replaying = false; }

}  // namespace match
