// Drives the ragbrawl binary through the automation protocol, for end-to-end tests.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/value.h"

namespace e2e {

inline std::string binaryPath() {
    if (const char* b = std::getenv("RAGBRAWL_BINARY"); b && *b) return b;
#ifdef RAGBRAWL_BINARY_PATH
    return RAGBRAWL_BINARY_PATH;
#else
    return "ragbrawl";
#endif
}

/// A running `ragbrawl --headless --automation` with pipes on its stdin and stdout.
class AutomationClient {
public:
    explicit AutomationClient(std::vector<std::string> extraArgs = {}, std::filesystem::path dataDir = {}) {
        if (dataDir.empty()) {
            dataDir = std::filesystem::temp_directory_path() / ("ragbrawl-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
            std::filesystem::remove_all(dataDir);
            ownsDataDir = true;
        }
        this->dataDir = dataDir;
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
        std::vector<std::string> args = {binaryPath(), "--headless", "--automation", "--data-dir", dataDir.string()};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toChild = in[1];
        fromChild = out[0];
    }
    ~AutomationClient() {
        if (toChild >= 0) close(toChild);
        if (pid > 0 && exitStatus < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (fromChild >= 0) close(fromChild);
        // A folder made here goes with the client; one passed in belongs to the test.
        std::error_code ec;
        if (ownsDataDir) std::filesystem::remove_all(dataDir, ec);
    }
    AutomationClient(const AutomationClient&) = delete;
    AutomationClient& operator=(const AutomationClient&) = delete;

    /// Sends one raw line.
    void sendLine(const std::string& line) {
        std::string l = line + "\n";
        if (write(toChild, l.data(), l.size()) != static_cast<ssize_t>(l.size())) throw std::runtime_error("write failed");
    }
    /// Sends a request and returns its reply; events that came before it are kept in `events`.
    engine::Value request(const std::string& json) {
        sendLine(json);
        return nextReply();
    }
    /// Sends a request built as a value (names and texts escaped by the JSON writer).
    engine::Value request(engine::Value::Object fields) { return request(engine::Value(std::move(fields)).dump()); }
    engine::Value nextReply() {
        for (;;) {
            std::string line = readLine();
            auto parsed = engine::parseJson(line);
            if (!parsed.value) throw std::runtime_error("not JSON on stdout: " + line);
            if (parsed.value->find("event")) {
                events.push_back(*parsed.value);
                continue;
            }
            return *parsed.value;
        }
    }
    /// Closes stdin and waits for the exit status.
    int closeAndWait() {
        if (toChild >= 0) close(toChild);
        toChild = -1;
        return wait();
    }
    /// Sends `sig` to the game and reaps it.
    int signal(int sig) {
        if (pid > 0 && exitStatus < 0) ::kill(pid, sig);
        return wait();
    }
    /// Kills the game with SIGKILL, as a phone does to an app, and reaps it.
    int sigkill() {
        if (pid > 0 && exitStatus < 0) ::kill(pid, SIGKILL);
        return wait();
    }
    int wait() {
        // Drain what is left so the child never blocks on a full pipe.
        char buf[4096];
        while (read(fromChild, buf, sizeof buf) > 0) {}
        int status = 0;
        waitpid(pid, &status, 0);
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exitStatus;
    }
    /// Methods of the host calls seen so far, in order.
    std::vector<std::string> hostMethods() const {
        std::vector<std::string> out;
        for (auto& e : eventsOf("host_call")) out.push_back(e.find("method")->asString());
        return out;
    }
    /// Events of one kind seen so far.
    std::vector<engine::Value> eventsOf(const std::string& kind) const {
        std::vector<engine::Value> out;
        for (auto& e : events)
            if (e.find("event")->asString() == kind) out.push_back(e);
        return out;
    }

    std::vector<engine::Value> events;
    std::filesystem::path dataDir;
    bool ownsDataDir = false;

private:
    static int& counter() { static int c = 0; return c; }
    std::string readLine() {
        for (;;) {
            auto nl = buffer.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                return line;
            }
            pollfd p{fromChild, POLLIN, 0};
            // A safety net against a hung child, not a timing assertion.
            if (poll(&p, 1, 60000) <= 0) throw std::runtime_error("no output from ragbrawl within 60 s");
            char buf[4096];
            ssize_t n = read(fromChild, buf, sizeof buf);
            if (n <= 0) throw std::runtime_error("ragbrawl closed its output");
            buffer.append(buf, static_cast<std::size_t>(n));
        }
    }
    pid_t pid = -1;
    int toChild = -1, fromChild = -1;
    int exitStatus = -1;
    std::string buffer;
};

/// Runs a program from its argument vector (no shell, no stdin) and returns exit status, stdout and stderr.
struct RunResult { int status; std::string out, err; };
inline RunResult runProgram(const std::vector<std::string>& argv) {
    auto dir = std::filesystem::temp_directory_path();
    static int n = 0;
    std::string tag = std::to_string(getpid()) + "-" + std::to_string(n++);
    auto outFile = dir / ("rb-out-" + tag), errFile = dir / ("rb-err-" + tag);
    pid_t pid = fork();
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int st = 0;
    if (pid < 0 || waitpid(pid, &st, 0) < 0) st = -1;
    auto slurp = [](const std::filesystem::path& p) {
        std::string s;
        if (FILE* f = std::fopen(p.c_str(), "rb")) {
            char b[4096];
            std::size_t k;
            while ((k = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, k);
            std::fclose(f);
        }
        return s;
    };
    RunResult r{st >= 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1, slurp(outFile), slurp(errFile)};
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    return r;
}
/// A program of that name in one of PATH's folders.
inline bool onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        auto colon = rest.find(':');
        std::string dir = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        if (!dir.empty() && access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0) return true;
    }
    return false;
}
/// Runs the game binary with arguments.
inline RunResult run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{binaryPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv);
}

/// The number of levels the game finds in its data (`ragbrawl --levels`), asked once; 0 (and
/// a line on stderr) when it cannot tell, which the tests that count on it then fail on.
inline int levelCount() {
    static const int n = [] {
        RunResult r = run({"--levels"});
        int count = r.status == 0 ? std::atoi(r.out.c_str()) : 0;
        if (count <= 0) std::fprintf(stderr, "e2e: ragbrawl --levels: status %d: %s\n", r.status, r.err.c_str());
        return std::max(count, 0);
    }();
    return n;
}

}  // namespace e2e
