// An engine with the game's scenes and the script host, fresh class-wide state, and a few
// steps for the UI kit's tests: run game or real seconds, tap by path, read what is shown.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "scenes/scenes.h"
#include "support/framework_reset.h"

namespace uikit_rig {

class Rig {
public:
    explicit Rig(std::filesystem::path dataDir = {}) : dir(std::move(dataDir)) {
        testing_support::resetFrameworkStatics();
        engine::EngineOptions o;
        o.dataDir = dir;
        o.resourceDir = sourceDir() / "data" / "resources";  // the shipped lists, as the game loads them
        e = std::make_unique<engine::Engine>(o);
        testing_support::useScriptHost(*e, calls);
        scenes::registerAll(*e, sourceDir() / "data" / "levels");
    }
    ~Rig() { testing_support::resetFrameworkStatics(); }

    static std::filesystem::path sourceDir() {
        const char* s = std::getenv("RAGBRAWL_SOURCE_DIR");
        return s ? s : ".";
    }
    /// Frames of `dt` real seconds until `seconds` have passed.
    void run(double seconds, double dt = 0.02) {
        int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i) e->frame(dt);
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) e->frame(0.02);
    }
    engine::TapResult tap(const std::string& path) { return e->service<engine::Ui>().tap(path); }
    bool shown(const std::string& path) const {
        auto* go = e->find(path, true);
        return go && go->activeInHierarchy();
    }
    engine::GameObject& object(const std::string& path) const {
        auto* go = e->find(path, true);
        if (!go) throw std::runtime_error("no object " + path);
        return *go;
    }
    template <class T>
    T& get(const std::string& path) const {
        return object(path).requireComponent<T>();
    }
    std::string text(const std::string& path) const { return get<engine::Text>(path).text; }
    float timeScale() const { return e->time().timeScale; }
    /// Host methods asked since the last call.
    std::vector<std::string> takeCalls() {
        auto out = calls;
        calls.clear();
        return out;
    }

    std::filesystem::path dir;
    std::vector<std::string> calls;
    std::unique_ptr<engine::Engine> e;
};

/// A fresh directory for preferences that a "restart" reads again.
inline std::filesystem::path freshDir(const std::string& name) {
    auto d = std::filesystem::temp_directory_path() / ("ragbrawl-uikit-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    return d;
}

}  // namespace uikit_rig
