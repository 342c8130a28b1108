// Fingers on the level's on-screen controls, sent as a touch screen sends them (down, move and
// up with an id, several at once): every control asks the host for what the button list says,
// the stick and a button work together, and the diagnostic overlay keeps clear of the play.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "automation_client.h"
#include "startup_steps.h"

using e2e::AutomationClient;
using engine::Value;

namespace {

using e2e::Box;
using e2e::finger;
using e2e::rectOf;

void step(AutomationClient& c, int frames = 1) { c.request(Value::Object{{"cmd", "step"}, {"frames", frames}}); }

int count(const std::vector<std::string>& v, const std::string& m) { return static_cast<int>(std::count(v.begin(), v.end(), m)); }

int logLines(AutomationClient& c, const std::string& text) {
    int n = 0;
    for (auto& ev : c.eventsOf("log"))
        if (ev.find("text")->asString().find(text) != std::string::npos) ++n;
    return n;
}

engine::Vec3 guide(AutomationClient& c) {
    return c.request(Value::Object{{"cmd", "find"}, {"component", "CharacterMover"}}).find("position")->asVec3();
}

class Fingers : public ::testing::TestWithParam<int> {};

// A 5×5 grid of single taps over each control: the buttons ask for the play placement once per
// tap and the stick for nothing; the world behind them, which the touch report's ray hits,
// adds no anywhere placement.
TEST_P(Fingers, AGridOnEachControlAsksOnlyForWhatTheButtonListSays) {
    int level = GetParam();
    AutomationClient c({"--scene", std::to_string(level + 1), "--host", "script"});
    step(c, 5);
    // The level stands still meanwhile, so nothing but the fingers asks the host for anything.
    c.request(R"({"cmd":"time_scale","value":0})");
    struct Control { const char* path; int playPlacements; };
    for (Control control : {Control{"Canvas/Controls/PunchButton", 1}, Control{"Canvas/Controls/GrabButton", 1},
                            Control{"Canvas/Controls/JumpButton", 1}, Control{"Canvas/Controls/Stick", 0}}) {
        Box b = rectOf(c, control.path);
        int anywhere = 0, wrong = 0;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                float x = b.x + b.w * (0.1f + 0.2f * static_cast<float>(i)), y = b.y + b.h * (0.1f + 0.2f * static_cast<float>(j));
                c.events.clear();
                finger(c, 0, "down", x, y);
                step(c);
                finger(c, 0, "up", x, y);
                step(c);
                auto calls = c.hostMethods();
                anywhere += count(calls, "ShowADOnAnyWhere");
                if (count(calls, "ShowADOnPlay") != control.playPlacements || calls.size() != static_cast<std::size_t>(control.playPlacements))
                    ++wrong;
            }
        EXPECT_EQ(anywhere, 0) << control.path << ": extra anywhere placements over 25 taps";
        EXPECT_EQ(wrong, 0) << control.path << ": taps that asked for something else than the list says";
    }
    EXPECT_EQ(c.closeAndWait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, Fingers, ::testing::Range(1, e2e::levelCount() + 1), [](const auto& i) { return "Level" + std::to_string(i.param); });

// One thumb holds the stick forward while the other punches, jumps and slides off a button.
TEST(Fingers, TheStickHeldByOneFingerWalksWhileAnotherPunchesAndJumps) {
    AutomationClient c({"--scene", "2", "--host", "script"});
    step(c, 5);
    Box stick = rectOf(c, "Canvas/Controls/Stick"), punch = rectOf(c, "Canvas/Controls/PunchButton"),
        jump = rectOf(c, "Canvas/Controls/JumpButton");
    engine::Vec3 before = guide(c);
    c.events.clear();
    finger(c, 0, "down", stick.cx(), stick.cy());
    step(c);
    finger(c, 0, "move", stick.cx(), stick.y);  // pushed fully forward
    for (int k = 0; k < 4; ++k) {
        finger(c, 1, "down", punch.cx(), punch.cy());
        step(c, 3);
        finger(c, 1, "up", punch.cx(), punch.cy());
        step(c, 12);
    }
    engine::Vec3 walked = guide(c);
    EXPECT_GT((walked - before).length(), 0.5f) << "the held stick walks the fighter while the other finger punches";
    EXPECT_EQ(logLines(c, "攻击"), 4) << "each punch tap punches once";
    EXPECT_EQ(count(c.hostMethods(), "ShowADOnPlay"), 4);

    // Punch and jump pressed together by two more fingers, while the stick is still held.
    c.events.clear();
    finger(c, 1, "down", punch.cx(), punch.cy());
    finger(c, 2, "down", jump.cx(), jump.cy());
    step(c, 2);
    finger(c, 1, "up", punch.cx(), punch.cy());
    finger(c, 2, "up", jump.cx(), jump.cy());
    step(c, 2);
    EXPECT_EQ(logLines(c, "攻击"), 1);
    EXPECT_EQ(count(c.hostMethods(), "ShowADOnPlay"), 2) << "both buttons";

    // A finger that slides off the punch button before lifting does not punch.
    c.events.clear();
    finger(c, 1, "down", punch.cx(), punch.cy());
    step(c);
    finger(c, 1, "move", punch.x - 150, punch.cy());
    step(c);
    finger(c, 1, "up", punch.x - 150, punch.cy());
    step(c, 2);
    EXPECT_EQ(logLines(c, "攻击"), 0);
    EXPECT_EQ(count(c.hostMethods(), "ShowADOnPlay"), 0);

    // Letting go of the stick stops the walk.
    finger(c, 0, "up", stick.cx(), stick.y);
    step(c, 60);  // the jump lands
    engine::Vec3 stopped = guide(c);
    step(c, 30);
    EXPECT_LT((guide(c) - stopped).length(), 0.1f);
    EXPECT_EQ(c.closeAndWait(), 0);
}

TEST(Fingers, BadFingerRequestsAreOneLineErrors) {
    AutomationClient c({"--scene", "2"});
    struct Case { const char* request; const char* error; };
    for (Case k : {Case{R"({"cmd":"finger","finger":10,"action":"down","x":1,"y":1})", "argument 'finger' must be a finger from 0 to 9"},
                   Case{R"({"cmd":"finger","finger":0,"action":"tap","x":1,"y":1})", "argument 'action' must be down, move or up"},
                   Case{R"({"cmd":"finger","finger":0,"action":"up"})", "finger 0 is not down"},
                   Case{R"({"cmd":"finger","finger":0,"action":"down","x":1})", "missing argument 'y' (a number)"}}) {
        Value r = c.request(k.request);
        EXPECT_FALSE(r.find("ok")->asBool()) << k.request;
        EXPECT_EQ(r.find("error") ? r.find("error")->asString() : "", k.error) << k.request;
    }
    EXPECT_TRUE(c.request(R"({"cmd":"finger","finger":0,"action":"down","x":5,"y":5})").find("ok")->asBool());
    Value twice = c.request(R"({"cmd":"finger","finger":0,"action":"down","x":5,"y":5})");
    EXPECT_EQ(twice.find("error")->asString(), "finger 0 is already down");
    EXPECT_TRUE(c.request(R"({"cmd":"finger","finger":0,"action":"up"})").find("ok")->asBool()) << "lifted where it is";
    EXPECT_EQ(c.closeAndWait(), 0);
}

}  // namespace

namespace {

bool overlaps(const Box& a, const Box& b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }

// Every touch opens the touch report's overlay: it must sit clear of the controls and the arena,
// close when tapped, and each report replaces the last.
TEST(Fingers, TheTouchReportStaysClearOfThePlayAndClosesWhenTapped) {
    AutomationClient c({"--scene", "2", "--host", "script"});
    step(c, 5);
    std::vector<std::string> controls;
    for (const char* name : {"PunchButton", "GrabButton", "JumpButton", "Stick", "PauseButton", "HelpButton", "PowerUpButton", "MusicButton"})
        controls.push_back(std::string("Canvas/Controls/") + name);
    // Ten taps: on the controls and out in the arena.
    std::vector<std::pair<float, float>> taps;
    for (auto& path : controls) taps.push_back({rectOf(c, path).cx(), rectOf(c, path).cy()});
    taps.push_back({640, 360});
    taps.push_back({400, 300});
    for (auto [x, y] : taps) {
        finger(c, 0, "down", x, y);
        step(c);
        finger(c, 0, "up", x, y);
        step(c, 4);
    }
    step(c, 60);  // the overlay has opened
    Value m = c.request(R"({"cmd":"find","component":"NativeTestManager"})");
    ASSERT_TRUE(m.find("found")->asBool());
    std::string root = m.find("name")->asString();
    EXPECT_TRUE(e2e::readField(c, root, "NativeTestManager", "_openPanel").asBool());
    Box panel = rectOf(c, root + "/Panel");
    for (auto& path : controls) EXPECT_FALSE(overlaps(panel, rectOf(c, path))) << "the overlay covers " << path;
    for (const char* label : {"Canvas/HpBar", "Canvas/Objective"})
        EXPECT_FALSE(overlaps(panel, rectOf(c, label))) << "the overlay covers " << label;
    EXPECT_LE(panel.y + panel.h, 120.0f) << "the overlay reaches down into the arena";
    EXPECT_GE(panel.w, 200.0f) << "open, it can be read";
    std::string text = c.request(Value::Object{{"cmd", "get"}, {"object", root + "/Panel/InfoText"}, {"component", "Text"}, {"field", "text"}})
                           .find("value")->asString();
    EXPECT_EQ(text.rfind("10你点击到了这些按钮：\n", 0), 0u) << "the tenth report alone: " << text;

    // A tap on the overlay closes it.
    finger(c, 0, "down", panel.cx(), panel.cy());
    step(c);
    finger(c, 0, "up", panel.cx(), panel.cy());
    step(c, 60);
    EXPECT_FALSE(e2e::readField(c, root, "NativeTestManager", "_openPanel").asBool());
    EXPECT_LT(rectOf(c, root + "/Panel").w, 10.0f) << "closed back to its strip";
    EXPECT_EQ(c.closeAndWait(), 0);
}

}  // namespace
