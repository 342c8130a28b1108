// The automation server: one JSON request per line in, one reply per request out, with the
// game's events (log lines, host calls, scene loads, quit) written between replies.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"

namespace app {

class Bot;

class AutomationServer {
public:
    /// `script` is the engine's script transport when it uses one (for the `host` command).
    AutomationServer(engine::Engine& e, engine::ScriptTransport* script, std::function<void(const std::string&)> writeLine);
    ~AutomationServer();
    AutomationServer(const AutomationServer&) = delete;
    AutomationServer& operator=(const AutomationServer&) = delete;

    /// Handles one request line and writes its reply (events it caused come first).
    void handle(const std::string& line);
    /// Reads requests from `fd` until end of input, quit or a stop signal (engine::readLines).
    /// A request line longer than kMaxRequestLine is refused unread. Saves the preferences at
    /// the end. Returns the exit code.
    int run(int fd);
    static constexpr std::size_t kMaxRequestLine = std::size_t{1} << 20;
    /// A quit was asked for (by the quit command or by the game).
    bool finished() const { return done; }

private:
    engine::Value dispatch(const std::string& cmd, const engine::Value& req);
    void emit(const engine::Value& v);
    void runFrames(long long frames, double dt);

    engine::Engine& eng;
    engine::ScriptTransport* script;
    std::function<void(const std::string&)> write;
    int logSink = 0;
    int hostObserver = 0;
    int sceneSub = 0;
    int quitSub = 0;
    bool done = false;
    std::unique_ptr<Bot> bot;
};

}  // namespace app
