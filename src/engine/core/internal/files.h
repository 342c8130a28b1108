// Files written as one step: a reader (or a crash) sees the old contents or the new, never a part.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// Where writeFileAtomically stages `target`: beside it, with ".tmp" added.
std::filesystem::path stagingPath(const std::filesystem::path& target);

/// Replaces `target` with `data`: written to its staging file (made fresh: a file or a link left
/// there is removed, never written through), flushed to the disk, renamed over the target (a
/// link at the target is replaced, not followed), then the folder flushed so the rename lasts.
/// Returns "" on success; otherwise what failed, on one line, with the target as it was and no
/// staging file left.
std::string writeFileAtomically(const std::filesystem::path& target, std::string_view data);

}  // namespace engine
