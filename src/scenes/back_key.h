// The back button's screens in the shipped scenes: it answers the topmost screen that is up,
// as a tap on that screen's own close, cancel or continue button would; in a level with nothing
// open it pauses, on the title and the home screen it asks before quitting. backLayers() is the
// one list of what sits on top of what; uikit::BackKey walks it.
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "uikit/back_key.h"

namespace scenes {

/// Every screen back answers, topmost first.
const std::vector<uikit::BackLayer>& backLayers();

/// The question back asks on the title and the home screen.
inline constexpr const char* kQuitQuestion = "确定退出游戏吗？";

/// The back key's object, unless one is there already.
void addBackKey(engine::Engine& e);

}  // namespace scenes
