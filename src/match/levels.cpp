/*
 * Derives the level count and a scene's level number from the unbroken run of scene indices
 * starting at kFirstLevelScene.
 */
#include "match/levels.h"

#include "engine/core/engine.h"

namespace match {

int levelCount(const engine::Scenes& scenes) {
    int n = 0;
    while (scenes.has(kFirstLevelScene + n)) ++n;
    return n;
}

int levelAt(const engine::Scenes& scenes, int buildIndex) {
    int level = buildIndex - kFirstLevelScene + 1;
    return level >= 1 && level <= levelCount(scenes) ? level : 0;
}

}  // namespace match
