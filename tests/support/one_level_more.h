// A data dir with one level more than the game ships: the shipped resources and levels, and
// tests/fixtures/levels/next_level.json after them (level7.json while six are shipped).
// Nothing of the game's code knows it is there.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

inline std::filesystem::path sourceDir() {
    const char* src = std::getenv("RAGBRAWL_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".");
}

struct OneLevelMore {
    std::filesystem::path dir;  ///< holds resources/ and levels/
    int levels = 0;             ///< the shipped levels and the fixture
};

/// Makes (afresh) `<tmp>/ragbrawl-<tag>-<pid>`.
inline OneLevelMore oneLevelMore(const std::string& tag) {
    namespace fs = std::filesystem;
    OneLevelMore d;
    d.dir = fs::temp_directory_path() / ("ragbrawl-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(d.dir);
    fs::create_directories(d.dir / "levels");
    fs::copy(sourceDir() / "data" / "resources", d.dir / "resources", fs::copy_options::recursive);
    auto level = [](const fs::path& dir, int n) { return dir / ("level" + std::to_string(n) + ".json"); };
    const fs::path shipped = sourceDir() / "data" / "levels";
    while (fs::exists(level(shipped, d.levels + 1))) {
        ++d.levels;
        fs::copy_file(level(shipped, d.levels), level(d.dir / "levels", d.levels));
    }
    ++d.levels;
    fs::copy_file(sourceDir() / "tests" / "fixtures" / "levels" / "next_level.json", level(d.dir / "levels", d.levels));
    return d;
}

}  // namespace testing_support
