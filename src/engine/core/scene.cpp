/*
 * Keeps scene builders by build index and switches between them. load and loadAsync only note a
 * request; applyPending, called once a frame, carries it out through loadNow. That clears the old
 * objects, runs the builder, raises sceneBuilt, runs the queued checks and raises sceneLoaded, in
 * that order.
 */
#include "scene.h"

#include <algorithm>
#include <utility>

#include "engine.h"

namespace engine {

void Scenes::add(int buildIndex, std::string name, Builder build) {
    scenes[buildIndex] = {std::move(name), std::move(build)};
}

std::string Scenes::nameOf(int buildIndex) const {
    auto it = scenes.find(buildIndex);
    return it == scenes.end() ? std::string() : it->second.name;
}

void Scenes::load(int buildIndex) {
    if (!has(buildIndex)) {
        eng.log().error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: it is not in the build");
        return;
    }
    // A later call in the same frame replaces an earlier one.
    pendingIndex = buildIndex;
}

std::shared_ptr<AsyncLoad> Scenes::loadAsync(int buildIndex) {
    auto op = std::make_shared<AsyncLoad>();
    op->buildIndex = buildIndex;
    if (!has(buildIndex)) {
        eng.log().error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: it is not in the build");
        op->isDone = true;  // nothing will ever arrive; do not leave a waiter hanging
        return op;
    }
    async.push_back(op);
    return op;
}

bool Scenes::applyPending(double realDt) {
    bool loaded = false;
    for (std::size_t i = 0; i < async.size(); ++i) {
        auto op = async[i];
        op->elapsed += realDt;
        // With 0.25 s set and 0.1 s elapsed, f is 0.4 and progress 0.36. Time also counts while
        // activation is held back.
        double f = asyncSeconds > 0 ? op->elapsed / asyncSeconds : 1.0;
        op->progress = static_cast<float>(std::min(0.9, 0.9 * f));
        if (f >= 1.0 && op->allowSceneActivation) {
            // Removed before loading, because the builder may call loadAsync and grow this list;
            // the local op keeps the load alive.
            async.erase(async.begin() + static_cast<long>(i));
            --i;
            loadNow(op->buildIndex);
            op->progress = 1.0f;
            op->isDone = true;
            loaded = true;
        }
    }
    if (pendingIndex >= 0) {
        int idx = pendingIndex;
        // Cleared first, so that a load() made by the builder stands for the next call.
        pendingIndex = -1;
        loadNow(idx);
        loaded = true;
    }
    return loaded;
}

void Scenes::loadNow(int buildIndex) {
    auto it = scenes.find(buildIndex);
    if (it == scenes.end()) {
        eng.log().error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: it is not in the build");
        return;
    }
    eng.unloadSceneObjects();
    current = {buildIndex, it->second.name, false, {}};
    checks.clear();
    // A copy, so that add() may replace this entry while its builder runs.
    auto build = it->second.build;
    try {
        auto scope = eng.buildScope();
        if (build) build(eng);
    } catch (const std::exception& e) {
        eng.log().error("scene " + std::to_string(buildIndex) + " (" + current.name + ") failed to build: " + e.what());
    }
    sceneBuilt.raise(current);
    // The list is emptied before the checks run, so one that registers another does not disturb
    // the loop.
    for (auto pending = std::exchange(checks, {}); auto& check : pending) {
        try {
            check();
        } catch (const std::exception& e) {
            eng.log().error("scene " + std::to_string(buildIndex) + " (" + current.name + ") failed its check: " + e.what());
        }
    }
    current.isLoaded = true;
    SceneInfo info = current;
    sceneLoaded.raise(info);
}

}  // namespace engine
