#include "engine/core/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <system_error>
#include <utility>

namespace engine {

namespace {

volatile std::sig_atomic_t caught = 0;
int wake[2] = {-1, -1};  // the handler writes a byte: a wait on input sees it at once

extern "C" void onStopSignal(int sig) {
    caught = sig;
    if (wake[1] >= 0) {
        char c = 1;
        [[maybe_unused]] auto n = ::write(wake[1], &c, 1);
    }
}

std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes all of `data` to a descriptor opened without blocking (a pipe or a device): waits for
// room, but not for ever. A reader that takes nothing for kStall, or a stop signal while it
// waits (then at most kAfterStop more), fails the write with EAGAIN: a stop ends the run within
// a second whoever holds the other end.
bool writeAllWaiting(int fd, std::string_view data) {
    constexpr int kStallMs = 10000, kAfterStopMs = 500;
    int waited = 0, sinceStop = 0;
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            waited = 0;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            if (n == 0) errno = EIO;
            return false;
        }
        if (waited >= kStallMs || sinceStop >= kAfterStopMs) {
            errno = EAGAIN;
            return false;
        }
        pollfd p{fd, POLLOUT, 0};
        int r = ::poll(&p, 1, 50);
        if (r == 0) {
            waited += 50;
            if (caught) sinceStop += 50;
        }
    }
    return true;
}

}  // namespace

void catchStopSignals() {
    if (wake[0] < 0 && ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

int stopSignal() { return caught; }

std::string signalName(int sig) {
    return sig == SIGTERM ? "SIGTERM" : sig == SIGINT ? "SIGINT" : sig == SIGHUP ? "SIGHUP" : "signal " + std::to_string(sig);
}

std::function<void(const std::string&)> keepStdoutForLines() {
    int out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    std::fflush(stdout);
    if (out < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        if (out >= 0) ::close(out);
        out = STDOUT_FILENO;
    }
    return [out](const std::string& line) {
        std::string data = line + '\n';
        writeAll(out, data);  // a client that is gone: its input ends next
    };
}

void readLines(int fd, std::size_t maxBytes, const std::function<void(std::string&)>& line, const std::function<void()>& tooLong,
               const std::function<bool()>& done) {
    std::string current;
    bool skipping = false;  // inside a line over the limit, until its newline
    char buf[65536];
    while (!done()) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
        int r = ::poll(fds, wake[0] >= 0 ? 2 : 1, -1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 || caught) return;
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        std::string_view data(buf, static_cast<std::size_t>(n));
        while (!data.empty()) {
            auto nl = data.find('\n');
            std::string_view piece = data.substr(0, nl);
            if (!skipping) {
                if (current.size() + piece.size() > maxBytes) {
                    skipping = true;
                    current.clear();
                    tooLong();
                } else {
                    current.append(piece);
                }
            }
            if (nl == std::string_view::npos) break;
            data.remove_prefix(nl + 1);
            if (!skipping) line(current);
            skipping = false;
            current.clear();
            if (done()) return;
        }
    }
    if (!skipping && !current.empty() && !caught && !done()) line(current);
}

LineFile::~LineFile() {
    if (fd >= 0) ::close(fd);
}

bool LineFile::fail(int err, const char* what) {
    if (failed.empty()) failed = std::string(what) + " " + name + " " + path + " (" + errnoText(err) + ")";
    return false;
}

bool LineFile::open(const std::filesystem::path& file, std::string what) {
    path = file.string();
    name = std::move(what);
    // Without blocking: a pipe nobody reads is an error at once, not a wait for ever.
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0 && errno == ENXIO) {
        failed = "cannot open " + name + " " + path + ": it is a pipe nobody reads";
        return false;
    }
    return fd >= 0 || fail(errno, "cannot create");
}

bool LineFile::write(std::string_view line) {
    if (!failed.empty() || fd < 0) return false;
    std::string data(line);
    data += '\n';
    if (writeAllWaiting(fd, data)) return true;
    if (errno == EAGAIN) {
        failed = "cannot write " + name + " " + path + ": its reader stopped reading" + (caught ? " (stopped by " + signalName(caught) + ")" : "");
        return false;
    }
    return fail(errno, "cannot write");
}

bool LineFile::sync() {
    if (!failed.empty() || fd < 0) return false;
    // A device or pipe has nothing to flush.
    return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS || fail(errno, "cannot write");
}

}  // namespace engine
