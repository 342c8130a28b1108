// A player's update: today's game started on preferences an older build left behind, and a
// phone killing the game right after the music switch. Nothing the player chose may be lost.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "automation_client.h"
#include "scenes/paths.h"
#include "startup_steps.h"

using e2e::AutomationClient;
using engine::Value;
namespace fs = std::filesystem;
namespace paths = scenes::paths;

namespace {

using Stored = std::map<std::string, long long>;

const std::string kBgm = "Vorn_BGM Manager";
const std::string kTitleToggle = std::string(paths::kTitleSettingPanel) + "/Card/MusicToggle";
const std::string kTitleSlider = std::string(paths::kTitleSettingPanel) + "/Card/VolumeSlider";
const std::string kTitleClose = std::string(paths::kTitleSettingPanel) + "/Card/CloseButton";
const std::string kTitleMusicButton = std::string(paths::kCanvas) + "/MusicButton";

fs::path sourceDir() {
    const char* s = std::getenv("RAGBRAWL_SOURCE_DIR");
    return s ? s : ".";
}

/// A fresh data dir holding a copy of the fixture's files (none for an empty name).
fs::path dataDirFrom(const std::string& fixture) {
    static int n = 0;
    fs::path dir = fs::temp_directory_path() / ("ragbrawl-oldprefs-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (!fixture.empty())
        for (auto& f : fs::directory_iterator(sourceDir() / "tests" / "fixtures" / "prefs" / fixture))
            fs::copy_file(f.path(), dir / f.path().filename());
    return dir;
}

/// What prefs.json holds on disk right now.
Stored onDisk(const fs::path& dir) {
    std::ifstream in(dir / "prefs.json", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parsed = engine::parseJson(text);
    Stored out;
    if (!parsed.value || !parsed.value->isObject()) {
        ADD_FAILURE() << "prefs.json in " << dir << " is not a JSON object: " << text;
        return out;
    }
    for (auto& [k, v] : parsed.value->asObject()) out[k] = v.asInt();
    return out;
}

Value get(AutomationClient& c, const std::string& object, const std::string& component, const std::string& field) {
    return e2e::readField(c, object, component, field);
}

bool tap(AutomationClient& c, const std::string& path) {
    Value r = c.request(Value::Object{{"cmd", "tap"}, {"object", path}});
    EXPECT_TRUE(r.find("ok")->asBool()) << path << ": " << r.dump();
    return r.find("ok")->asBool();
}

/// The music switch as every part of the game shows it, in whatever scene is up.
void expectMusic(AutomationClient& c, bool on, const std::string& offImage) {
    EXPECT_EQ(get(c, paths::kCanvas, "Menu", "Music").asInt(), on ? 1 : 0);
    EXPECT_EQ(get(c, kBgm, "AudioSource", "isPlaying").asBool(), on) << "the background music";
    EXPECT_EQ(e2e::shown(c, offImage), !on) << "the off mark";
}

/// From the title into the level the player reached.
void playFromTitle(AutomationClient& c) {
    tap(c, paths::kStartButton);
    c.request(R"({"cmd":"advance","seconds":0.5})");
}

TEST(OldPrefs, AnUpdateOverAnOlderBuildsPreferencesKeepsEveryChoice) {
    struct Case {
        const char* fixture;  // tests/fixtures/prefs/<name>: the files as that build left them
        bool consentAsked;    // builds before the consent screen never stored it
        bool music;
        int level, volume;
        bool cameraShake;
        Stored after;  // prefs.json once the player has quit
    };
    const std::vector<Case> cases = {
        // 2feee44, before "BGM_TYPE": music off, level 4 reached.
        {"music-off-2feee44", true, false, 3, 6, true,
         {{"BGM_TYPE", 0}, {"BGM_VOLUME_TYPE", 6}, {"Music", 0}, {"isFirst", 1}, {"levelmanager", 3}}},
        // Killed right after the level controller's switch: "Music" saved, "BGM_TYPE" not yet.
        {"killed-after-switch", false, false, 2, 3, true,
         {{"BGM_TYPE", 0}, {"BGM_VOLUME_TYPE", 3}, {"Music", 0}, {"isFirst", 1}, {"levelmanager", 2}}},
        // 2feee44 killed in the middle of a save: the half-written temp file is not the store.
        {"leftover-temp", true, false, 1, 6, true,
         {{"BGM_TYPE", 0}, {"BGM_VOLUME_TYPE", 6}, {"Music", 0}, {"isFirst", 1}, {"levelmanager", 1}}},
        // Never pressed the switch (only "BGM_TYPE" stored), shake off by hand, last level reached.
        {"shake-off-consented", false, true, 5, 2, false,
         {{"BGM_TYPE", 1}, {"BGM_VOLUME_TYPE", 2}, {"CameraShake", 0}, {"Music", 1}, {"isFirst", 1}, {"levelmanager", 5}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fixture);
        fs::path dir = dataDirFrom(k.fixture);
        AutomationClient c({}, dir);
        c.request(R"({"cmd":"step","frames":2})");
        EXPECT_EQ(e2e::shown(c, paths::kConsentCard), k.consentAsked);
        e2e::passStartUp(c);
        ASSERT_EQ(e2e::currentScene(c), 1);
        EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
        // Settled on disk at start-up, not only at a clean exit.
        Stored now = onDisk(dir);
        EXPECT_EQ(now["Music"], k.music ? 1 : 0);
        EXPECT_EQ(now["BGM_TYPE"], k.music ? 1 : 0);

        expectMusic(c, k.music, kTitleMusicButton + "/MusicOffImg");
        EXPECT_EQ(get(c, paths::kCanvas, "Menu", "levelmanager").asInt(), k.level);
        EXPECT_NEAR(get(c, kBgm, "AudioSource", "volume").asNumber(), k.volume / 10.0, 1e-6);
        ASSERT_TRUE(tap(c, paths::kTitleSettingButton));
        c.request(R"({"cmd":"step","frames":1})");
        EXPECT_EQ(get(c, kTitleToggle, "Toggle", "isOn").asBool(), k.music) << "the settings toggle";
        EXPECT_EQ(get(c, kTitleSlider, "Slider", "value").asNumber(), k.volume);
        // The switches for how a blow feels: the shake as that build stored it, the rumble (a
        // key no older build wrote) on.
        EXPECT_EQ(get(c, "Canvas/SettingPanel/Card/ShakeToggle", "Toggle", "isOn").asBool(), k.cameraShake);
        EXPECT_TRUE(get(c, "Canvas/SettingPanel/Card/RumbleToggle", "Toggle", "isOn").asBool());
        tap(c, kTitleClose);

        playFromTitle(c);
        EXPECT_EQ(e2e::currentScene(c), k.level + 2) << "the level reached";
        expectMusic(c, k.music, std::string(paths::kMusicButton) + "/MusicOffImg");
        EXPECT_EQ(get(c, "MusicSource", "AudioSource", "enabled").asBool(), k.music) << "the level's own source";
        EXPECT_EQ(get(c, "HitFeedback", "HitFeedback", "cameraShake").asBool(), k.cameraShake);
        EXPECT_TRUE(get(c, "HitFeedback", "HitFeedback", "rumble").asBool());

        c.request(R"({"cmd":"quit"})");
        EXPECT_EQ(c.closeAndWait(), 0);
        EXPECT_EQ(onDisk(dir), k.after);
        fs::remove_all(dir);
    }
}

TEST(OldPrefs, AKillRightAfterTheMusicSwitchKeepsItOff) {
    struct Case {
        const char* name;
        std::function<void(AutomationClient&)> press;  // switches music off as a player does
    };
    const std::vector<Case> cases = {
        {"the title's music button", [](AutomationClient& c) { tap(c, kTitleMusicButton); }},
        {"the title's settings toggle",
         [](AutomationClient& c) {
             tap(c, paths::kTitleSettingButton);
             c.request(R"({"cmd":"step","frames":1})");
             tap(c, kTitleToggle);
         }},
        {"the level's music button",
         [](AutomationClient& c) {
             playFromTitle(c);
             ASSERT_EQ(e2e::currentScene(c), 2);
             tap(c, paths::kMusicButton);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fs::path dir = dataDirFrom("");
        {
            AutomationClient c({}, dir);
            e2e::passStartUp(c);
            ASSERT_EQ(e2e::currentScene(c), 1);
            k.press(c);
            c.sigkill();  // the tap's reply came after the press had run: nothing else runs
        }
        Stored left = onDisk(dir);
        EXPECT_EQ(left["Music"], 0);
        EXPECT_EQ(left["BGM_TYPE"], 0);

        AutomationClient again({}, dir);
        e2e::passStartUp(again);
        ASSERT_EQ(e2e::currentScene(again), 1);
        EXPECT_EQ(e2e::prefs(again, "Music"), 0);
        EXPECT_EQ(e2e::prefs(again, "BGM_TYPE"), 0);
        expectMusic(again, false, kTitleMusicButton + "/MusicOffImg");
        again.request(R"({"cmd":"quit"})");
        EXPECT_EQ(again.closeAndWait(), 0);
        fs::remove_all(dir);
    }
}

}  // namespace
