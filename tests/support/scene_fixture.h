// A small engine in a test: spawn objects and step frames in a line each.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace testing_support {

/// Records lifecycle calls as "name:step" strings into a shared journal.
struct Journal {
    std::vector<std::string> entries;
    void add(const std::string& s) { entries.push_back(s); }
    void clear() { entries.clear(); }
    /// Entries that start with `prefix`.
    std::vector<std::string> of(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& e : entries)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
    int count(const std::string& e) const {
        int n = 0;
        for (auto& x : entries) n += x == e;
        return n;
    }
};

/// A component that writes every lifecycle step it receives, tagged with the frame.
class Probe : public engine::Component {
public:
    static constexpr std::string_view typeName = "Probe";
    static void reflect(engine::TypeBuilder<Probe>& t) {
        t.field("label", &Probe::label);
        t.field("hits", &Probe::hits);
        t.op("Hit", &Probe::Hit);
        t.message("Ping", &Probe::Ping);
    }
    Journal* journal = nullptr;
    std::string label = "p";
    int hits = 0;
    std::string lastPing;

    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
    void Hit() { ++hits; note("Hit"); }
    void Ping(const std::string& v) { lastPing = v; note("Ping"); }
    /// Not declared to reflection: messages must not reach it.
    void Secret(const std::string&) { note("Secret"); }

private:
    void note(const char* step) {
        if (journal) journal->add(label + ":" + step + "@" + std::to_string(time().frameCount));
    }
};

class SceneFixture {
public:
    Journal journal;  // outlives the engine: teardown still writes to it
    engine::Engine e;

    engine::GameObject& spawn(const std::string& name, engine::GameObject* parent = nullptr) {
        return e.createObject(name, parent);
    }
    /// A probe labelled `label` on a new object `name`.
    Probe& probe(const std::string& name, const std::string& label, engine::GameObject* parent = nullptr) {
        std::optional<engine::BuildScope> build(std::in_place, e);
        auto& go = spawn(name, parent);
        auto& p = go.addComponent<Probe>();
        p.journal = &journal;
        p.label = label;
        build.reset();
        return p;
    }
    void step(int frames = 1, double dt = 1.0 / 50.0) {
        for (int i = 0; i < frames; ++i) e.frame(dt);
    }
};

}  // namespace testing_support
