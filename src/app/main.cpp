// ragbrawl: the game binary (window, headless demo, automation server).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ads/email_manager.h"
#include "ads/placements.h"
#include "app/automation.h"
#include "app/check.h"
#include "app/bot.h"
#include "app/demo_verdict.h"
#include "app/sim_overlay.h"
#include "app/options.h"
#include "app/replay.h"
#include "app/top_view.h"
#include "app/watch.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/process.h"
#include "engine/host/pipe_transport.h"
#include "engine/nav/navigation.h"
#include "match/levels.h"
#ifdef RAGBRAWL_HAVE_JVM
#include "engine/host/jvm_transport.h"
#endif
#include "engine/host/sim_transport.h"
#include "engine/platform/platform.h"
#include "engine/platform/target.h"
#include "engine/ui/ui.h"
#include "scenes/level_data.h"
#include "scenes/paths.h"
#include "scenes/scenes.h"

namespace {

/// Every component type known by name before anything is built; a clash is one line.
bool registerAllTypes() {
    try {
        scenes::registerTypes();
        engine::registerType<app::SimHostOverlay>();
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "ragbrawl: %s\n", ex.what());
        return false;
    }
    return true;
}

// A stop signal (engine::catchStopSignals) ends the run as its end would, with a window or without.
int stopSignal() { return engine::stopSignal(); }
std::string signalName(int sig) { return engine::signalName(sig); }

// Lines from the pipe host's reader thread, waiting for the next frame; a host that floods
// junk while no frame runs gets a bounded number kept and the rest counted.
struct PendingLines {
    static constexpr std::size_t kMax = 100;
    std::mutex mutex;
    std::vector<std::string> items;
    std::size_t dropped = 0;
};

// This binary's own path, so a copy or an installed binary finds the data beside it.
std::filesystem::path executablePath(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return self;
    return std::filesystem::absolute(argv0, ec);
}

// A replay brings the options of the run it recorded; it runs headless on its own clock.
void takeReplayOptions(app::Options& opts, const app::ReplayHeader& h) {
    opts.seed = h.seed;
    opts.scene = h.scene;
    opts.bot = h.bot;
    opts.host = h.host;
    opts.simVideo = h.simVideo;
    opts.simAdsAll = h.simAdsAll;
    opts.headless = true;
    opts.dataDir.clear();
}

engine::EngineOptions engineOptions(const app::Options& opts, bool replaying, const std::filesystem::path& resourceDir) {
    engine::EngineOptions eo;
    // The demo does not touch the player's own progress unless told where to keep its own.
    eo.dataDir = !opts.dataDir.empty() ? opts.dataDir : opts.bot || replaying ? std::filesystem::path{} : app::defaultDataDir();
    eo.resourceDir = resourceDir;
    // Every windowed build opens pages through SDL's opener (a desktop's browser, a phone's
    // intent); headless, a page is only logged.
    if (!opts.headless) eo.browser = engine::openInSystemBrowser;
    if (opts.seed) eo.seed = *opts.seed;
    // The demo's report is the point: only warnings and errors of the game's log show with it.
    eo.logToStderr = true;
    eo.stderrLevel = opts.bot ? engine::LogLevel::Warning : engine::LogLevel::Info;
    return eo;
}

// What a stand-in host activity (sim or jvm) calls the game back with; only its log differs.
template <class Hooks>
Hooks activityHooks(engine::Engine& eng, std::function<void(const std::string&)> log) {
    Hooks hooks;
    hooks.log = std::move(log);
    hooks.quit = [&eng] { eng.requestQuit(); };
    hooks.clearData = [&eng] {
        eng.prefs().deleteAll();
        eng.prefs().save();
    };
    return hooks;
}

std::unique_ptr<engine::HostTransport> simHost(engine::Engine& eng, const app::Options& opts, engine::SimTransport*& sim) {
    engine::SimHostConfig cfg;
    cfg.video = opts.simVideo;
    cfg.showEveryAd = opts.simAdsAll;
    // What it serves is the game's table of host methods; the service pages are settings of
    // the game, beside its other resources.
    ads::SimHostAnswers answers;
    answers.moreGamesUrl = ads::serviceSetting(eng, "moreGamesUrl", ads::kDefaultMoreGamesUrl);
    answers.policyUrl = ads::serviceSetting(eng, "policyUrl", ads::kDefaultPolicyUrl);
    cfg.methods = ads::simHostMethods(answers);
    cfg.browser = eng.options().browser;
    auto hooks = activityHooks<engine::SimHostHooks>(eng, [&eng](const std::string& line) { eng.log().info(line); });
    // Its cards and video are other activities over the game, as on a phone.
    hooks.away = [&eng](bool away) { eng.queueAway(engine::Engine::AwayBy::Host, away); };
    auto t = std::make_unique<engine::SimTransport>(cfg, hooks);
    sim = t.get();
    // Cards and the video's countdown run on real time; a finished video's callback is
    // delivered in the same frame.
    eng.addHook(engine::Phase::FrameStart, [&eng, sim] { sim->tick(eng.host(), eng.time().unscaledDeltaTime); });
    return t;
}

std::unique_ptr<engine::HostTransport> pipeHost(engine::Engine& eng, const app::Options& opts, std::string& err) {
    // The pipe's reader thread reports problems; the log belongs to the main thread.
    auto lines = std::make_shared<PendingLines>();
    auto transport = engine::makePipeTransport(eng.host(), opts.hostCommand, &err, [lines](std::string line) {
        std::lock_guard lock(lines->mutex);
        if (lines->items.size() < PendingLines::kMax) lines->items.push_back(std::move(line));
        else ++lines->dropped;
    });
    eng.addHook(engine::Phase::FrameStart, [&eng, lines] {
        std::vector<std::string> take;
        std::size_t dropped = 0;
        {
            std::lock_guard lock(lines->mutex);
            take.swap(lines->items);
            dropped = std::exchange(lines->dropped, 0);
        }
        for (auto& l : take) eng.log().warning(l);
        if (dropped > 0) eng.log().warning("host pipe: " + std::to_string(dropped) + " more host lines skipped");
    });
    return transport;
}

#ifdef RAGBRAWL_HAVE_JVM
std::unique_ptr<engine::HostTransport> jvmHost(engine::Engine& eng, const app::Options& opts, std::string& err) {
    // The activity in a real JVM, reached over JNI as on a phone.
    engine::JvmHostSettings settings;
    settings.activitySettings = {"video=" + std::string(engine::videoModeName(opts.simVideo))};
    // The service pages are the game's settings, as for the stand-in.
    settings.activitySettings.push_back("moreGamesUrl=" + ads::serviceSetting(eng, "moreGamesUrl", ads::kDefaultMoreGamesUrl));
    settings.activitySettings.push_back("policyUrl=" + ads::serviceSetting(eng, "policyUrl", ads::kDefaultPolicyUrl));
    auto hooks = activityHooks<engine::JvmHostHooks>(eng, [&eng](const std::string& line) {
        if (line.rfind("jvm: ", 0) == 0) eng.log().warning(line);
        else eng.log().info(line);
    });
    hooks.away = [&eng](bool away) { eng.queueAway(engine::Engine::AwayBy::Host, away); };
    auto t = engine::makeJvmTransport(eng.host(), settings, hooks, &err);
    if (!t) return nullptr;
    engine::JvmTransport* jvm = t.get();
    // As the sim's: the activity's clock runs on real time, and what it asked of the
    // game in between (log, quit, clearing) runs here, on the main thread.
    eng.addHook(engine::Phase::FrameStart, [&eng, jvm] { jvm->tick(eng.time().unscaledDeltaTime); });
    return t;
}
#endif

// The host activity's transport of kind `host`, with what it needs each frame hooked into the
// engine; nullptr (and `err`) when it cannot be made. `sim` is set for the sim host.
std::unique_ptr<engine::HostTransport> makeHost(engine::Engine& eng, const app::Options& opts, const std::string& host,
                                                app::ReplayPlayer* replay, engine::SimTransport*& sim, std::string& err) {
    if (host == "sim") return simHost(eng, opts, sim);
    // The external host is not run again: its calls go as recorded, its messages come from the file.
    if (host == "pipe" && replay) return replay->takeTransport();
    if (host == "pipe") return pipeHost(eng, opts, err);
#ifdef RAGBRAWL_HAVE_JVM
    if (host == "jvm") return jvmHost(eng, opts, err);
#endif
    return engine::makeTransport(host, &err);
}

// The run written down as it goes (--record); nullptr (and `error`) when the file cannot be written.
std::unique_ptr<app::ReplayRecorder> startRecording(engine::Engine& eng, const app::Options& opts, const std::string& host,
                                                    std::uint64_t seed, std::string& error) {
    app::ReplayHeader h;
    h.seed = seed;
    h.scene = opts.scene;
    h.bot = opts.bot;
    h.host = host;
    h.simVideo = opts.simVideo;
    h.simAdsAll = opts.simAdsAll;
    h.frames = opts.frames.value_or(-1);
    auto recorder = std::make_unique<app::ReplayRecorder>();
    if (!recorder->open(eng, opts.record, h, error)) return nullptr;
    return recorder;
}

// The protocol's own stdout, kept before anything else can write there (the JVM host's System.out).
std::function<void(const std::string&)> protocolLine = [](const std::string& line) { std::printf("%s\n", line.c_str()); };

int runAutomation(engine::Engine& eng, const app::Options& opts, engine::ScriptTransport* script) {
    app::AutomationServer server(eng, script, protocolLine);
    // The first scene is there before the first request, as it is before the first frame.
    eng.scenes().loadNow(opts.scene);
    int status = server.run(0);  // stdin
    if (stopSignal()) {
        std::fprintf(stderr, "ragbrawl: stopped by %s; preferences %s\n", signalName(stopSignal()).c_str(),
                     eng.prefs().dirty() ? "not saved" : "saved");
        return 128 + stopSignal();
    }
    return status;
}

// The preferences saved as a run ends; false, said on stderr, when they did not reach the disk
// (another game holds the data folder's lock, the folder cannot be made).
bool saveAtEnd(engine::Engine& eng) {
    if (eng.prefs().save()) return true;
    std::fprintf(stderr, "ragbrawl: %s\n", eng.prefs().saveError().c_str());
    return false;
}

// How a run ends: the recording's last line and, when asked for, the screenshot.
struct RunEnd {
    engine::Engine& eng;
    const app::Options& opts;
    app::ReplayRecorder* recorder = nullptr;

    // Frames go on while none of these has happened: the game quit, a stop signal, a failed
    // write of the recording (a run whose record is lost is stopped, not played to its end).
    bool running() const { return !eng.quitRequested() && !stopSignal() && !(recorder && !recorder->writeError().empty()); }

    // Said on stderr as the run ends: the hash a replay of it must give. False (said) when the
    // recording could not be written.
    bool endRecording() {
        if (!recorder) return true;
        std::uint64_t h = recorder->finish(stopSignal() ? signalName(stopSignal()) : std::string());
        // A stopped run says it in its one last line (status()).
        if (!recorder->writeError().empty() && stopSignal()) return false;
        if (!recorder->writeError().empty()) {
            std::fprintf(stderr, "ragbrawl: %s\n", recorder->writeError().c_str());
            return false;
        }
        std::fprintf(stderr, "ragbrawl: recorded %lld frames to %s, state hash %s%s\n", static_cast<long long>(eng.time().frameCount),
                     opts.record.c_str(), app::hashText(h).c_str(), stopSignal() ? " (cut short by a signal)" : "");
        return true;
    }
    // The run's exit status once it has ended: a signal's, 1 for a failed recording or save
    // (`ok` false), or `status`.
    int status(bool ok, int status) const {
        if (stopSignal()) {
            std::string lost = recorder && !recorder->writeError().empty() ? "; " + recorder->writeError() : "";
            std::fprintf(stderr, "ragbrawl: stopped by %s after %lld frames; preferences %s%s\n", signalName(stopSignal()).c_str(),
                         static_cast<long long>(eng.time().frameCount), eng.prefs().dirty() ? "not saved" : "saved", lost.c_str());
            return 128 + stopSignal();
        }
        return ok ? status : 1;
    }
    // The level on screen from above, read again from its file and drawn over its built world.
    std::string topView() {
        int level = match::levelAt(eng.scenes(), eng.scenes().active().buildIndex);
        if (level < 1) return "--view top needs a level (--scene 2 or above)";
        if (!eng.scenes().active().refused.empty()) return "the level could not load: " + eng.scenes().active().refused;
        auto file = scenes::levelsDirOf(eng.resources().directory()) / ("level" + std::to_string(level) + ".json");
        auto read = scenes::loadLevel(file);
        if (!read.level) return read.error;
        auto& nav = eng.service<engine::Navigation>();
        if (!nav.ready()) nav.build();
        return app::drawTopView(eng, *read.level, opts.screenshot.string());
    }
    // One picture written, then the game exits.
    int shoot() {
        std::string serr = opts.topView ? topView() : engine::takeScreenshot(eng, opts.screenshot);
        bool saved = saveAtEnd(eng);
        if (!serr.empty()) {
            std::fprintf(stderr, "ragbrawl: cannot take a screenshot: %s\n", serr.c_str());
            return 1;
        }
        std::fprintf(stderr, "ragbrawl: screenshot written to %s\n", opts.screenshot.c_str());
        return saved ? 0 : 1;
    }
};

// The bot's demo report: a line per level as it ends.
std::unique_ptr<app::Bot> demoBot(engine::Engine& eng, engine::SimTransport* sim) {
    auto bot = std::make_unique<app::Bot>(eng);
    if (sim) bot->cardsShown = [sim] { return sim->cardsShown(); };
    bot->onLevelEnd = [](const app::Bot::LevelResult& r) {
        if (!r.refused.empty()) {
            std::printf("level %d: could not load: %s\n", r.level, r.refused.c_str());
            std::fflush(stdout);
            return;
        }
        std::printf("level %d: %s in %.1f s, %d knock-outs, %d HP lost, %d host calls, %d cards shown\n", r.level, r.won ? "won" : "lost",
                    r.seconds, r.knockOuts, r.hpLost, r.hostCalls, r.cardsShown);
        std::fflush(stdout);
    };
    bot->setEnabled(true);
    return bot;
}

// How a demo that did not finish every level stopped, for its last line.
std::string demoEnding(engine::Engine& eng, const app::Options& opts, long long limit) {
    const auto& scene = eng.scenes().active();
    std::string where = " in scene " + std::to_string(scene.buildIndex) + " \"" + scene.name + "\"";
    if (eng.quitRequested()) return "the game quit" + where;
    if (stopSignal()) return "stopped by " + signalName(stopSignal()) + where;
    if (opts.frames) return "the run stopped at --frames " + std::to_string(limit) + where;
    return "the demo's " + std::to_string(limit / 3600) + " minutes of game time ran out" + where;
}

int runReplay(engine::Engine& eng, app::ReplayPlayer& replay, const std::string& host) {
    replay.run(eng, host == "pipe");
    std::string got = app::hashText(app::stateHash(eng));
    if (replay.cutOff()) {
        // Nothing to compare: the run was killed before its end line. What it recorded is played.
        std::printf("replay: the recording was cut off after frame %lld (no end line); played its %lld frames, state hash %s\n",
                    replay.recordedFrames(), static_cast<long long>(eng.time().frameCount), got.c_str());
        return 0;
    }
    bool same = got == replay.recordedHash() && eng.time().frameCount == replay.recordedFrames();
    std::printf("replay: %lld frames, state hash %s, recorded %lld frames, state hash %s: %s\n",
                static_cast<long long>(eng.time().frameCount), got.c_str(), replay.recordedFrames(), replay.recordedHash().c_str(),
                same ? "the same" : "different");
    if (!replay.cutBy().empty()) std::printf("replay: the recorded run was stopped by %s before its end\n", replay.cutBy().c_str());
    return same ? 0 : 1;
}

// With a window: frames on the real clock until it closes (or the frame count is reached).
int runWindowed(engine::Engine& eng, engine::Platform& window, const app::Options& opts, RunEnd& end) {
    // A stop signal or a recording that cannot be written ends it as in a run without a window.
    window.run(opts.screenshot.empty() ? opts.frames.value_or(-1) : opts.frames.value_or(60), [&end] { return end.running(); });
    bool recorded = end.endRecording();
    if (stopSignal() || (!opts.screenshot.empty() && !recorded)) {
        saveAtEnd(eng);
        return end.status(recorded, 1);
    }
    if (!opts.screenshot.empty()) return end.shoot();
    return saveAtEnd(eng) && recorded ? 0 : 1;
}

// Headless: a screenshot, the bot's demo, or a fixed number of frames, on the virtual clock.
int runHeadless(engine::Engine& eng, const app::Options& opts, app::Bot* bot, int levels, RunEnd& end) {
    if (!opts.screenshot.empty()) {
        long long n = opts.frames.value_or(60);
        for (long long i = 0; i < n && end.running(); ++i) eng.frame(1.0 / 60.0);
        bool recorded = end.endRecording();
        if (stopSignal() || !recorded) {
            saveAtEnd(eng);
            return end.status(recorded, 1);
        }
        return end.shoot();
    }
    if (bot && opts.level) {
        // One level: until it is won, given up after its tries, or found unreadable.
        const int n = *opts.level;
        auto settled = [&] {
            int tries = 0;
            for (auto& r : bot->results())
                if (r.level == n) {
                    if (r.won || !r.refused.empty()) return true;
                    ++tries;
                }
            return tries >= app::Bot::kTriesPerLevel;
        };
        long long limit = opts.frames.value_or(60LL * 60 * 6 * app::Bot::kTriesPerLevel);
        for (long long i = 0; i < limit && end.running() && !settled(); ++i) eng.frame(1.0 / 60.0);
        bool won = false;
        int tries = 0;
        for (auto& r : bot->results())
            if (r.level == n) {
                won = won || r.won;
                tries += r.refused.empty();
            }
        std::printf("level %d: %s after %d %s in %.1f s\n", n, won ? "won" : "not won", tries, tries == 1 ? "try" : "tries", eng.time().time);
        bool recorded = end.endRecording();
        bool saved = saveAtEnd(eng);
        return end.status(recorded && saved, won ? 0 : 1);
    }
    if (bot) {
        // Each level at most five minutes and a minute for the menus around it.
        long long limit = opts.frames.value_or(60LL * 60 * 6 * levels);
        for (long long i = 0; i < limit && end.running() && !bot->finishedAllLevels(); ++i) eng.frame(1.0 / 60.0);
        const app::DemoVerdict verdict = app::judgeDemo(bot->results(), app::everyLevel(levels), eng.time().time,
                                                        demoEnding(eng, opts, limit), bot->lastError());
        // The log's pending count of a repeated line comes before the verdict.
        eng.log().flush();
        std::printf("%s\n", verdict.summary.c_str());
        std::fflush(stdout);
        bool recorded = end.endRecording();
        bool saved = saveAtEnd(eng);
        return end.status(recorded && saved, verdict.status);
    }
    long long frames = opts.frames.value_or(600);
    for (long long i = 0; i < frames && end.running(); ++i) eng.frame(1.0 / 60.0);
    // A first run stands at the consent screen, whose clock does not run until it is accepted.
    engine::GameObject* consent = eng.find(scenes::paths::kConsentCard);
    const bool held = eng.time().time == 0 && consent && consent->activeInHierarchy();
    std::printf("ragbrawl: %lld frames, %.2f s of game time, scene %d \"%s\"%s\n", static_cast<long long>(eng.time().frameCount),
                eng.time().time, eng.scenes().active().buildIndex, eng.scenes().active().name.c_str(),
                held ? "; the first-run consent screen holds the clock until it is accepted (--bot plays through it)" : "");
    bool recorded = end.endRecording();
    bool saved = saveAtEnd(eng);
    return end.status(recorded && saved, 0);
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
    if (opts.automation) protocolLine = engine::keepStdoutForLines();
    if (opts.help) {
        std::fputs(app::usage().c_str(), stdout);
        return 0;
    }
    const app::DataFolder data = app::findDataFolder(executablePath(argv[0]), std::getenv("RAGBRAWL_DATA"));
    if (data.dir.empty()) {
        std::fprintf(stderr, "ragbrawl: %s\n", data.error.c_str());
        return 2;
    }
    const std::filesystem::path resourceDir = data.dir / "resources";
    // The levels are the level files found here; without one there is no game to play.
    // Scripts and tests ask the game how many there are (--levels) rather than knowing it.
    const auto levelFiles = scenes::findLevelFiles(scenes::levelsDirOf(resourceDir));
    if (levelFiles.files.empty()) {
        // Why there are none: a folder that cannot be read says what the system said.
        std::error_code ec;
        std::filesystem::directory_iterator probe(scenes::levelsDirOf(resourceDir), ec);
        std::string why = ec ? "cannot read the folder: " + ec.message() + "; " : std::string();
        std::fprintf(stderr, "ragbrawl: no level files in %s (%sput level1.json, level2.json, ... there, or name another data folder with RAGBRAWL_DATA)\n",
                     scenes::levelsDirOf(resourceDir).c_str(), why.c_str());
        return 2;
    }
    if (opts.levels) {
        if (!levelFiles.warning.empty()) std::fprintf(stderr, "ragbrawl: %s\n", levelFiles.warning.c_str());
        // A level the reader refuses is no level to count: said with the reader's line, and no count.
        bool unreadable = false;
        for (std::size_t i = 0; i < levelFiles.files.size(); ++i)
            if (auto l = scenes::loadLevel(levelFiles.files[i]); !l.level) {
                std::fprintf(stderr, "ragbrawl: level %zu could not load: %s\n", i + 1, l.error.c_str());
                unreadable = true;
            }
        if (unreadable) return 1;
        std::printf("%zu\n", levelFiles.files.size());
        return 0;
    }
    if (opts.check) {
        if (!registerAllTypes()) return 2;
        app::CheckReport report = app::checkData(data.dir, opts.buttons);
        for (auto& line : report.errors) std::printf("%s\n", line.c_str());
        for (auto& line : report.warnings) std::printf("%s\n", line.c_str());
        std::fputs(report.buttons.c_str(), stdout);
        return report.errors.empty() ? 0 : 1;
    }
    std::unique_ptr<app::ReplayPlayer> replay;
    if (!opts.replay.empty()) {
        replay = std::make_unique<app::ReplayPlayer>();
        std::string rerr;
        if (!replay->load(opts.replay, rerr)) {
            std::fprintf(stderr, "ragbrawl: %s\n", rerr.c_str());
            return 2;
        }
        takeReplayOptions(opts, replay->header());
    }
    // A window needs a display; without one the game runs headless, as on a build machine.
    // The automation server always runs headless.
    bool noDisplay = false;
    if (!opts.headless && (opts.automation || !engine::displayAvailable())) {
        noDisplay = !opts.automation;
        opts.headless = true;
    }

    // Every component type is known by name before anything is built. Without a window
    // nothing is heard: the sounds are not made (start-up time).
    if (opts.headless) engine::setClipSynthesis(false);
    if (!registerAllTypes()) return 2;

    const engine::EngineOptions eo = engineOptions(opts, replay != nullptr, resourceDir);
    // An update over a build that kept its preferences elsewhere starts from what it kept.
    engine::AdoptedPrefs adopted;
    if (!eo.dataDir.empty() && opts.dataDir.empty()) adopted = engine::adoptOlderPrefs(engine::prefsFolders());
    engine::Engine eng(eo);
    if (adopted.failed) eng.log().warning(adopted.line);
    else if (!adopted.line.empty()) eng.log().info(adopted.line);
    // The font file the player names; else the platform's CJK font.
    const char* fontEnv = std::getenv("RAGBRAWL_FONT");
    std::string font = !opts.fontFile.empty() ? opts.fontFile : fontEnv ? fontEnv : "";
    if (!font.empty()) eng.service<engine::Ui>().setFontFile(font);

    std::string host = opts.host.empty() ? (opts.automation ? "script" : engine::defaultHost(engine::kThisTarget)) : opts.host;
    std::string err;
    engine::SimTransport* sim = nullptr;
    std::unique_ptr<engine::HostTransport> transport = makeHost(eng, opts, host, replay.get(), sim, err);
    if (!transport) {
        std::fprintf(stderr, "ragbrawl: %s\n", err.c_str());
        return 2;
    }
    auto* script = dynamic_cast<engine::ScriptTransport*>(transport.get());
    eng.host().setTransport(std::move(transport));

    const int levels = scenes::registerAll(eng);
    if (!eng.scenes().has(opts.scene)) {
        // The scene came from the replay's header or from the command line: the message blames the one it came from.
        if (replay)
            std::fprintf(stderr, "ragbrawl: %s:1: the header's scene %d is no scene of this game (build indexes 0 to %d)\n",
                         opts.replay.c_str(), opts.scene, levels + 1);
        else if (opts.level)
            std::fprintf(stderr, "ragbrawl: option --level: no level %d (the game has %d)\n", *opts.level, levels);
        else
            std::fprintf(stderr, "ragbrawl: option --scene: no scene with build index %d\n", opts.scene);
        return 2;
    }

    // The designer's mode: the level on screen follows its file.
    std::unique_ptr<app::LevelWatch> watch;
    if (opts.watch) watch = std::make_unique<app::LevelWatch>(eng, scenes::levelsDirOf(resourceDir));

    // A stop signal ends the run as its end would, and says so; a replay has nothing to keep.
    // Caught by us with a window too, before SDL starts (it then leaves them to us): SDL's
    // handler only queues a close, which a frame held in a write to a stalled reader would
    // not see for the write's whole 10 s.
    if (!replay) engine::catchStopSignals();

    // Said once the options are known to be good: a bad one stays a one-line error.
    if (noDisplay) std::fprintf(stderr, "ragbrawl: no display; running headless\n");

    // The stand-in host shows its cards and videos over the game.
    if (sim) app::SimHostOverlay::create(eng, *sim);

    if (opts.automation) return runAutomation(eng, opts, script);
    std::unique_ptr<engine::Platform> window;
    if (!opts.headless) {
        std::string werr;
        engine::WindowOptions wo;
        wo.width = opts.windowWidth;
        wo.height = opts.windowHeight;
        wo.fpsCap = opts.fps;
        wo.vsync = opts.fps > 0;  // uncapped means uncapped: the display does not pace it either
        window = engine::Platform::open(eng, wo, &werr);
        if (!window) {
            std::fprintf(stderr, "ragbrawl: %s\n", werr.c_str());
            return 2;
        }
        eng.service<engine::Audio>().openDevice();
    }
    if (replay) {
        replay->startScreen(eng);
        eng.prefs().deleteAll();
        for (auto& [k, v] : replay->header().prefs) eng.prefs().set(k, v);
    }
    std::unique_ptr<app::ReplayRecorder> recorder;
    if (!opts.record.empty()) {
        std::string rerr;
        recorder = startRecording(eng, opts, host, eo.seed, rerr);
        if (!recorder && stopSignal()) {
            // Stopped while the header waited for a reader that stopped reading.
            bool saved = eng.prefs().save();
            std::fprintf(stderr, "ragbrawl: stopped by %s before the first frame; preferences %s; %s\n", signalName(stopSignal()).c_str(),
                         saved ? "saved" : "not saved", rerr.c_str());
            return 128 + stopSignal();
        }
        if (!recorder) {
            std::fprintf(stderr, "ragbrawl: %s\n", rerr.c_str());
            return 2;
        }
    }
    RunEnd end{eng, opts, recorder.get()};
    std::unique_ptr<app::Bot> bot;
    if (opts.bot) bot = demoBot(eng, sim);
    eng.scenes().loadNow(opts.scene);

    if (replay) return runReplay(eng, *replay, host);
    if (window) return runWindowed(eng, *window, opts, end);
    return runHeadless(eng, opts, bot.get(), levels, end);
}
