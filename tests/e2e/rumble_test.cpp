// A hit felt in the hand: every knock-down the fighter lands and every blow it takes asks the
// platform's haptics for a rumble (here automation's double, one `rumble` event each), short and
// strong for a knock-out; the settings' switch stops them all, and is saved (the camera shake's
// beside it too).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "automation_client.h"
#include "scenes/paths.h"
#include "startup_steps.h"

using e2e::AutomationClient;
using engine::Value;
namespace paths = scenes::paths;

namespace {

constexpr const char* kPauseSettings = "Canvas/PausePanel/Card/SettingButton";
constexpr const char* kRumbleToggle = "Canvas/PausePanel/SettingPanel/Card/RumbleToggle";
constexpr const char* kShakeToggle = "Canvas/PausePanel/SettingPanel/Card/ShakeToggle";
constexpr const char* kSettingsClose = "Canvas/PausePanel/SettingPanel/Card/CloseButton";

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> enemies(AutomationClient& c) {
    std::vector<std::string> out;
    for (int n = 1;; ++n) {
        std::string mark = "MarkCanvas/Marks/Mark" + std::to_string(n);
        if (!c.request(Value::Object{{"cmd", "find"}, {"name", mark}}).find("found")->asBool()) return out;
        out.push_back(e2e::readField(c, mark, "EnemyMark", "target").asString());
    }
}

int hpSum(AutomationClient& c, const std::vector<std::string>& list) {
    int sum = 0;
    for (auto& e : list) sum += static_cast<int>(e2e::readField(c, e, "EnemyFall", "Hp").asInt());
    return sum;
}

TEST(Rumble, EachKnockDownAndEachBlowTakenRumblesAndNoneOnceSwitchedOff) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "switch on" : "switched off");
        AutomationClient c({"--scene", "7", "--host", "script"});
        c.request(R"({"cmd":"advance","seconds":0.5})");
        if (!on) {
            // As the player does it: pause, settings, the switch, close, resume.
            e2e::fingerTap(c, paths::kPauseButton);
            e2e::fingerTap(c, kPauseSettings);
            ASSERT_TRUE(e2e::readField(c, kRumbleToggle, "Toggle", "isOn").asBool()) << "on by default";
            e2e::fingerTap(c, kRumbleToggle);
            e2e::fingerTap(c, kShakeToggle);
            EXPECT_EQ(e2e::prefs(c, "Rumble"), 0);
            EXPECT_EQ(e2e::prefs(c, "CameraShake"), 0);
            std::string saved = fileText(c.dataDir / "prefs.json");
            EXPECT_NE(saved.find("\"Rumble\": 0"), std::string::npos) << "saved at the press: " << saved;
            EXPECT_NE(saved.find("\"CameraShake\": 0"), std::string::npos);
            e2e::fingerTap(c, kSettingsClose);
            e2e::fingerTap(c, paths::kPauseResumeButton);
        }
        auto list = enemies(c);
        ASSERT_FALSE(list.empty());
        int hpBefore = hpSum(c, list);
        c.events.clear();
        c.request(R"({"cmd":"bot","on":true})");
        // The fight to its win (the bot would go on to the next level); a blow more in the
        // moment the last knock-out is won would only add to both counts.
        for (int i = 0; i < 140 && !e2e::readField(c, "Canvas", "Menu", "iswin").asBool(); ++i)
            c.request(R"({"cmd":"advance","seconds":0.25})");
        c.request(R"({"cmd":"bot","on":false})");
        ASSERT_EQ(e2e::currentScene(c), 7) << "still the level";
        int landed = hpBefore - hpSum(c, list);  // one hit point a blow: no power-up without a host's video
        int taken = 0;
        for (auto& e : c.eventsOf("log"))
            if (e.find("text")->asString() == "玩家被敌人攻击") ++taken;
        auto rumbles = c.eventsOf("rumble");
        ASSERT_GT(landed, 0) << "the bot knocked enemies down";
        ASSERT_GT(taken, 0) << "and was hit";
        if (!on) {
            EXPECT_TRUE(rumbles.empty());
            EXPECT_FALSE(e2e::readField(c, "HitFeedback", "HitFeedback", "cameraShake").asBool()) << "the shake's switch too";
            EXPECT_EQ(c.closeAndWait(), 0);
            continue;
        }
        EXPECT_EQ(static_cast<int>(rumbles.size()), landed + taken) << landed << " knock-downs, " << taken << " blows taken";
        bool anyOut = false;
        for (auto& e : list) anyOut = anyOut || e2e::readField(c, e, "EnemyFall", "Hp").asInt() <= 0;
        if (anyOut) {
            EXPECT_TRUE(std::any_of(rumbles.begin(), rumbles.end(), [](const Value& r) {
                return r.find("low")->asNumber() == 1.0 && r.find("ms")->asInt() <= 200;
            })) << "a knock-out: short and strong";
        }
        EXPECT_EQ(c.closeAndWait(), 0);
    }
}

}  // namespace
