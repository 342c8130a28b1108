// ragbrawl: the game binary (window, headless demo, automation server).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/automation.h"
#include "app/bot.h"
#include "app/sim_overlay.h"
#include "app/options.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/host/pipe_transport.h"
#include "engine/host/sim_transport.h"
#include "engine/platform/platform.h"
#include "scenes/scenes.h"

#ifndef RAGBRAWL_DATA
#define RAGBRAWL_DATA "data"
#endif

namespace {

struct PendingLines {
    std::mutex mutex;
    std::vector<std::string> items;
};

std::filesystem::path resourceDir() {
    if (const char* d = std::getenv("RAGBRAWL_DATA"); d && *d) return std::filesystem::path(d) / "resources";
    return std::filesystem::path(RAGBRAWL_DATA) / "resources";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = app::parseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "ragbrawl: %s\n", parsed.error.c_str());
        return 2;
    }
    app::Options opts = parsed.options;
    if (opts.help) {
        std::fputs(app::usage().c_str(), stdout);
        return 0;
    }
    // A window needs a display; without one the game runs headless, as on a build machine.
    // The automation server always runs headless.
    if (!opts.headless && (opts.automation || !engine::displayAvailable())) {
        if (!opts.automation) std::fprintf(stderr, "ragbrawl: no display; running headless\n");
        opts.headless = true;
    }

    // Every component type is known by name before anything is built.
    try {
        scenes::registerTypes();
        engine::registerType<app::SimHostOverlay>();
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "ragbrawl: %s\n", ex.what());
        return 2;
    }

    engine::EngineOptions eo;
    // The demo does not touch the player's own progress unless told where to keep its own.
    eo.dataDir = !opts.dataDir.empty() ? opts.dataDir : opts.bot ? std::filesystem::path{} : app::defaultDataDir();
    eo.resourceDir = resourceDir();
    if (opts.seed) eo.seed = *opts.seed;
    engine::Engine eng(eo);
    // The demo's report is the point: only warnings and errors of the game's log show with it.
    eng.log().addSink(engine::Log::stderrSink(opts.bot ? engine::LogLevel::Warning : engine::LogLevel::Info));

    std::string host = opts.host.empty() ? (opts.automation ? "script" : "sim") : opts.host;
    std::string err;
    std::unique_ptr<engine::HostTransport> transport;
    engine::SimTransport* sim = nullptr;
    if (host == "sim") {
        engine::SimHostConfig cfg;
        cfg.video = opts.simVideo;
        const char* display = std::getenv("DISPLAY");
        cfg.canOpenBrowser = !opts.headless && display && *display;
        engine::SimHostHooks hooks;
        hooks.log = [&eng](const std::string& line) { eng.log().info(line); };
        hooks.quit = [&eng] { eng.requestQuit(); };
        hooks.clearData = [&eng] {
            eng.prefs().deleteAll();
            eng.prefs().save();
        };
        auto t = std::make_unique<engine::SimTransport>(cfg, hooks);
        sim = t.get();
        transport = std::move(t);
        // Cards and the video's countdown run on real time; a finished video's callback is
        // delivered in the same frame.
        eng.addHook(engine::Phase::FrameStart, [&eng, sim] { sim->tick(eng.host(), eng.time().unscaledDeltaTime); });
    } else if (host == "pipe") {
        // The pipe's reader thread reports problems; the log belongs to the main thread.
        auto lines = std::make_shared<PendingLines>();
        transport = engine::makePipeTransport(eng.host(), opts.hostCommand, &err, [lines](std::string line) {
            std::lock_guard lock(lines->mutex);
            lines->items.push_back(std::move(line));
        });
        eng.addHook(engine::Phase::FrameStart, [&eng, lines] {
            std::vector<std::string> take;
            {
                std::lock_guard lock(lines->mutex);
                take.swap(lines->items);
            }
            for (auto& l : take) eng.log().warning(l);
        });
    } else {
        transport = engine::makeTransport(host, &err);
    }
    if (!transport) {
        std::fprintf(stderr, "ragbrawl: %s\n", err.c_str());
        return 2;
    }
    auto* script = dynamic_cast<engine::ScriptTransport*>(transport.get());
    eng.host().setTransport(std::move(transport));

    scenes::registerAll(eng);
    if (!eng.scenes().has(opts.scene)) {
        std::fprintf(stderr, "ragbrawl: option --scene: no scene with build index %d\n", opts.scene);
        return 2;
    }

    // The stand-in host shows its cards and videos over the game.
    if (sim) app::SimHostOverlay::create(eng, *sim);

    if (opts.automation) {
        std::ios::sync_with_stdio(false);
        app::AutomationServer server(eng, script, [](const std::string& line) {
            std::cout << line << '\n' << std::flush;
        });
        // The first scene is there before the first request, as it is before the first frame.
        eng.scenes().loadNow(opts.scene);
        return server.run(std::cin);
    }
    std::unique_ptr<engine::Platform> window;
    if (!opts.headless) {
        std::string werr;
        window = engine::Platform::open(eng, {}, &werr);
        if (!window) {
            std::fprintf(stderr, "ragbrawl: %s\n", werr.c_str());
            return 2;
        }
        eng.service<engine::Audio>().openDevice();
    }
    std::unique_ptr<app::Bot> bot;
    if (opts.bot) {
        bot = std::make_unique<app::Bot>(eng);
        bot->onLevelEnd = [](const app::Bot::LevelResult& r) {
            std::printf("level %d: %s in %.1f s, %d knock-outs, %d host calls\n", r.level, r.won ? "won" : "lost", r.seconds,
                        r.knockOuts, r.hostCalls);
            std::fflush(stdout);
        };
        bot->setEnabled(true);
    }
    eng.scenes().loadNow(opts.scene);

    // A screenshot: the scene runs a moment (on the real clock with a window, else on the
    // virtual one), then one picture is written and the game exits.
    auto shoot = [&]() -> int {
        std::string serr = engine::takeScreenshot(eng, opts.screenshot);
        eng.prefs().save();
        if (!serr.empty()) {
            std::fprintf(stderr, "ragbrawl: cannot take a screenshot: %s\n", serr.c_str());
            return 1;
        }
        std::fprintf(stderr, "ragbrawl: screenshot written to %s\n", opts.screenshot.c_str());
        return 0;
    };
    if (window) {
        window->run(opts.screenshot.empty() ? opts.frames.value_or(-1) : opts.frames.value_or(60));
        if (!opts.screenshot.empty()) return shoot();
        eng.prefs().save();
        return 0;
    }
    if (!opts.screenshot.empty()) {
        long long n = opts.frames.value_or(60);
        for (long long i = 0; i < n && !eng.quitRequested(); ++i) eng.frame(1.0 / 60.0);
        return shoot();
    }

    // Headless: the bot's demo, or a fixed number of frames, on the virtual clock.
    if (bot) {
        // Six levels of at most five minutes each, and the menus between them.
        long long limit = opts.frames.value_or(static_cast<long long>(60 * 60 * 36));
        for (long long i = 0; i < limit && !eng.quitRequested() && !bot->finishedAllLevels(); ++i) eng.frame(1.0 / 60.0);
        int won = 0;
        bool seen[6] = {};
        for (auto& r : bot->results())
            if (r.won && !seen[r.level - 1]) {
                seen[r.level - 1] = true;
                ++won;
            }
        std::printf("summary: %d/6 won in %.1f s\n", won, eng.time().time);
        eng.prefs().save();
        return 0;
    }
    long long frames = opts.frames.value_or(600);
    for (long long i = 0; i < frames && !eng.quitRequested(); ++i) eng.frame(1.0 / 60.0);
    std::printf("ragbrawl: %lld frames, %.2f s of game time, scene %d \"%s\"\n", static_cast<long long>(eng.time().frameCount),
                eng.time().time, eng.scenes().active().buildIndex, eng.scenes().active().name.c_str());
    eng.prefs().save();
    return 0;
}
