#include "engine/host/pipe_transport.h"
#include "engine/host/internal/host_lines.h"
#include "engine/core/utf8.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

extern char** environ;

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::size_t kMaxPending = std::size_t{4} << 20;  // unsent call bytes kept for a slow reader
constexpr auto kExitGrace = 500ms;                         // the host's time to leave once its stdin closes
constexpr std::size_t kMaxLogged = 200;

const char* const kExited = "host process has exited";

// Owns one file descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd; }
    void adopt(int f) {
        reset();
        fd = f;
    }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

private:
    int fd = -1;
};

std::string errnoText(int e) { return std::error_code(e, std::generic_category()).message(); }

// Moves a descriptor above 0-2, so that the child's dup2 onto its stdin/stdout never lands on an
// original (dup2 onto itself would keep close-on-exec and leave the child without it).
int liftFd(int fd) {
    if (fd > 2) return fd;
    int lifted = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return lifted;
}

std::string timeoutError(const std::string& method) {
    return "host did not answer " + method + " within " + std::to_string(kPipeReplyTimeout.count()) + " ms";
}

struct Reply {
    bool ok = false;
    std::string error;
};

class PipeTransport final : public HostTransport {
public:
    PipeTransport(HostBridge& b, std::function<void(std::string)> log) : bridge(b), logLine(std::move(log)) {}
    ~PipeTransport() override;
    PipeTransport(const PipeTransport&) = delete;
    PipeTransport& operator=(const PipeTransport&) = delete;

    // Starts the host and the reader; returns the error text, empty on success.
    std::string start(const std::vector<std::string>& argv);

    std::string_view name() const override { return "pipe"; }
    void invoke(HostBridge&, const std::string& method, const std::vector<std::string>& args) override;

private:
    enum class Flush { Done, Timeout, Closed };
    Flush flush(Clock::time_point deadline);
    void readLoop();
    void handleLine(std::string_view line);
    void markExited();
    void log(std::string line) {
        if (logLine) logLine(std::move(line));
    }

    HostBridge& bridge;
    std::function<void(std::string)> logLine;
    pid_t child = -1;
    Fd toHost;    // our end of the host's stdin: a socket, so MSG_NOSIGNAL keeps a dead host from raising SIGPIPE
    Fd fromHost;  // read end of the host's stdout
    Fd wakeRead, wakeWrite;  // wakes the reader at close: a grandchild may hold the host's stdout open
    std::thread reader;
    std::string pending;  // call bytes the host has not taken yet (main thread only)

    std::mutex telling;  // held while the exit is told: the reader and a failing call may race to it
    std::mutex mutex;  // guards the fields below, shared with the reader
    std::condition_variable replied;
    std::uint64_t lastId = 0;
    std::uint64_t waitingId = 0;  // 0: no call waits
    std::optional<Reply> reply;
    bool exited = false;
    bool exitTold = false;
    bool closing = false;
};

std::string PipeTransport::start(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return "the pipe host transport needs a program to start";
    for (const auto& a : argv)
        if (a.find('\0') != std::string::npos) return "host command argument contains a NUL byte";

    int sv[2], out[2], wake[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return "cannot start host program: " + errnoText(errno);
    Fd childIn(liftFd(sv[1]));
    toHost.adopt(liftFd(sv[0]));
    if (::pipe2(out, O_CLOEXEC) != 0) return "cannot start host program: " + errnoText(errno);
    Fd childOut(liftFd(out[1]));
    fromHost.adopt(liftFd(out[0]));
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return "cannot start host program: " + errnoText(errno);
    wakeRead.adopt(wake[0]);
    wakeWrite.adopt(wake[1]);
    if (childIn.get() < 0 || childOut.get() < 0 || toHost.get() < 0 || fromHost.get() < 0)
        return "cannot start host program: " + errnoText(errno);
    // A socket runs both ways: a host writing to its stdin gets an error, not a buffer nobody reads.
    ::shutdown(toHost.get(), SHUT_RD);

#ifdef __ANDROID__
    // Android's libc has no posix_spawn_file_actions_addclosefrom_np, and a phone has no host
    // program to start: its host is the activity (engine::hostKinds leaves the pipe out there).
    (void)pid;
    return "the pipe host is not in a phone build";
#else
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childIn.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, childOut.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // other descriptors of ours stay ours
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, pipeSig;
    sigemptyset(&none);
    sigemptyset(&pipeSig);
    sigaddset(&pipeSig, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &pipeSig);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> cargv;
    cargv.reserve(argv.size() + 1);
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return "cannot start host program '" + sanitizeHostText(argv[0]) + "': " + errnoText(rc);
    child = pid;
#endif

    try {
        reader = std::thread([this] { readLoop(); });
    } catch (const std::system_error& e) {
        return std::string("cannot start the host pipe reader: ") + e.what();
    }
    return {};
}

PipeTransport::~PipeTransport() {
    {
        std::lock_guard lock(mutex);
        closing = true;
    }
    toHost.reset();  // EOF on the host's stdin: its cue to leave
    if (child > 0) {
        const auto until = Clock::now() + kExitGrace;
        bool gone = false;
        for (;;) {
            pid_t r = ::waitpid(child, nullptr, WNOHANG);
            if (r == child || (r < 0 && errno != EINTR)) {
                gone = true;  // reaped, or someone else reaped it: never signal a pid that may be reused
                break;
            }
            if (Clock::now() >= until) break;
            std::this_thread::sleep_for(2ms);
        }
        if (!gone) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
    if (reader.joinable()) {
        char c = 1;
        [[maybe_unused]] auto n = ::write(wakeWrite.get(), &c, 1);
        reader.join();
    }
}

void PipeTransport::invoke(HostBridge&, const std::string& method, const std::vector<std::string>& args) {
    const auto deadline = Clock::now() + kPipeReplyTimeout;
    std::uint64_t id;
    {
        std::lock_guard lock(mutex);
        if (exited) throw HostCallError(kExited);
        id = ++lastId;
        waitingId = id;
        reply.reset();
    }
    // Whatever way the call ends, a reply that comes after it is late and gets dropped.
    struct EndWait {
        PipeTransport& t;
        ~EndWait() {
            std::lock_guard lock(t.mutex);
            t.waitingId = 0;
            t.reply.reset();
        }
    } endWait{*this};

    const nlohmann::ordered_json call = {{"id", id}, {"call", method}, {"args", args}};
    // Replacing invalid UTF-8 keeps a bad argument from throwing out of the call.
    std::string line = call.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    if (pending.size() + line.size() > kMaxPending)
        throw HostCallError("host is not reading its input: " + method + " not sent");
    pending += line;

    switch (flush(deadline)) {
        case Flush::Done: break;
        case Flush::Timeout: throw HostCallError(timeoutError(method));
        case Flush::Closed: markExited(); throw HostCallError(kExited);
    }

    std::unique_lock lock(mutex);
    replied.wait_until(lock, deadline, [&] { return reply.has_value() || exited; });
    if (reply) {
        if (reply->ok) return;
        std::string error = reply->error.empty() ? "host method " + method + " failed" : std::move(reply->error);
        throw HostCallError(error);
    }
    if (exited) throw HostCallError(kExited);
    throw HostCallError(timeoutError(method));
}

PipeTransport::Flush PipeTransport::flush(Clock::time_point deadline) {
    while (!pending.empty()) {
        ssize_t n = ::send(toHost.get(), pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            pending.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The host is slow to read: wait for room, but never past the call's deadline. What is
            // left stays queued ahead of the next call, so the stream stays whole.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return Flush::Timeout;
            pollfd p{toHost.get(), POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(left.count()));
            continue;
        }
        pending.clear();
        return Flush::Closed;  // EPIPE, ECONNRESET: the host closed its stdin
    }
    return Flush::Done;
}

void PipeTransport::readLoop() {
    detail::HostLineSplitter lines;
    auto onLine = [this](std::string_view l) { handleLine(l); };
    auto onTooLong = [this](std::string_view start) {
        log("host pipe: skipped a host line longer than 1 MiB: " + sanitizeHostText(start));
    };
    char chunk[4096];
    for (;;) {
        pollfd p[2] = {{fromHost.get(), POLLIN, 0}, {wakeRead.get(), POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (p[1].revents != 0) return;  // closing: the destructor has dealt with the host
        if (p[0].revents == 0) continue;
        ssize_t got = ::read(fromHost.get(), chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        lines.feed(std::string_view(chunk, static_cast<std::size_t>(got)), onLine, onTooLong);
    }
    lines.finish(onLine);
    markExited();
}

void PipeTransport::handleLine(std::string_view raw) {
    detail::HostLine l = detail::parseHostLine(raw);
    auto skip = [&](std::string_view why) {
        log("host pipe: skipped a host line (" + std::string(why) + "): " + sanitizeHostText(raw));
    };
    switch (l.kind) {
        case detail::HostLine::Kind::Blank: return;
        case detail::HostLine::Kind::Skip: return skip(l.why);
        case detail::HostLine::Kind::Send: bridge.postMessage(std::move(l.message)); return;
        case detail::HostLine::Kind::Reply: break;
    }
    bool neverMade;
    {
        std::lock_guard lock(mutex);
        if (l.id != 0 && l.id == waitingId) {
            if (!reply) reply = Reply{l.ok, std::move(l.error)};
            replied.notify_all();
            return;
        }
        // An id already used belongs to a call that timed out: its answer is late, not wrong.
        neverMade = l.id == 0 || l.id > lastId;
    }
    if (neverMade) skip("reply to a call that was never made");
}

void PipeTransport::markExited() {
    {
        // Told before any call can see it: a failing call's log line never comes ahead of the
        // reason, also when the other thread got here first and is still telling.
        std::lock_guard told(telling);
        bool tell;
        {
            std::lock_guard lock(mutex);
            tell = !exitTold && !closing;
            exitTold = true;
        }
        if (tell) log(std::string("host pipe: ") + kExited);
        std::lock_guard lock(mutex);
        exited = true;
    }
    replied.notify_all();
}

}  // namespace

namespace detail {

void HostLineSplitter::feed(std::string_view data, const std::function<void(std::string_view)>& line,
                            const std::function<void(std::string_view)>& tooLong) {
    while (!data.empty()) {
        auto nl = data.find('\n');
        std::string_view piece = nl == std::string_view::npos ? data : data.substr(0, nl);
        if (!skipping) {
            if (partial.size() + piece.size() > kMaxHostLine) {
                partial.append(piece.substr(0, std::min<std::size_t>(piece.size(), 256)));
                tooLong(partial);
                partial.clear();
                skipping = true;
            } else {
                partial.append(piece);
            }
        }
        if (nl == std::string_view::npos) return;
        if (!skipping) line(partial);
        partial.clear();
        skipping = false;
        data.remove_prefix(nl + 1);
    }
}

void HostLineSplitter::finish(const std::function<void(std::string_view)>& line) {
    if (!skipping && !partial.empty()) line(partial);
    partial.clear();
    skipping = false;
}

HostLine parseHostLine(std::string_view raw) {
    HostLine out;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.find_first_not_of(" \t") == std::string_view::npos) return out;
    auto skip = [&](std::string why) {
        out.kind = HostLine::Kind::Skip;
        out.why = std::move(why);
        return out;
    };
    auto j = nlohmann::json::parse(raw, nullptr, false);
    if (j.is_discarded()) return skip("not JSON");
    if (!j.is_object()) return skip("not a JSON object");
    const bool isReply = j.contains("id"), isSend = j.contains("send");
    if (isReply == isSend) return skip(isReply ? "both a reply and a message" : "neither a reply nor a message");

    auto text = [&](const char* key) -> const std::string* {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
    };
    if (isSend) {
        const std::string *object = text("send"), *method = text("method"), *value = text("value");
        if (!object || !method || !value) return skip("send, method and value must be strings");
        if (object->empty() || method->empty()) return skip("empty object or method name");
        out.kind = HostLine::Kind::Send;
        out.message = {*object, *method, *value};
        return out;
    }

    const auto& id = j["id"];
    if (!id.is_number_integer()) return skip("id must be an integer");
    auto ok = j.find("ok");
    if (ok == j.end() || !ok->is_boolean()) return skip("ok must be true or false");
    out.ok = ok->get<bool>();
    if (!out.ok && j.contains("error")) {
        const std::string* error = text("error");
        if (!error) return skip("error must be a string");
        out.error = sanitizeHostText(*error);
    }
    out.kind = HostLine::Kind::Reply;
    out.id = id.is_number_unsigned() ? id.get<std::uint64_t>() : 0;
    return out;
}

}  // namespace detail

std::unique_ptr<HostTransport> makePipeTransport(HostBridge& bridge, std::vector<std::string> argv, std::string* error,
                                                 std::function<void(std::string)> logLine) {
    auto t = std::make_unique<PipeTransport>(bridge, std::move(logLine));
    std::string why = t->start(argv);
    if (why.empty()) return t;
    if (error) *error = std::move(why);
    return nullptr;
}

std::string sanitizeHostText(std::string_view s) { return oneLine(s, kMaxLogged); }

}  // namespace engine
