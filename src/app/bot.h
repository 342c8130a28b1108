// The autopilot: plays the levels through the same input paths as a player (steering axis,
// keys, taps on the UI), and reports each level's outcome.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"

namespace app {

class Bot {
public:
    struct LevelResult {
        int level = 0;         ///< 1 for the first level
        bool won = false;
        double seconds = 0;    ///< game time spent in the level
        int knockOuts = 0;
        int hostCalls = 0;
        int cardsShown = 0;    ///< ad cards the host put up during the level
        std::string reason;    ///< why a lost level was lost
        std::string error;     ///< the last error line logged since the level before ended, if any
        int hpLost = 0;        ///< the fighter's hit points taken by blows and falls (refills not counted)
        std::string refused;   ///< the reader's line when the level could not load (not played)
    };

    /// Losses of a level before the bot gives it up and goes on to the next.
    static constexpr int kTriesPerLevel = 3;

    explicit Bot(engine::Engine& e);
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    /// Takes or gives back the controls.
    void setEnabled(bool on);
    bool enabled() const { return active; }
    /// Longest game time a level may take before it counts as lost and is restarted.
    double levelTimeLimit = 300;

    const std::vector<LevelResult>& results() const { return done; }
    /// Every level of the build has been played once (won or lost).
    bool finishedAllLevels() const;
    /// Levels of the build won at least once.
    int levelsWon() const;
    /// Called by the lines the bot prints as levels end.
    std::function<void(const LevelResult&)> onLevelEnd;
    /// The last error line the game logged while the bot played (empty: none).
    const std::string& lastError() const { return runError; }
    /// Ad cards the host has shown so far (none when unset).
    std::function<int()> cardsShown;

private:
    void think();
    void onScene(const engine::SceneInfo& s);
    void fight();
    bool tapIfShown(const char* panelPath, const char* buttonPath);
    /// Consent, home canvas, loading and the pause panels and tips over any scene.
    bool frameworkScreens();
    bool takeOffers();
    void finishLevel(bool won, const std::string& reason = {});
    /// Engine::find, held: looked up again only after the engine's objects changed.
    engine::GameObject* held(const char* path, bool includeInactive = false);

    engine::Engine& eng;
    bool active = false;
    int hook = 0, sceneSub = 0, hostSub = 0, logSink = 0;
    std::string runError, levelError;
    int levelIndex = -1;       // from 0 while in a level scene
    double levelStart = 0;
    int hostCallsAtStart = 0, hostCalls = 0, cardsAtStart = 0;
    bool levelOver = false;
    bool refusedScene = false;
    int lastHp = -1, hpLost = 0;  // the fighter's hit points as last seen, and what the level took  // on a level that could not load: on to the next, else the title
    double nextPunch = 0, nextGrab = 0, releaseAt = -1, nextTap = 0;
    // Getting unstuck: when the score stands still for a while the current target is skipped
    // for a bit and the bot wanders off in some direction.
    int lastScore = 0;
    int helpsTaken = 0;
    bool powerUpTaken = false;
    double pausedSince = -1;
    double lastProgress = 0, wanderUntil = 0;
    engine::Vec2 wander;
    engine::Ref<engine::Component> skipped;
    double skipUntil = 0;
    engine::Ref<engine::Component> current;
    std::vector<engine::Vec3> path;
    double nextPath = 0;
    std::vector<LevelResult> done;
    struct Held {
        engine::Ref<engine::GameObject> go;
        std::uint64_t at = ~std::uint64_t{0};  // the engine's structure version of the lookup
    };
    std::unordered_map<const char*, Held> heldObjects[2];  // by path constant: active only, any
};

}  // namespace app
