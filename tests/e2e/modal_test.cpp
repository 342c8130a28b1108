// One screen at a time, in every shipped scene, as a player meets them: each panel, dialog and
// tip the scene has is opened the player's way (fingers where a touch path matters) alone and
// over the others, and at every step exactly the panel on top takes the pointer, the others
// wait unseen, and the level's tutorial card is never drawn over the pause, win or loss panel.
// A tip that comes by itself goes on top at once; after its button what it covered is back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation_client.h"
#include "scenes/paths.h"
#include "startup_steps.h"

using e2e::AutomationClient;
using engine::Value;
namespace paths = scenes::paths;

namespace {

std::vector<std::string> stackOf(AutomationClient& c) {
    Value r = c.request(R"({"cmd":"modals"})");
    std::vector<std::string> out;
    for (auto& v : r.find("stack")->asArray()) out.push_back(v.asString());
    return out;
}

Value findOf(AutomationClient& c, const std::string& path) { return c.request(Value::Object{{"cmd", "find"}, {"name", path}}); }

int drawIndex(AutomationClient& c, const std::string& path) {
    Value r = findOf(c, path);
    const Value* i = r.find("draw_index");
    return i ? static_cast<int>(i->asInt()) : -1;
}

bool drawn(AutomationClient& c, const std::string& path) {
    Value r = findOf(c, path);
    const Value* d = r.find("drawn");
    return d && d->asBool();
}

bool takesInput(AutomationClient& c, const std::string& path) {
    Value r = findOf(c, path);
    const Value* t = r.find("takes_input");
    return t && t->asBool();
}

/// What holds at every step: the top panel alone takes the pointer, the others are not drawn,
/// a card is not drawn while a panel is up, and the tutorial is never over the three panels.
void checkScreens(AutomationClient& c, const std::string& step, const std::string& expectTop = "") {
    SCOPED_TRACE(step);
    auto stack = stackOf(c);
    if (!expectTop.empty()) {
        ASSERT_FALSE(stack.empty()) << "nothing up, " << expectTop << " expected";
        EXPECT_EQ(stack.front(), expectTop);
    }
    int taking = 0;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        bool takes = takesInput(c, stack[i]);
        taking += takes;
        EXPECT_EQ(takes, i == 0) << stack[i] << (i == 0 ? " is on top and must take the taps" : " waits and must take none");
        if (i > 0) {
            EXPECT_FALSE(drawn(c, stack[i])) << stack[i] << " waits unseen";
        }
    }
    EXPECT_LE(taking, 1);
    Value modals = c.request(R"({"cmd":"modals"})");
    for (auto& card : modals.find("cards")->asArray())
        if (!stack.empty()) {
            EXPECT_FALSE(card.find("drawn")->asBool()) << card.find("path")->asString() << " waits under a panel";
        }
    int tutor = drawIndex(c, paths::kTutor);
    for (const char* panel : {paths::kPausePanel, paths::kWinPanel, paths::kLosePanel}) {
        int p = drawIndex(c, panel);
        if (tutor >= 0 && p >= 0) {
            EXPECT_LT(tutor, p) << "the tutorial is drawn over " << panel;
        }
    }
}

void tapOk(AutomationClient& c, const std::string& path) {
    Value r = c.request(Value::Object{{"cmd", "tap"}, {"object", path}});
    ASSERT_TRUE(r.find("ok")->asBool()) << path << ": " << r.dump();
    c.request(R"({"cmd":"step","frames":2})");
}

void hostTip(AutomationClient& c) {
    c.request(R"({"cmd":"send_message","object":"Vorn_PausePanelManager","method":"ShowTip","value":"休息一下"})");
    c.request(R"({"cmd":"step","frames":2})");
}

/// The host's tip over the screen `under`: drawn on top at once, taking the finger that would
/// have pressed `underButton`; after 好的 and its pause, `under` is back on top as it was.
void hostTipOver(AutomationClient& c, const std::string& under, const std::string& underButton) {
    SCOPED_TRACE("a host tip over " + under);
    double scale = c.request(R"({"cmd":"scene"})").find("time_scale")->asNumber();
    hostTip(c);
    checkScreens(c, "the tip on top at once", paths::kReminderPanel);
    EXPECT_TRUE(drawn(c, paths::kReminderOkButton));
    EXPECT_GT(drawIndex(c, paths::kReminderOkButton), drawIndex(c, under)) << "drawn over what it covers";
    EXPECT_FALSE(drawn(c, underButton)) << "not drawn through";
    e2e::fingerTap(c, underButton);
    checkScreens(c, "a finger where the covered button is", paths::kReminderPanel);
    EXPECT_TRUE(e2e::shown(c, under)) << "the covered screen took no tap";
    e2e::fingerTap(c, paths::kReminderOkButton);
    checkScreens(c, "the pause picture after the tip", paths::kPromoPausePanel);
    c.request(R"({"cmd":"advance","seconds":2.1})");
    e2e::fingerTap(c, paths::kPromoContinueButton);
    checkScreens(c, "back as it was", under);
    EXPECT_TRUE(takesInput(c, underButton));
    EXPECT_EQ(c.request(R"({"cmd":"scene"})").find("time_scale")->asNumber(), scale);
}

TEST(OneScreenAtATime, StartUpScene) {
    AutomationClient c({"--scene", "0"});
    c.request(R"({"cmd":"step","frames":2})");
    checkScreens(c, "consent", paths::kConsentScreen);
    // The consent comes first: a tip waits for it.
    hostTip(c);
    checkScreens(c, "a host tip waits for the consent", paths::kConsentScreen);
    e2e::fingerTap(c, paths::kConsentToggle);
    e2e::fingerTap(c, paths::kConsentPlayButton);
    checkScreens(c, "the held tip after the consent", paths::kReminderPanel);
    tapOk(c, paths::kReminderOkButton);
    checkScreens(c, "the pause picture after the tip", paths::kPromoPausePanel);
    c.request(R"({"cmd":"advance","seconds":2.1})");
    e2e::fingerTap(c, paths::kPromoContinueButton);
    checkScreens(c, "home");
    EXPECT_TRUE(takesInput(c, paths::kHomeStartButton));
    c.request(R"({"cmd":"key","key":"Back"})");
    c.request(R"({"cmd":"step","frames":2})");
    checkScreens(c, "the quit question over home", paths::kTipPanel);
    EXPECT_FALSE(takesInput(c, paths::kHomeStartButton)) << "home waits under the question";
    e2e::fingerTap(c, paths::kTipCancelButton);
    e2e::fingerTap(c, paths::kHomeStartButton);
    checkScreens(c, "loading", paths::kHomeLoadingPanel);
    c.request(R"({"cmd":"advance","seconds":4.5})");
    checkScreens(c, "enter game", paths::kHomePausePanel);
    hostTip(c);
    checkScreens(c, "a host tip over enter game", paths::kReminderPanel);
    tapOk(c, paths::kReminderOkButton);
    c.request(R"({"cmd":"advance","seconds":2.1})");
    e2e::fingerTap(c, paths::kPromoContinueButton);
    checkScreens(c, "enter game once the tip is answered", paths::kHomePausePanel);
}

TEST(OneScreenAtATime, TitleScene) {
    AutomationClient c;
    e2e::passStartUp(c);
    c.request(R"({"cmd":"step","frames":2})");
    ASSERT_EQ(e2e::currentScene(c), 1);
    checkScreens(c, "title");
    e2e::fingerTap(c, paths::kTitleSettingButton);
    checkScreens(c, "settings", paths::kTitleSettingPanel);
    hostTipOver(c, paths::kTitleSettingPanel, paths::kTitleSettingClose);
    // A minute on the title: the countdown tip falls due while the settings are open.
    c.request(R"({"cmd":"advance","seconds":61})");
    ASSERT_TRUE(e2e::shown(c, paths::kCountdownTipPanel));
    checkScreens(c, "the countdown tip on top of the settings", paths::kCountdownTipPanel);
    c.request(R"({"cmd":"advance","seconds":3.2})");
    e2e::fingerTap(c, paths::kCountdownConfirmButton);
    checkScreens(c, "its continue panel", paths::kHomePausePanel);
    c.request(R"({"cmd":"advance","seconds":2.1})");
    e2e::fingerTap(c, paths::kHomeContinueButton);
    checkScreens(c, "the settings back", paths::kTitleSettingPanel);
    e2e::fingerTap(c, paths::kTitleSettingClose);
    EXPECT_FALSE(e2e::shown(c, paths::kTitleSettingPanel));
    c.request(R"({"cmd":"key","key":"Escape"})");
    c.request(R"({"cmd":"step","frames":2})");
    checkScreens(c, "the quit question", paths::kTipPanel);
    EXPECT_FALSE(takesInput(c, paths::kExitButton));
    e2e::fingerTap(c, paths::kTipCancelButton);
    e2e::fingerTap(c, paths::kStartButton);
    checkScreens(c, "loading a level", paths::kLoading);
}

/// Level 1's tutorial card opens as the fighter walks into its zone.
void walkIntoTutorial(AutomationClient& c) {
    c.request(R"({"cmd":"steer","x":0,"y":1})");
    for (int i = 0; i < 120 && !e2e::shown(c, paths::kTutor); ++i) c.request(R"({"cmd":"step","frames":2})");
    c.request(R"({"cmd":"steer","x":0,"y":0})");
    ASSERT_TRUE(e2e::shown(c, paths::kTutor));
}

void winLevel(AutomationClient& c) {
    int target = static_cast<int>(e2e::readField(c, "Canvas", "Menu", "targetScore").asInt());
    c.request(Value::Object{{"cmd", "set"}, {"object", "Canvas"}, {"component", "Menu"}, {"field", "Score"}, {"value", target}});
    for (int i = 0; i < 40 && !e2e::shown(c, paths::kWinPanel); ++i) c.request(R"({"cmd":"advance","seconds":0.25})");
    ASSERT_TRUE(e2e::shown(c, paths::kWinPanel));
}

void tourLevel(int scene) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    AutomationClient c({"--scene", std::to_string(scene)});
    c.request(R"({"cmd":"step","frames":3})");
    bool tutorial = scene == 2;
    if (tutorial) walkIntoTutorial(c);
    checkScreens(c, "the level's start with its card");
    EXPECT_TRUE(takesInput(c, paths::kPunchButton));

    e2e::fingerTap(c, paths::kPauseButton);
    checkScreens(c, "pause", paths::kPausePanel);
    EXPECT_FALSE(takesInput(c, paths::kPunchButton));
    e2e::fingerTap(c, paths::kPauseSettingButton);
    checkScreens(c, "pause settings", paths::kPauseSettingPanel);
    hostTipOver(c, paths::kPauseSettingPanel, paths::kPauseSettingClose);
    e2e::fingerTap(c, paths::kPauseSettingClose);
    hostTipOver(c, paths::kPausePanel, paths::kPauseResumeButton);
    e2e::fingerTap(c, paths::kPauseResumeButton);
    checkScreens(c, "back in the fight after the pause");
    e2e::fingerTap(c, paths::kHelpButton);
    checkScreens(c, "the refill offer", paths::kTipPanel);
    e2e::fingerTap(c, paths::kTipCancelButton);
    checkScreens(c, "back in the fight");

    // Down for good: the revive offer, then the loss panel, then the loading screen over it.
    ASSERT_NE(e2e::waitForReviveOffer(c), "");
    checkScreens(c, "the revive offer", paths::kTipPanel);
    e2e::fingerTap(c, paths::kTipCancelButton);
    for (int i = 0; i < 20 && !e2e::shown(c, paths::kLosePanel); ++i) c.request(R"({"cmd":"advance","seconds":0.5})");
    ASSERT_TRUE(e2e::shown(c, paths::kLosePanel));
    if (tutorial) {
        EXPECT_TRUE(e2e::shown(c, paths::kTutor)) << "the card is still up, waiting";
    }
    checkScreens(c, "loss", paths::kLosePanel);
    e2e::fingerTap(c, paths::kLoseRestartButton);
    checkScreens(c, "loading over the loss", paths::kLoading);
    c.request(R"({"cmd":"advance","seconds":3})");
    c.request(R"({"cmd":"step","frames":3})");

    if (tutorial) walkIntoTutorial(c);
    winLevel(c);
    checkScreens(c, "win", paths::kWinPanel);
    e2e::fingerTap(c, paths::kWinNextButton);
    checkScreens(c, "loading over the win", paths::kLoading);
}

TEST(OneScreenAtATime, EveryLevel) {
    int levels = e2e::levelCount();
    ASSERT_GE(levels, 1);
    for (int scene = 2; scene < 2 + levels; ++scene) tourLevel(scene);
}

}  // namespace
