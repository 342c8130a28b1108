// Command-line options of the ragbrawl binary.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/host/sim_transport.h"

namespace app {

struct Options {
    bool headless = false;
    bool automation = false;
    bool bot = false;
    bool help = false;
    bool levels = false;  ///< --levels: print the level count and exit
    bool check = false;   ///< --check: read every level and designers' file, report every problem, exit
    std::optional<int> level;  ///< --level N (with --bot): the bot plays level N only, then the run ends
    bool topView = false;  ///< --view top: the screenshot is the level seen from above (its bones)
    bool watch = false;   ///< --watch: the level on screen follows its file (the designer's mode)
    bool buttons = false;  ///< --check --buttons: also each screen's controls and their placements
    int scene = 0;
    std::string host;                      ///< empty: the default for the mode
    std::vector<std::string> hostCommand;  ///< after "--", for --host pipe
    std::filesystem::path dataDir;
    int windowWidth = 1280, windowHeight = 720;  ///< --window WxH: the window's first size
    std::string fontFile;  ///< --font FILE (else RAGBRAWL_FONT, else the platform's CJK font)
    std::optional<std::uint64_t> seed;
    std::optional<long long> frames;
    int fps = 120;  ///< --fps N: the window's frame rate cap; 0: none (and no vsync)
    std::filesystem::path screenshot;
    std::filesystem::path record;  ///< --record FILE: write a replay of this run
    std::filesystem::path replay;  ///< --replay FILE: play a recorded run again (its options come from the file)
    engine::SimHostConfig::Video simVideo = engine::SimHostConfig::Video::Watch;  ///< how sim videos end
    bool simAdsAll = false;  ///< the sim host shows a card for every placement instead of pacing them
};

struct ParsedOptions {
    Options options;
    std::string error;  ///< one line; empty when the command line is good
};

ParsedOptions parseOptions(const std::vector<std::string>& args);
/// The --help text.
std::string usage();
/// Where preferences live (engine::prefsFolders): $XDG_DATA_HOME/ragbrawl, else
/// ~/.local/share/ragbrawl on the desktop; SDL's per-app folder on a phone.
std::filesystem::path defaultDataDir();

/// The game's data folder (levels/, resources/), or "" with `error` set to one line.
struct DataFolder {
    std::filesystem::path dir;
    std::string error;
};
/// Where the data folder is, for the game binary at `executable`: the folder `overridden` names
/// (RAGBRAWL_DATA; null or "" when unset), else data/ beside the executable, else the install
/// layout's ../share/ragbrawl/data from it. Nothing is compiled in, so a copied or installed
/// binary finds its own data.
DataFolder findDataFolder(const std::filesystem::path& executable, const char* overridden);

}  // namespace app
