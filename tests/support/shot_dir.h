// A fresh folder for a test's screenshots, removed afterwards; RAGBRAWL_KEEP_SHOTS=DIR keeps a copy
// of every picture there, to look at them.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {

struct ShotDir {
    explicit ShotDir(const std::string& tag)
        : path(std::filesystem::temp_directory_path() / ("ragbrawl_" + tag + "_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~ShotDir() {
        std::error_code ec;
        if (const char* keep = std::getenv("RAGBRAWL_KEEP_SHOTS"); keep && *keep)
            for (auto& f : std::filesystem::directory_iterator(path, ec))
                std::filesystem::copy_file(f.path(), std::filesystem::path(keep) / f.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing, ec);
        std::filesystem::remove_all(path, ec);
    }
    ShotDir(const ShotDir&) = delete;
    ShotDir& operator=(const ShotDir&) = delete;
    std::filesystem::path path;
};

}  // namespace testing_support
