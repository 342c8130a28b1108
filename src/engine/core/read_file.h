// The one way the game reads a file it did not write this run: a level, a list, a word file,
// the preferences, a replay. On a phone the same call reads the app's packaged assets.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

/// The whole of `file`, or nullopt with `*error` (if given) set to one line naming the file and
/// why: not there, not a regular file (a FIFO, a device, a folder: refused without waiting on
/// it), or more than `maxBytes` (found while reading, so a file that grows is stopped too).
/// `*missing` (if given) says the file is simply not there, for callers that treat that as normal.
std::optional<std::string> readFile(const std::filesystem::path& file, std::size_t maxBytes, std::string* error = nullptr,
                                    bool* missing = nullptr);

}  // namespace engine
