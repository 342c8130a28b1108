#include "engine/core/internal/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "engine/core/read_file.h"

namespace engine {

namespace {

std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes the rename itself durable; a failure here does not undo a good write, so it is not reported.
void syncDir(const std::filesystem::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::optional<std::string> readFile(const std::filesystem::path& file, std::size_t maxBytes, std::string* error, bool* missing) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = file.string() + ": " + why;
        return std::nullopt;
    };
    if (missing) *missing = false;
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one forever.
    Fd f{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (f.fd < 0) {
        int err = errno;
        if (missing) *missing = err == ENOENT || err == ENOTDIR;
        return fail("cannot open (" + errnoText(err) + ")");
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return fail("cannot read (" + errnoText(errno) + ")");
    if (!S_ISREG(st.st_mode)) return fail(S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file");
    // The size said by fstat is a hint only: the cap is kept while reading.
    std::string out;
    out.reserve(static_cast<std::size_t>(std::min<off_t>(st.st_size, static_cast<off_t>(maxBytes))) + 1);
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot read (" + errnoText(errno) + ")");
        if (n == 0) break;
        if (static_cast<std::size_t>(n) > maxBytes - out.size())
            return fail("is larger than " + std::to_string(maxBytes) + " bytes");
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

std::filesystem::path stagingPath(const std::filesystem::path& target) {
    // Per process: two games writing the same file never share (or remove) each other's.
    std::filesystem::path tmp = target;
    tmp += "." + std::to_string(::getpid()) + ".tmp";
    return tmp;
}

bool isStagingOf(const std::filesystem::path& target, const std::string& name) {
    const std::string base = target.filename().string();
    if (name == base + ".tmp") return true;  // as older builds named it
    if (name.size() <= base.size() + 5 || name.compare(0, base.size() + 1, base + ".") != 0 || !name.ends_with(".tmp")) return false;
    const std::string pid = name.substr(base.size() + 1, name.size() - base.size() - 5);
    return !pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos;
}

FolderLock::FolderLock(const std::filesystem::path& dir, int waitMs) {
    fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Held for a save's few milliseconds; a holder stuck longer than the wait is given up on.
    for (int waited = 0;; waited += 5) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (waited >= waitMs) break;
        ::usleep(5000);
    }
    ::close(fd);
    fd = -1;
}

FolderLock::~FolderLock() {
    if (fd >= 0) ::close(fd);  // closing lets go of the lock
}

std::string writeFileAtomically(const std::filesystem::path& target, std::string_view data) {
    const std::filesystem::path tmp = stagingPath(target);
    // A staging file left by a crashed write (or a planted link) is dropped, never written through:
    // unlink removes a link itself, and O_EXCL with O_NOFOLLOW refuses one planted in between.
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return "cannot replace " + tmp.string() + " (" + errnoText(errno) + ")";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot create " + tmp.string() + " (" + errnoText(errno) + ")";
    bool ok = writeAll(fd, data);
    int err = ok ? 0 : errno;
    if (ok && ::fsync(fd) != 0) ok = false, err = errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        ::unlink(tmp.c_str());
        return errnoText(err != 0 ? err : EIO);
    }
    syncDir(target.parent_path());
    return {};
}

}  // namespace engine
