// `ragbrawl --check`: every level and designers' file of a data folder read at once, each
// problem on its own line with its file:line:column.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace app {

struct CheckReport {
    std::vector<std::string> errors;    ///< each stops the game from taking the file (or a part of it)
    std::vector<std::string> warnings;  ///< taken, but likely not what the designer meant
    std::string buttons;                ///< per screen, each control and the placement a tap on it asks for
};

/// Reads the levels (levels/levelN.json) and resources (btnManager.json, BadWord.txt,
/// services.json) of `dataDir` (the reader refuses a tip too long for its bar), builds each
/// level that reads to check it stands (its enemies on the navigation mesh), and names every listed control no screen
/// has. The scenes' types are registered beforehand.
CheckReport checkData(const std::filesystem::path& dataDir, bool buttons);

}  // namespace app
