/*
 * Keeps the two preference keys of the music switch in agreement. storeMusicChoice writes both on
 * every change, while settleMusicChoice repairs stored values that disagree or lack one key, and
 * must run before the switch is read.
 */
#include "uikit/music_choice.h"

#include "uikit/vorn_bgm_manager.h"

namespace uikit {

void storeMusicChoice(engine::Prefs& prefs, bool on) {
    prefs.set(kMusicKey, on ? 1 : 0);
    prefs.set(Vorn_BgmManager::BGM_TYPE, on ? 1 : 0);
    prefs.save();
}

bool settleMusicChoice(engine::Prefs& prefs, engine::Log& log) {
    const std::string& bgmKey = Vorn_BgmManager::BGM_TYPE;
    const bool hasMusic = prefs.has(kMusicKey), hasBgm = prefs.has(bgmKey);
    // With neither key stored nothing is written, so each reader keeps its own default.
    if (!hasMusic && !hasBgm) return false;
    // As each reader takes them: the level controller plays unless "Music" is 0, the manager
    // only when "BGM_TYPE" is 1.
    const bool musicOn = prefs.get(kMusicKey) != 0, bgmOn = prefs.get(bgmKey) == 1;
    std::string line;
    // A missing "BGM_TYPE" implies "Music" is there, as both missing returned above. Example:
    // "Music" 1 with "BGM_TYPE" 0 sets "BGM_TYPE" to 1.
    if (!hasBgm || (hasMusic && musicOn != bgmOn)) {
        prefs.set(bgmKey, musicOn ? 1 : 0);
        line = "\"" + bgmKey + "\" set to " + std::to_string(musicOn ? 1 : 0) + " from \"" + kMusicKey + "\"";
    } else if (!hasMusic) {
        prefs.set(kMusicKey, bgmOn ? 1 : 0);
        line = "\"" + kMusicKey + "\" set to " + std::to_string(bgmOn ? 1 : 0) + " from \"" + bgmKey + "\"";
    } else {
        return false;
    }
    log.info("prefs: music switch from an older build: " + line);
    prefs.save();
    return true;
}

}  // namespace uikit
