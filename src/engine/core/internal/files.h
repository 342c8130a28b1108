// Files written as one step: a reader (or a crash) sees the old contents or the new, never a part.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// Where writeFileAtomically stages `target`: beside it, with this process's id and ".tmp" added.
std::filesystem::path stagingPath(const std::filesystem::path& target);
/// Whether a file named `name` beside `target` is a staging file of it (any process's).
bool isStagingOf(const std::filesystem::path& target, const std::string& name);

/// The lock of a folder among the processes that use it (flock on the folder itself: no file of
/// its own to leave behind). Waits up to `waitMs` for another holder; held() says whether it got it.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& dir, int waitMs = 2000);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return held_; }

private:
    int fd = -1;
    bool held_ = false;
};

/// Replaces `target` with `data`: written to its staging file (made fresh: a file or a link left
/// there is removed, never written through), flushed to the disk, renamed over the target (a
/// link at the target is replaced, not followed), then the folder flushed so the rename lasts.
/// Returns "" on success; otherwise what failed, on one line, with the target as it was and no
/// staging file left.
std::string writeFileAtomically(const std::filesystem::path& target, std::string_view data);

}  // namespace engine
