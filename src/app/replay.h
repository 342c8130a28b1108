// Replays, the bug-report format: `--record FILE` keeps the seed, the options, the starting
// preferences, every frame's time, the inputs fed from outside (keyboard, pointer, touches,
// gamepad, automation), the host's messages and the outcome of every host call; `--replay FILE`
// runs them again and compares the state hash printed at the end.
#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/host/sim_transport.h"

namespace app {

/// A hash of the game's state: frame, scene, every rigid body's pose and velocity, the score, the
/// preferences. Equal runs give equal hashes.
std::uint64_t stateHash(engine::Engine& e);
std::string hashText(std::uint64_t h);

/// What a replay file says before its frames.
struct ReplayHeader {
    std::uint64_t seed = 0;
    int scene = 0;
    bool bot = false;
    std::string host;      ///< sim, none, script or pipe
    engine::SimHostConfig::Video simVideo = engine::SimHostConfig::Video::Watch;  ///< how the sim host's videos end
    std::vector<std::pair<std::string, int>> prefs;
    long long frames = -1;  ///< a --frames limit, -1 when none
};

/// Writes a replay while the game runs.
class ReplayRecorder {
public:
    /// Opens `file`; false (with `error`) when it cannot be written.
    bool open(engine::Engine& e, const std::filesystem::path& file, const ReplayHeader& header, std::string& error);
    ~ReplayRecorder();
    /// Writes the end line with the state hash; returns the hash.
    std::uint64_t finish();

private:
    void frameStart();
    void flushFrame();
    engine::Engine* eng = nullptr;
    std::ofstream out;
    engine::Value line;  // the frame being run, written when the next one starts
    engine::Value::Array feeds, calls, messages;
    int hook = 0, observer = 0;
    bool done = false;
};

/// A replay read back, and played frame by frame.
class ReplayPlayer {
public:
    /// Reads `file`; false with a one-line `error` naming the file and line when it cannot.
    bool load(const std::filesystem::path& file, std::string& error);
    const ReplayHeader& header() const { return head; }
    /// A transport that answers each host call as the recorded one went (for hosts that cannot
    /// be run again, the pipe host).
    std::unique_ptr<engine::HostTransport> takeTransport();
    /// Runs every recorded frame; `replaceHost`: post the recorded host messages (the pipe host's).
    void run(engine::Engine& e, bool replaceHost);
    long long recordedFrames() const { return endFrame; }
    const std::string& recordedHash() const { return endHash; }

private:
    struct Frame {
        double time = 0;
        std::vector<engine::InputFeed> feeds;
        std::vector<engine::HostMessage> messages;
    };
    ReplayHeader head;
    std::vector<Frame> frames;
    std::deque<std::pair<bool, std::string>> calls;
    long long endFrame = 0;
    std::string endHash;
};

}  // namespace app
