// The process around the game: stop signals, stdout kept for a line protocol, bounded lines
// read from a descriptor, and a file written a whole line at a time.
#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// From now on SIGTERM, SIGINT and SIGHUP only note themselves (stopSignal) and wake readLines:
/// the run then ends as its end would. For runs without a window (the window takes them as a close).
void catchStopSignals();
/// The stop signal that came (SIGTERM...), 0 while none did.
int stopSignal();
/// "SIGTERM", "SIGINT", "SIGHUP".
std::string signalName(int sig);

/// Keeps the process's stdout for protocol lines: what else writes to fd 1 from now on (a JVM's
/// System.out, a library) goes to stderr instead. Returns the writer of one protocol line.
std::function<void(const std::string&)> keepStdoutForLines();

/// Reads lines from `fd` until its end, a stop signal, or `done()` after a line. `line` gets each
/// (without its newline); a line longer than `maxBytes` is skipped whole, unread, with one
/// `tooLong()`. A last line without its newline counts, unless a stop signal came.
void readLines(int fd, std::size_t maxBytes, const std::function<void(std::string&)>& line, const std::function<void()>& tooLong,
               const std::function<bool()>& done);

/// A file written one whole line per write: a process killed at any moment leaves whole lines
/// and at most one cut last line. The first failed write is kept and ends the writing.
class LineFile {
public:
    LineFile() = default;
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;
    /// Creates (or empties) `file`, named `what` in errors ("the replay file"); false with
    /// error() set when it cannot.
    bool open(const std::filesystem::path& file, std::string what);
    /// Writes `line` and a newline; false once a write has failed.
    bool write(std::string_view line);
    /// Flushes what was written to the disk.
    bool sync();
    /// "cannot write the replay file PATH (why)": the first failure, else empty.
    const std::string& error() const { return failed; }

private:
    bool fail(int err, const char* what);
    int fd = -1;
    std::string path, name, failed;
};

}  // namespace engine
