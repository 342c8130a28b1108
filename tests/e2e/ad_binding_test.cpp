// Every button and toggle of the running game bound by its name: an unlisted control asks for
// the anywhere placement once per use however many scenes were loaded, gameplay controls ask
// for the play placement, rewarded-video offers for nothing of the binder's.
#include <gtest/gtest.h>

#include "automation_client.h"
#include "startup_steps.h"

using e2e::AutomationClient;
using engine::Value;

namespace {


int count(const std::vector<std::string>& v, const std::string& m) { return static_cast<int>(std::count(v.begin(), v.end(), m)); }

/// A finger's tap on the control; returns the host methods it asked for.
std::vector<std::string> tap(AutomationClient& c, const std::string& path) {
    c.events.clear();
    e2e::fingerTap(c, path);
    return c.hostMethods();
}

/// A tap while holding two keys: the designers' re-sorting chord.
std::vector<std::string> tapWithChord(AutomationClient& c, const std::string& path, const char* k1, const char* k2) {
    for (const char* k : {k1, k2}) c.request(Value::Object{{"cmd", "key"}, {"key", k}, {"action", "down"}});
    c.request(R"({"cmd":"step","frames":1})");
    auto calls = tap(c, path);
    for (const char* k : {k1, k2}) c.request(Value::Object{{"cmd", "key"}, {"key", k}, {"action", "up"}});
    c.request(R"({"cmd":"step","frames":1})");
    return calls;
}

// Every shipped control is sorted; a designer takes one out of every list (T+D) and it asks for
// the default, once per use however many scenes were loaded since.
TEST(AdBinding, UnlistedControlsAskOnceAlsoAfterSceneChanges) {
    AutomationClient c({"--scene", "1", "--host", "script"});
    c.request(R"({"cmd":"step","frames":3})");
    EXPECT_EQ(tap(c, "Canvas/PopOutPanel/PopOutButton"), (std::vector<std::string>{})) << "sorted as taking no ad";
    EXPECT_EQ(tapWithChord(c, "Canvas/PopOutPanel/PopOutButton", "T", "D"), (std::vector<std::string>{"ShowADOnAnyWhere"}));
    // Three scene changes, back at the title.
    for (int index : {2, 3, 1}) {
        c.request(Value::Object{{"cmd", "load_scene"}, {"index", index}});
        c.request(R"({"cmd":"step","frames":3})");
    }
    ASSERT_EQ(e2e::currentScene(c), 1);
    EXPECT_EQ(tap(c, "Canvas/PopOutPanel/PopOutButton"), (std::vector<std::string>{"ShowADOnAnyWhere"}));
    // A control on a kept object is bound once too: the host tip's button, taken out the same way.
    Value r = c.request(R"({"cmd":"send_message","object":"Vorn_PausePanelManager","method":"ShowTip","value":"提示"})");
    ASSERT_EQ(r.find("delivered")->asInt(), 1);
    c.request(R"({"cmd":"step","frames":1})");
    auto calls = tapWithChord(c, "Vorn_PausePanelManager/TipPanel/Button", "T", "D");
    EXPECT_EQ(count(calls, "ShowADOnAnyWhere"), 1) << "one listener of the binder's, not one per scene";
    EXPECT_EQ(count(calls, "ShowOPPO"), 1);
    EXPECT_EQ(c.closeAndWait(), 0);
}

TEST(AdBinding, PunchAsksForThePlayPlacementAndOffersForNothingOfTheBinders) {
    AutomationClient c({"--scene", "2", "--host", "script"});
    c.request(R"({"cmd":"step","frames":5})");
    EXPECT_EQ(tap(c, "Canvas/Controls/PunchButton"), (std::vector<std::string>{"ShowADOnPlay"}));
    EXPECT_EQ(tap(c, "Canvas/Controls/JumpButton"), (std::vector<std::string>{"ShowADOnPlay"}));

    // The revive offer: its confirm asks for the video only.
    std::string hx = e2e::waitForReviveOffer(c);
    ASSERT_FALSE(hx.empty()) << "an enemy punch at 1 HP opens the revive offer";
    EXPECT_EQ(tap(c, "Vorn_TipeManager/TipPanel/Card/ConfirmButton"), (std::vector<std::string>{"ShowVideo"}));
    EXPECT_EQ(c.closeAndWait(), 0);
}

TEST(AdBinding, BadSimAdsModeIsOneLine) {
    auto r = e2e::run({"--headless", "--sim-ads", "some"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "ragbrawl: option --sim-ads: 'some' is not one of paced, all\n");
}

}  // namespace
