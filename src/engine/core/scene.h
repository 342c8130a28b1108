// Scenes by build index, loaded at the next frame or in the background.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "event.h"

namespace engine {

class Engine;

/// A background scene load. Progress climbs 0…0.9 while loading, then it completes.
struct AsyncLoad {
    int buildIndex = -1;
    float progress = 0;
    bool isDone = false;
    /// When false the load holds at 0.9 until it is set again.
    bool allowSceneActivation = true;
    double elapsed = 0;  // real seconds spent loading
};

/// The active scene as components see it.
struct SceneInfo {
    int buildIndex = -1;
    std::string name;
    bool isLoaded = false;
    /// Why the scene's data was refused (a level file that cannot be read); empty when it
    /// stands as built. A refused scene still loads, to say so on screen.
    std::string refused;
};

/// The build's scenes and the loading of them.
class Scenes {
public:
    using Builder = std::function<void(Engine&)>;
    explicit Scenes(Engine& e) : eng(e) {}

    /// Registers (or replaces) the scene of a build index.
    void add(int buildIndex, std::string name, Builder build);
    bool has(int buildIndex) const { return scenes.count(buildIndex) != 0; }
    int sceneCountInBuild() const { return static_cast<int>(scenes.size()); }
    std::string nameOf(int buildIndex) const;

    /// Replaces the current scene at the start of the next frame. Unknown index: one log line, nothing happens.
    void load(int buildIndex);
    /// Loads in the background; see AsyncLoad.
    std::shared_ptr<AsyncLoad> loadAsync(int buildIndex);
    const SceneInfo& active() const { return current; }
    /// Real seconds a background load takes (default 0.25).
    void setAsyncLoadTime(double seconds) { asyncSeconds = seconds; }

    /// Raised after each load, once the new scene's objects have had awake/onEnable.
    Event<const SceneInfo&> sceneLoaded;
    /// Raised once the builder's objects are woken, before the checks and sceneLoaded.
    Event<const SceneInfo&> sceneBuilt;
    /// Run once, after the scene being built is woken and before sceneLoaded: the checks that
    /// need the scene standing (its navigation mesh). Only while a builder runs.
    void whenBuilt(std::function<void()> check) { checks.push_back(std::move(check)); }
    /// Marks the scene being loaded as refused (see SceneInfo::refused); the first reason stays.
    void refuse(std::string why) {
        if (current.refused.empty()) current.refused = std::move(why);
    }

    /// The engine's frame step: applies due loads. Returns whether a scene was loaded.
    bool applyPending(double realDt);
    /// Loads now (tests and start-up).
    void loadNow(int buildIndex);

private:
    struct Entry { std::string name; Builder build; };
    Engine& eng;
    std::map<int, Entry> scenes;
    SceneInfo current;
    int pendingIndex = -1;
    std::vector<std::shared_ptr<AsyncLoad>> async;
    std::vector<std::function<void()>> checks;
    double asyncSeconds = 0.25;
};

}  // namespace engine
