// The back button as a player meets it, through the automation's keys ("Back" is a phone's back
// button, "Escape" the keyboard's): pause and resume in a level, the question before quitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "automation_client.h"
#include "scenes/paths.h"
#include "startup_steps.h"

using e2e::AutomationClient;
using engine::Value;
namespace paths = scenes::paths;

namespace {

void press(AutomationClient& c, const char* key) {
    Value r = c.request({{"cmd", "key"}, {"key", key}, {"action", "press"}});
    ASSERT_TRUE(r.find("ok")->asBool()) << r.dump();
    c.request(R"({"cmd":"step","frames":2})");
}

double timeScale(AutomationClient& c) { return c.request(R"({"cmd":"scene"})").find("time_scale")->asNumber(); }

/// Host calls made since `from` events were seen.
std::vector<std::string> callsSince(AutomationClient& c, std::size_t from) {
    auto all = c.hostMethods();
    return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
}

// The stand-in host quits on "VelmoExit", as the phone's activity finishes.
TEST(BackButton, InALevelItPausesAndResumesOnTheTitleItAsksBeforeQuitting) {
    AutomationClient c({"--host", "sim"});
    e2e::passStartUp(c);
    // The stand-in's ad card holds the game a moment, as an interstitial does.
    e2e::waitWhileAway(c);
    e2e::fingerTap(c, paths::kStartButton);
    e2e::waitWhileAway(c);
    c.request(R"({"cmd":"step","frames":30})");
    ASSERT_EQ(e2e::currentScene(c), 2);

    // What the pause button asks of the host, back asks too.
    std::size_t before = c.hostMethods().size();
    e2e::fingerTap(c, paths::kPauseButton);
    auto byTap = callsSince(c, before);
    ASSERT_NE(std::find(byTap.begin(), byTap.end(), "ShowADOnPause"), byTap.end());
    e2e::fingerTap(c, paths::kPauseResumeButton);
    ASSERT_FALSE(e2e::shown(c, paths::kPausePanel));

    before = c.hostMethods().size();
    press(c, "Back");
    EXPECT_TRUE(e2e::shown(c, paths::kPausePanel)) << "nothing open: back pauses";
    EXPECT_EQ(timeScale(c), 0.0);
    EXPECT_EQ(callsSince(c, before), byTap);
    press(c, "Escape");
    EXPECT_FALSE(e2e::shown(c, paths::kPausePanel)) << "again: resumed";
    EXPECT_TRUE(e2e::shown(c, paths::kControls));
    EXPECT_EQ(timeScale(c), 1.0);
    EXPECT_EQ(e2e::currentScene(c), 2) << "and never left the level";

    e2e::fingerTap(c, paths::kPauseButton);
    e2e::fingerTap(c, "Canvas/PausePanel/Card/MenuButton");
    c.request(R"({"cmd":"step","frames":30})");
    ASSERT_EQ(e2e::currentScene(c), 1);
    press(c, "Back");
    ASSERT_TRUE(e2e::shown(c, paths::kTipPanel)) << "the title asks first";
    EXPECT_EQ(e2e::readField(c, "Vorn_TipeManager/TipPanel/Card/InfoText", "Text", "text").asString(), "确定退出游戏吗？");
    press(c, "Back");
    EXPECT_FALSE(e2e::shown(c, paths::kTipPanel)) << "back again is its cancel";
    EXPECT_TRUE(c.eventsOf("quit").empty());
    press(c, "Back");
    e2e::fingerTap(c, paths::kTipConfirmButton);
    EXPECT_FALSE(c.eventsOf("quit").empty()) << "confirm quits";
    auto calls = c.hostMethods();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "VelmoExit"), calls.end());
    EXPECT_EQ(c.wait(), 0);
}

}  // namespace
