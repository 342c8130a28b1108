// Replays, the bug-report format: `--record FILE` keeps the seed, the options, the starting
// preferences, every frame's time, the inputs fed from outside (keyboard, pointer, touches,
// gamepad, automation), the host's messages and the outcome of every host call; `--replay FILE`
// runs them again and compares the state hash printed at the end.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/process.h"
#include "engine/host/sim_transport.h"

namespace app {

/// A hash of the game's state: frame, scene, every rigid body's pose and velocity, the score, the
/// preferences. Equal runs give equal hashes.
std::uint64_t stateHash(engine::Engine& e);
std::string hashText(std::uint64_t h);

/// This build's version (the project's): a replay plays only on the version that recorded it.
inline constexpr const char* kVersion = RAGBRAWL_VERSION;

/// What a replay file says before its frames.
struct ReplayHeader {
    std::string version;  ///< the build that recorded it
    std::uint64_t seed = 0;
    int scene = 0;
    bool bot = false;
    std::string host;      ///< sim, none, script or pipe
    engine::SimHostConfig::Video simVideo = engine::SimHostConfig::Video::Watch;  ///< how the sim host's videos end
    bool simAdsAll = false;  ///< the sim host showed a card for every placement (--sim-ads all)
    std::vector<std::pair<std::string, int>> prefs;
    long long frames = -1;  ///< a --frames limit, -1 when none
};

/// The screen the UI lays out on (pixels) and its safe-area inset (left, top, right, bottom), as
/// a run starts and whenever the window changes: taps land where they did.
struct ReplayScreen {
    float width = 1280, height = 720;
    std::array<float, 4> inset{};
    bool operator==(const ReplayScreen&) const = default;
};

/// Writes a replay while the game runs. Each frame's line goes to the file as the next frame
/// starts, so a run killed at any point leaves a file that replays to its last complete frame.
class ReplayRecorder {
public:
    /// Opens `file`; false (with `error`) when it cannot be written.
    bool open(engine::Engine& e, const std::filesystem::path& file, const ReplayHeader& header, std::string& error);
    ~ReplayRecorder();
    /// Writes the end line with the state hash; returns the hash. `cutBy` (e.g. "SIGTERM"): the
    /// run was stopped before its end, and the end line says so.
    std::uint64_t finish(const std::string& cutBy = {});
    /// Why the file could not be written (the first failed write), empty while all is well.
    const std::string& writeError() const { return out.error(); }

private:
    void frameStart();
    void flushFrame();
    engine::Engine* eng = nullptr;
    engine::LineFile out;
    engine::Value line;  // the frame being run, written when the next one starts
    engine::Value::Array feeds, calls, messages;
    ReplayScreen screen;  // as last written
    int away = 0;         // the app's and the window's away bits, as last written
    double realDt = -1;   // the frame time as last written (none yet)
    int hook = 0, observer = 0;
    bool done = false;
};

/// Largest replay file read (a long run records a few megabytes) and longest line in it.
inline constexpr std::size_t kMaxReplayBytes = std::size_t{256} << 20;
inline constexpr std::size_t kMaxReplayLine = std::size_t{16} << 20;

/// A replay read back, and played frame by frame.
class ReplayPlayer {
public:
    /// Reads `file`; false with a one-line `error` naming the file and line when it cannot.
    bool load(const std::filesystem::path& file, std::string& error);
    const ReplayHeader& header() const { return head; }
    /// A transport that answers each host call as the recorded one went (for hosts that cannot
    /// be run again, the pipe host).
    std::unique_ptr<engine::HostTransport> takeTransport();
    /// Puts the screen the run started on (its size and inset), before its first scene is built.
    void startScreen(engine::Engine& e) const;
    /// Runs every recorded frame; `replaceHost`: post the recorded host messages (the pipe host's).
    void run(engine::Engine& e, bool replaceHost);
    long long recordedFrames() const { return endFrame; }
    const std::string& recordedHash() const { return endHash; }
    /// The recording has no end line (its run was killed): it plays to its last complete frame
    /// and there is no hash to compare.
    bool cutOff() const { return !ended; }
    /// What stopped a run that ended early but wrote its end line ("SIGTERM"), else empty.
    const std::string& cutBy() const { return endCut; }
    /// Reads replay text (as load does a file's); `name` names it in the error.
    bool parse(std::string_view text, const std::string& name, std::string& error);

private:
    struct Frame {
        double time = 0;
        std::optional<double> realDt;  // the seconds the frame was given; older files have only its time
        std::optional<ReplayScreen> screen;  // the screen changed as this frame began
        std::optional<int> away;             // the app or the window went away or came back
        std::vector<engine::InputFeed> feeds;
        std::vector<engine::HostMessage> messages;
    };
    ReplayHeader head;
    ReplayScreen firstScreen;
    std::vector<Frame> frames;
    std::deque<std::pair<bool, std::string>> calls;
    long long endFrame = 0;
    std::string endHash, endCut;
    bool ended = false;
};

}  // namespace app
