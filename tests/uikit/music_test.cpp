// Background music and its settings as the player meets them: the title's and the level's
// settings panels, the level controller's music switch, and what a restart keeps.
#include <gtest/gtest.h>

#include <map>

#include "engine/audio/audio.h"
#include "engine/core/prefs.h"
#include "match/menu.h"
#include "scenes/paths.h"
#include "uikit/uikit.h"
#include "uikit_rig.h"

using namespace engine;
using uikit::Vorn_BgmManager;
namespace paths = scenes::paths;

namespace {

// These three paths reach the title's panel only; the level's pause panel has its own toggle,
// whose path is built where it is needed.
const std::string kToggle = std::string(paths::kTitleSettingPanel) + "/Card/MusicToggle";
const std::string kSlider = std::string(paths::kTitleSettingPanel) + "/Card/VolumeSlider";
const std::string kLabel = std::string(paths::kTitleSettingPanel) + "/Card/VolumeText";

/// A run of the game from the title, on preferences kept in `dir`.
struct GameRun : uikit_rig::Rig {
    // Two frames are run after the load so that the scene's objects have started before a test
    // looks at them.
    explicit GameRun(const std::filesystem::path& dir) : Rig(dir) {
        e->scenes().loadNow(scenes::kMenu);
        frames(2);
    }
    // Saves while the engine still exists, since the base is destroyed after this body. A later
    // run on the same folder then reads what this one left, which is why the restart tests close
    // the first run in its own scope.
    ~GameRun() { e->prefs().save(); }
    AudioSource& music() { return *Vorn_BgmManager::instance->_aud; }
    // A failed ASSERT here leaves only this helper, not the calling test, which goes on with its
    // next line.
    void openSettings() {
        ASSERT_TRUE(tap(paths::kTitleSettingButton).delivered);
        frames(1);
    }
};

TEST(Music, AFirstRunPlaysAtVolumeSixAndTheSliderStoresWholeStepsButPlaysTheExactValue) {
    GameRun r(uikit_rig::freshDir("music-first"));
    EXPECT_TRUE(r.music().isPlaying());
    EXPECT_EQ(r.music().clip->name, "music");
    EXPECT_NEAR(r.music().volume(), 0.6f, 1e-6);
    r.openSettings();
    EXPECT_TRUE(r.get<Toggle>(kToggle).isOn());
    EXPECT_EQ(r.get<Slider>(kSlider).value(), 6);
    EXPECT_EQ(r.get<Slider>(kSlider).maxValue(), 10);
    EXPECT_EQ(r.text(kLabel), "音量：6");
    struct Case { float slider; int stored; float volume; };
    // The label and the stored value drop the fraction while the source plays a tenth of the raw
    // slider value: 7.8 stores 7 but plays at 0.78, and 0.4 stores 0 yet is still heard at 0.04.
    for (Case c : {Case{7.8f, 7, 0.78f}, Case{10, 10, 1.0f}, Case{0.4f, 0, 0.04f}, Case{3, 3, 0.3f}}) {
        SCOPED_TRACE(c.slider);
        r.get<Slider>(kSlider).setValue(c.slider);
        EXPECT_EQ(r.e->prefs().get("BGM_VOLUME_TYPE"), c.stored);
        EXPECT_EQ(r.text(kLabel), "音量：" + std::to_string(c.stored));
        EXPECT_NEAR(r.music().volume(), c.volume, 1e-6);
    }
}

TEST(Music, OffIsKeptAcrossARestartAndOnResumesTheTrackWhereItPaused) {
    auto dir = uikit_rig::freshDir("music-restart");
    {
        GameRun r(dir);
        // Lets the track get past one second, so that a restart from zero could not be mistaken
        // for a resume.
        r.run(1.5);
        r.openSettings();
        r.get<Slider>(kSlider).setValue(3);
        ASSERT_TRUE(r.tap(kToggle).delivered);
        EXPECT_FALSE(r.music().isPlaying());
        float at = r.music().time();
        EXPECT_GT(at, 1.0f);
        // Two seconds pass while the track is paused; a position that kept moving would land far
        // outside the 0.05 s tolerance below.
        r.run(2);
        ASSERT_TRUE(r.tap(kToggle).delivered);
        EXPECT_TRUE(r.music().isPlaying());
        EXPECT_NEAR(r.music().time(), at, 0.05f) << "resumed, not restarted";
        // The third tap leaves the music off, with volume 3, as the state the second run must
        // find.
        ASSERT_TRUE(r.tap(kToggle).delivered);
        EXPECT_EQ(r.e->prefs().get("BGM_TYPE"), 0);
    }
    // Built only after the first run has been destroyed and has saved, so it starts from the
    // stored values alone.
    GameRun again(dir);
    EXPECT_FALSE(again.music().isPlaying()) << "the manager raised BGM_OFF at start-up";
    EXPECT_NEAR(again.music().volume(), 0.3f, 1e-6) << "the stored volume from the first note";
    again.openSettings();
    EXPECT_FALSE(again.get<Toggle>(kToggle).isOn());
    EXPECT_EQ(again.get<match::Menu>(paths::kCanvas).Music, 0) << "the level controller's switch agrees";
    EXPECT_TRUE(again.shown(std::string(paths::kCanvas) + "/MusicButton/MusicOffImg"));
    std::filesystem::remove_all(dir);
}

TEST(Music, TheLevelControllersSwitchAndTheSettingsSwitchAreOneChoice) {
    auto dir = uikit_rig::freshDir("music-one");
    {
        GameRun r(dir);
        // The title's music button: the background music stops, both stored values say off,
        // and the settings panel opened before shows it the next time.
        r.openSettings();
        ASSERT_TRUE(r.tap(std::string(paths::kTitleSettingPanel) + "/Card/CloseButton").delivered);
        ASSERT_TRUE(r.tap(std::string(paths::kCanvas) + "/MusicButton").delivered);
        // The panel was already opened once while music was on, so this second opening proves that
        // the toggle is read again and does not keep its earlier state.
        r.openSettings();
        EXPECT_FALSE(r.get<Toggle>(kToggle).isOn());
        ASSERT_TRUE(r.tap(std::string(paths::kTitleSettingPanel) + "/Card/CloseButton").delivered);
        EXPECT_FALSE(r.music().isPlaying());
        EXPECT_EQ(r.e->prefs().get("Music"), 0);
        EXPECT_EQ(r.e->prefs().get("BGM_TYPE"), 0);
        // In a level, its pause panel's settings switch it on again: the controller follows.
        r.e->scenes().loadNow(scenes::kFirstLevel);
        r.frames(3);
        // Fetched after the level has loaded, because the title's controller at the same path
        // belongs to the previous scene. The reference is kept on purpose: the later checks need
        // this same live object to follow the toggle without a reload.
        auto& menu = r.get<match::Menu>(paths::kCanvas);
        EXPECT_EQ(menu.Music, 0);
        menu.Pause();
        r.frames(1);
        ASSERT_TRUE(r.tap(paths::kPauseSettingButton).delivered);
        r.frames(1);
        const std::string toggle = std::string(paths::kPauseSettingPanel) + "/Card/MusicToggle";
        EXPECT_FALSE(r.get<Toggle>(toggle).isOn());
        ASSERT_TRUE(r.tap(toggle).delivered);
        EXPECT_TRUE(r.music().isPlaying());
        EXPECT_EQ(menu.Music, 1);
        EXPECT_EQ(r.e->prefs().get("Music"), 1);
        EXPECT_EQ(r.e->prefs().get("BGM_TYPE"), 1);
        // The level's own source is the arena's ambience, never a second music track.
        auto& level = r.get<AudioSource>("MusicSource");
        EXPECT_EQ(level.clip->name, "ambience");
        // The manager comes along from the title, so loading a level must not add a second one.
        EXPECT_EQ(r.e->findAll("Vorn_BGM Manager", true).size(), 1u);
    }
    GameRun again(dir);
    EXPECT_TRUE(again.music().isPlaying());
    EXPECT_EQ(again.get<match::Menu>(paths::kCanvas).Music, 1);
    std::filesystem::remove_all(dir);
}

TEST(Music, ASwitchStoredByAnOlderBuildIsSettledOnceAtStartUpWithMusicWinning) {
    struct Case {
        const char* name;
        // Holds just the keys to write; a key left out is absent from the file, which differs from
        // a stored 0.
        std::map<std::string, int> stored;
        bool on;
    };
    // The expected results follow one order: Music decides if it is stored, otherwise BGM_TYPE,
    // otherwise music is on. So Music 0 with BGM_TYPE 1 gives off, and BGM_TYPE 0 alone gives off
    // too.
    const std::vector<Case> cases = {
        {"nothing stored", {}, true},
        {"only Music, off (before BGM_TYPE)", {{"Music", 0}}, false},
        {"killed after switching off", {{"Music", 0}, {"BGM_TYPE", 1}}, false},
        {"killed after switching on", {{"Music", 1}, {"BGM_TYPE", 0}}, true},
        {"only BGM_TYPE, off", {{"BGM_TYPE", 0}}, false},
        {"both off", {{"Music", 0}, {"BGM_TYPE", 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dir = uikit_rig::freshDir("music-settle");
        {
            // Writes the file through a separate Prefs, closed before the game run opens the same
            // folder.
            Prefs old(dir / "prefs.json");
            for (auto& [k, v] : c.stored) old.set(k, v);
            ASSERT_TRUE(old.save());
        }
        GameRun r(dir);
        EXPECT_EQ(r.music().isPlaying(), c.on);
        EXPECT_EQ(r.get<match::Menu>(paths::kCanvas).Music, c.on ? 1 : 0);
        // Reads the file while the run is still alive, before its destructor saves, so the agreed
        // values must have reached the disk during start-up. The default of -1 tells a missing key
        // from a stored 0.
        Prefs disk(dir / "prefs.json");
        EXPECT_EQ(disk.get("Music", -1), c.on ? 1 : 0);
        EXPECT_EQ(disk.get("BGM_TYPE", -1), c.on ? 1 : 0);
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
