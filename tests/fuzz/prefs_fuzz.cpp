// The preferences file: whatever it holds, the store starts (from it or empty, the file set
// aside), and what it then saves reads back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const fs::path dir = fs::temp_directory_path() / ("ragbrawl-fuzz-prefs-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::Log log;
    int lines = 0;
    log.addSink([&](engine::LogLevel, std::string_view l) {
        ++lines;
        if (l.find('\n') != std::string_view::npos) std::abort();
    });
    engine::Prefs p(file, &log);
    if (lines > 1) std::abort();
    p.set("levelmanager", 3);
    if (!p.save()) std::abort();
    engine::Prefs again(file, &log);
    if (again.values() != p.values()) std::abort();
    return 0;
}
