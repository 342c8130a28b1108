// The player's music switch lives under two preference keys: the level controller's "Music" and
// the background music's "BGM_TYPE". Every switch writes both to disk at once, so the file never
// has them differ; a file where they do, or where only one is there, comes from an older build.
#pragma once
#include <string>

#include "engine/core/log.h"
#include "engine/core/prefs.h"

namespace uikit {

/// The level controller's key: 1 on, 0 off.
inline const std::string kMusicKey = "Music";

/// Stores the switch under both keys and saves, so a kill right after it keeps the choice.
void storeMusicChoice(engine::Prefs& prefs, bool on);

/// Run once at start-up, before anything reads the switch. Older builds flushed "Music" at the
/// switch and left "BGM_TYPE" to a later save, so "Music" is the player's last word: it wins
/// when both are there and differ, and fills "BGM_TYPE" when that is missing; a lone "BGM_TYPE"
/// fills "Music". Saves (and logs one line) when it changed anything; true then.
bool settleMusicChoice(engine::Prefs& prefs, engine::Log& log);

}  // namespace uikit
