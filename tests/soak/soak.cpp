// The soak: the bot plays every level again and again against a host that grants, withholds,
// duplicates, delays and fails rewarded videos and fails guarded placements at random (seeded), while
// the bot takes the help, revive and power-up offers. Every run checks: no error line, every
// body finite, the object count of each level bounded. Crashes and leaks are the sanitizers'.
//
//   soak [--runs N] [--seed S]     runs N games with seeds S, S+1, …; exit 1 on any finding
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/bot.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "scenes/scenes.h"
#include "support/framework_reset.h"

namespace {

using namespace engine;

/// A host with a will of its own: each call's fate is drawn from a seeded generator.
class HostileHost : public HostTransport {
public:
    explicit HostileHost(std::uint64_t seed) : rng(seed) {}
    std::string_view name() const override { return "hostile"; }

    void invoke(HostBridge& bridge, const std::string& method, const std::vector<std::string>& args) override {
        int roll = static_cast<int>(rng() % 100);
        if (method == "ShowVideo" && args.size() == 3) {
            HostMessage reward{args[0], args[1], args[2]};
            if (roll < 20) return fail("video failed", method);
            if (roll < 40) return count("video withheld");
            if (roll < 60) {
                bridge.postMessage(reward);
                return count("video granted");
            }
            if (roll < 75) {
                bridge.postMessage(reward);
                bridge.postMessage(reward);
                return count("video granted twice");
            }
            later.push_back({reward, 1 + static_cast<int>(rng() % 300)});
            return count("video delayed");
        }
        // The level controller's own calls are unguarded: a failure stops the level's flow by
        // design (and says so in an error line), so this host fails only what is guarded.
        for (const char* m : {"ShowStart", "ShowADOnMusic", "ShowADOnRestart", "ShowWin", "MoreGame", "ShowLoading"})
            if (method == m) return count("level call shown");
        if (roll < 25) return fail("placement failed", method);
        if (args.size() == 3 && roll < 60) bridge.postMessage({args[0], args[1], roll < 40 ? "-1" : "soak@example.com"});
        count("placement shown");
    }
    /// Delivers delayed callbacks whose frame has come.
    void tick(HostBridge& bridge) {
        for (auto it = later.begin(); it != later.end();) {
            if (--it->frames > 0) {
                ++it;
                continue;
            }
            bridge.postMessage(it->message);
            it = later.erase(it);
        }
    }
    std::map<std::string, long> outcomes;

private:
    struct Later { HostMessage message; int frames; };
    void count(const char* what) { ++outcomes[what]; }
    [[noreturn]] void fail(const char* what, const std::string& method) {
        count(what);
        throw HostCallError("host method " + method + " failed");
    }
    std::mt19937_64 rng;
    std::vector<Later> later;
};

struct RunFigures {
    int levels = 0, levelsPlayed = 0, levelsWon = 0, errors = 0, nonFinite = 0;
    std::vector<std::size_t> peakObjects;  ///< by level, from level 1
    double gameSeconds = 0;
};

RunFigures runOnce(std::uint64_t seed, std::map<std::string, long>& outcomes) {
    testing_support::resetFrameworkStatics();
    RunFigures f;
    EngineOptions eo;
    eo.seed = seed;
    eo.resourceDir = std::filesystem::path(RAGBRAWL_DATA_DIR) / "resources";
    Engine eng(eo);
    eng.log().addSink([&](LogLevel level, std::string_view line) {
        if (level != LogLevel::Error) return;
        ++f.errors;
        std::fprintf(stderr, "soak seed %llu: error line: %.*s\n", static_cast<unsigned long long>(seed),
                     static_cast<int>(line.size()), line.data());
    });
    auto host = std::make_unique<HostileHost>(seed * 7919 + 1);
    HostileHost* h = host.get();
    eng.host().setTransport(std::move(host));
    eng.addHook(Phase::FrameStart, [&] { h->tick(eng.host()); });
    f.levels = scenes::registerAll(eng);
    f.peakObjects.assign(static_cast<std::size_t>(f.levels), 0);
    app::Bot bot(eng);
    bot.onLevelEnd = [&](const app::Bot::LevelResult& r) {
        ++f.levelsPlayed;
        f.levelsWon += r.won;
    };
    bot.setEnabled(true);
    eng.scenes().loadNow(scenes::kMenu);
    // Each level at most five minutes and a minute for the menus around it.
    const long long limit = 60LL * 60 * 6 * f.levels;
    for (long long i = 0; i < limit && !eng.quitRequested() && !bot.finishedAllLevels(); ++i) {
        eng.frame(1.0 / 60.0);
        if (i % 30) continue;
        if (int level = match::levelAt(eng.scenes(), eng.scenes().active().buildIndex); level > 0)
            f.peakObjects[static_cast<std::size_t>(level - 1)] = std::max(f.peakObjects[static_cast<std::size_t>(level - 1)], eng.objectCount());
        for (auto* rb : eng.findObjectsOfType<Rigidbody>())
            if (!rb->transform().position().isFinite() || !rb->velocity().isFinite()) ++f.nonFinite;
    }
    f.gameSeconds = eng.time().time;
    for (auto& [k, v] : h->outcomes) outcomes[k] += v;
    eng.host().setTransport(nullptr);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 1;
    std::uint64_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--runs") runs = std::atoi(argv[i + 1]);
        else if (a == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
        else {
            std::fprintf(stderr, "soak: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    // Objects a level may hold at most: its scene, the kept managers and what hits spawn
    // (sparks, numbers, shards) while they live. Far above a sound level, far below a leak.
    constexpr std::size_t kMaxObjects = 3000;
    std::map<std::string, long> outcomes;
    int bad = 0, levels = 0, won = 0;
    std::vector<std::size_t> peak;
    for (int r = 0; r < runs; ++r) {
        RunFigures f = runOnce(seed + r, outcomes);
        levels += f.levelsPlayed;
        won += f.levelsWon;
        peak.resize(std::max(peak.size(), f.peakObjects.size()));
        for (std::size_t s = 0; s < f.peakObjects.size(); ++s) peak[s] = std::max(peak[s], f.peakObjects[s]);
        bool ok = f.levels > 0 && f.errors == 0 && f.nonFinite == 0 && f.levelsPlayed >= f.levels;
        for (std::size_t p : f.peakObjects) ok = ok && p <= kMaxObjects;
        std::printf("run %d seed %llu: %d levels played, %d won, %.0f s of game time, %d error lines, %d non-finite bodies%s\n",
                    r + 1, static_cast<unsigned long long>(seed + r), f.levelsPlayed, f.levelsWon, f.gameSeconds, f.errors,
                    f.nonFinite, ok ? "" : "  <-- FAILED");
        std::fflush(stdout);
        bad += !ok;
    }
    std::printf("host outcomes:");
    for (auto& [k, v] : outcomes) std::printf(" %s %ld;", k.c_str(), v);
    std::printf("\npeak objects per level:");
    for (std::size_t p : peak) std::printf(" %zu", p);
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("\nsoak: %d runs (seeds %llu-%llu), %d levels, %d won, %d failed runs, peak memory %ld MB\n", runs,
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed + runs - 1), levels, won, bad,
                ru.ru_maxrss / 1024);
    return bad == 0 ? 0 : 1;
}
