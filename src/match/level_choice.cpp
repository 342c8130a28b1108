#include "match/level_choice.h"

#include "ads/vorn_ad_manager.h"
#include "engine/ui/ui.h"
#include "match/levels.h"
#include "match/menu.h"

namespace match {

using namespace engine;

namespace {
constexpr Color kOpen{0.24f, 0.56f, 0.95f, 1}, kFurthest{0.96f, 0.62f, 0.16f, 1}, kLocked{0.3f, 0.32f, 0.38f, 1};
}  // namespace

void LevelChoice::reflect(TypeBuilder<LevelChoice>& t) { t.field("buttons", &LevelChoice::buttons).field("reached", &LevelChoice::reached); }

void LevelChoice::onEnable() {
    int stored = prefs().get("levelmanager", 0);
    int count = static_cast<int>(buttons.size());
    reached = stored >= 0 && stored < count ? stored : 0;
    for (int i = 0; i < count; ++i) {
        GameObject* b = buttons[static_cast<std::size_t>(i)].get();
        if (!b) continue;
        bool open = i <= reached;
        if (auto* sel = b->getComponent<Button>()) sel->setInteractable(open);
        if (auto* img = b->getComponent<Image>()) img->color = i == reached ? kFurthest : open ? kOpen : kLocked;
        if (auto* caption = b->transform().find("Text"))
            if (auto* t = caption->gameObject().getComponent<Text>()) t->color.a = open ? 1.0f : 0.45f;
    }
}

void LevelPick::reflect(TypeBuilder<LevelPick>& t) {
    t.field("level", &LevelPick::level).field("canvas", &LevelPick::canvas).op("Pick", &LevelPick::Pick);
}

void LevelPick::Pick() {
    Menu* m = canvas ? canvas->getComponent<Menu>() : nullptr;
    if (!m || level < 0 || level >= levelCount(scenes())) return;
    // As the start button does: its placement, the loading card, the level a moment later.
    ads::VornADManager::ShowADOnStart(engine());
    // Behind the furthest level: played again, it must not move the saved level.
    Menu::replaying = level < m->levelmanager;  // the title's own: the saved one
    if (m->Loading) m->Loading->setActive(true);
    startRoutine(pickDelay());
}

Routine LevelPick::pickDelay() {
    co_await waitSeconds(0.1f);
    scenes().load(kFirstLevelScene + level);
}

}  // namespace match
