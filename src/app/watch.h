// `--watch`, the designer's mode: the level on screen follows its file. A saved edit the
// reader takes reloads the level; one it refuses leaves the last good level playing with the
// reader's lines over it, until the file is mended. Tab shows the level from above beside the
// fight (the view `--view top` writes), drawn again whenever the level is loaded again.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace app {

class LevelWatch {
public:
    /// Watches the files of `levelsDir` (level1.json, ...) as their levels are on screen.
    LevelWatch(engine::Engine& e, std::filesystem::path levelsDir);
    ~LevelWatch();
    LevelWatch(const LevelWatch&) = delete;
    LevelWatch& operator=(const LevelWatch&) = delete;

    /// Frames between two looks at the file's stamp (a quarter second at 60 frames a second).
    static constexpr int kEveryFrames = 15;
    /// The object that shows the refused edit's lines over the level.
    static constexpr const char* kErrorPath = "WatchCanvas/Error/Text";
    /// The level from above, while Tab has it shown.
    static constexpr const char* kTopViewPath = "WatchCanvas/TopView";
    /// Its side on a 1280×720 screen, in canvas units: between the HUD's lines and the stick.
    static constexpr float kTopViewSide = 270;

private:
    struct Stamp {
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    void look();
    void showErrors(const std::vector<std::string>& errors);
    engine::GameObject& overlay();
    void showTopView();
    void hideTopView();
    static Stamp stampOf(const std::filesystem::path& file);

    engine::Engine& eng;
    std::filesystem::path dir;
    int hook = 0, loadSub = 0;
    int frames = 0;
    std::filesystem::path file;  // the level on screen's file, or empty
    Stamp seen;                  // its stamp when last read
    bool topView = false;        // Tab has the view from above shown
    bool drawAgain = false;      // a load since it was drawn
};

}  // namespace app
