// Whole games through the automation protocol: the title, the arena, the level flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "automation_client.h"
#include "scenes/paths.h"
#include "startup_steps.h"
#include "support/one_level_more.h"

using e2e::AutomationClient;
using engine::Value;
namespace paths = scenes::paths;

namespace {

// A refused request fails the test without stopping it and prints the whole reply. The caller then
// goes on with whatever value came back, or a default Value if there was none, so a later mismatch
// may follow from this first failure.
Value get(AutomationClient& c, const std::string& object, const std::string& component, const std::string& field) {
    Value r = c.request({{"cmd", "get"}, {"object", object}, {"component", component}, {"field", field}});
    EXPECT_TRUE(r.find("ok")->asBool()) << r.dump();
    return r.find("value") ? *r.find("value") : Value();
}

// Scene 1 is the title and the levels follow it, so level n is scene n + 1: level 1 is scene 2,
// level 2 is scene 3.
int sceneIndex(AutomationClient& c) { return static_cast<int>(c.request(R"({"cmd":"scene"})").find("index")->asInt()); }

// Matches on the method name alone. Arguments, order and number of calls are not looked at, so one
// matching event is enough.
bool hostCalled(AutomationClient& c, const std::string& method) {
    for (auto& e : c.eventsOf("host_call"))
        if (e.find("method")->asString() == method) return true;
    return false;
}

TEST(Play, AFreshInstallPlaysLevelOneFromTheTitle) {
    AutomationClient c;
    // The start-up scene has to be passed before anything can be tapped, because StartButton
    // belongs to the title that follows it.
    e2e::passStartUp(c);
    EXPECT_EQ(sceneIndex(c), 1) << "the start-up scene hands over to the title";
    Value tap = c.request(R"({"cmd":"tap","object":"StartButton"})");
    ASSERT_TRUE(tap.find("ok")->asBool()) << tap.dump();
    EXPECT_EQ(tap.find("hit")->asString(), "StartButton");
    EXPECT_TRUE(hostCalled(c, "ShowADOnStart"));
    // The scene change is not read straight after the tap: the game gets 12 frames to carry it out
    // first.
    c.request(R"({"cmd":"step","frames":12})");
    EXPECT_EQ(sceneIndex(c), 2);
    EXPECT_EQ(get(c, paths::kCanvas, "Menu", "targetScore").asInt(), 2);
    Value fighter = c.request(R"({"cmd":"find","component":"PlayerController"})");
    EXPECT_TRUE(fighter.find("found")->asBool());
    // A tap that lands on something else is refused.
    c.request(R"({"cmd":"step","frames":2})");
    Value blocked = c.request(R"({"cmd":"tap","object":"Nobody"})");
    EXPECT_FALSE(blocked.find("ok")->asBool());
    EXPECT_EQ(c.closeAndWait(), 0);
}

TEST(Play, SteeringWalksTheFighter) {
    // Starting at scene 2 skips the start-up scene and the title, so the test begins in level 1.
    AutomationClient c({"--scene", "2"});
    c.request(R"({"cmd":"step","frames":5})");
    Value before = c.request(R"({"cmd":"find","name":"FixCoords"})");
    ASSERT_TRUE(before.find("found")->asBool());
    // A steer command lasts until the next one, so this single request holds the stick over the
    // whole second advanced below. The stick is centred again before the second position is read.
    EXPECT_TRUE(c.request(R"({"cmd":"steer","x":1,"y":0})").find("ok")->asBool());
    c.request(R"({"cmd":"advance","seconds":1.0})");
    c.request(R"({"cmd":"steer","x":0,"y":0})");
    Value after = c.request(R"({"cmd":"find","name":"FixCoords"})");
    auto a = before.find("position")->asVec3(), b = after.find("position")->asVec3();
    EXPECT_GT(engine::distance(a, b), 1.0f) << "a second of full steering walks more than a metre";
    // The stick's range is enforced: x = 1 was accepted above, while x = 3 must be refused with ok
    // false.
    EXPECT_FALSE(c.request(R"({"cmd":"steer","x":3,"y":0})").find("ok")->asBool());
    EXPECT_EQ(c.closeAndWait(), 0);
}

TEST(Play, TheArenaIsWonAtItsKnockOutTargetAndTheNextLevelIsSaved) {
    AutomationClient c({"--scene", "2"});
    c.request(R"({"cmd":"step","frames":2})");
    ASSERT_TRUE(c.request(R"({"cmd":"bot","on":true})").find("ok")->asBool());
    // The target is read from the running level, so a change to the level's targetScore needs no
    // change here.
    int target = static_cast<int>(get(c, paths::kCanvas, "Menu", "targetScore").asInt());
    int score = 0;
    // The score is read after each second, so the loop ends at most one second past the winning
    // knock-out. If 60 passes are not enough, the check below the loop fails instead of the test
    // hanging.
    for (int i = 0; i < 60 && score < target; ++i) {  // at most 60 s of game time
        c.request(R"({"cmd":"advance","seconds":1.0})");
        score = static_cast<int>(get(c, paths::kCanvas, "Menu", "Score").asInt());
    }
    EXPECT_GE(score, target);
    // From here the test makes the taps itself, so the bot is switched off before the win card is
    // due.
    c.request(R"({"cmd":"bot","on":false})");
    // 3 s of game time; the last knock-out's slow-motion beat stretches them in real time.
    c.request(R"({"cmd":"advance","seconds":4.5})");
    EXPECT_TRUE(hostCalled(c, "ShowWin"));
    Value next = c.request(Value::Object{{"cmd", "tap"}, {"object", paths::kWinNextButton}});
    ASSERT_TRUE(next.find("ok")->asBool()) << next.dump();
    EXPECT_TRUE(hostCalled(c, "ShowStart"));
    c.request(R"({"cmd":"step","frames":12})");
    EXPECT_EQ(sceneIndex(c), 3);
    Value prefs = c.request(R"({"cmd":"prefs"})");
    // Winning level 1 stores 1 under levelmanager, while the scene on show is already 3, level 2.
    EXPECT_EQ(prefs.find("values")->find("levelmanager")->asInt(), 1);
    EXPECT_EQ(c.closeAndWait(), 0);
}

TEST(Play, ABrokenLevelFileNamesFileLineAndProblem) {
    // The process id in the folder's name keeps test processes running at the same time from
    // sharing, or deleting, each other's data.
    auto dir = std::filesystem::temp_directory_path() / ("ragbrawl-levels-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "levels");
    std::filesystem::create_directories(dir / "resources");
    {
        FILE* f = std::fopen((dir / "levels" / "level1.json").c_str(), "w");
        std::fputs("{\n  \"targetScore\": 2,\n  \"enemies\": [{\"kind\": \"dragon\"}]\n}\n", f);
        std::fclose(f);
    }
    // The game is a separate process that takes its environment when it is launched, so the
    // variable needs to be set only around the client's construction. Unsetting it at once keeps
    // later tests in this process on the usual data.
    setenv("RAGBRAWL_DATA", dir.c_str(), 1);
    AutomationClient c({"--scene", "2"});
    unsetenv("RAGBRAWL_DATA");
    c.request(R"({"cmd":"step","frames":1})");
    bool named = false;
    for (auto& e : c.eventsOf("log")) {
        const std::string& t = e.find("text")->asString();
        named |= t.find("level1.json:3:24: enemies[0].kind: unknown kind 'dragon'") != std::string::npos;
    }
    EXPECT_TRUE(named);
    EXPECT_EQ(c.closeAndWait(), 0) << "the game goes on";
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

TEST(Play, HelpRefillsHpAfterAWatchedVideo) {
    AutomationClient c({"--scene", "2"});
    c.request(R"({"cmd":"step","frames":5})");
    std::string hx = get(c, paths::kCanvas, "Menu", "hx").asString();
    ASSERT_FALSE(hx.empty());
    // Hp starts well below the full 10, so that a refill shows and an early one would be caught by
    // the check for 3 further down.
    EXPECT_TRUE(c.request({{"cmd", "set"}, {"object", hx}, {"component", "PlayerFall"}, {"field", "Hp"}, {"value", 3}})
                    .find("ok")->asBool());
    EXPECT_TRUE(c.request(Value::Object{{"cmd", "tap"}, {"object", paths::kHelpButton}}).find("ok")->asBool());
    // Opening the help card stops game time. It is expected back at 1 after the resume button is
    // tapped at the end, once the reward has arrived.
    EXPECT_EQ(c.request(R"({"cmd":"time_scale"})").find("time_scale")->asNumber(), 0.0);
    EXPECT_TRUE(c.request(Value::Object{{"cmd", "tap"}, {"object", paths::kTipConfirmButton}}).find("ok")->asBool());
    EXPECT_TRUE(hostCalled(c, "ShowVideo"));
    EXPECT_EQ(get(c, hx, "PlayerFall", "Hp").asInt(), 3) << "nothing before the video is watched";
    // The test plays the host's part here: this message reports the video as watched, and the
    // refill hangs on it, not on the ShowVideo call. A delivered count of 1 means exactly one
    // receiver took it.
    Value sent = c.request(R"({"cmd":"send_message","object":"Vorn_RewardManager","method":"RewardCallBack","value":""})");
    EXPECT_EQ(sent.find("delivered")->asInt(), 1);
    EXPECT_EQ(get(c, hx, "PlayerFall", "Hp").asInt(), 10);
    EXPECT_TRUE(c.request(Value::Object{{"cmd", "tap"}, {"object", paths::kPauseResumeButton}}).find("ok")->asBool());
    EXPECT_EQ(c.request(R"({"cmd":"time_scale"})").find("time_scale")->asNumber(), 1.0);
    EXPECT_EQ(c.closeAndWait(), 0);
}

TEST(Play, DeathOffersAReviveThatARewardedVideoGrants) {
    AutomationClient c({"--scene", "2"});
    c.request(R"({"cmd":"step","frames":5})");
    std::string hx = get(c, paths::kCanvas, "Menu", "hx").asString();
    // With 1 HP left a single punch is enough, which keeps the wait below short.
    c.request({{"cmd", "set"}, {"object", hx}, {"component", "PlayerFall"}, {"field", "Hp"}, {"value", 1}});
    // Standing still, the enemies come and punch.
    bool offered = false;
    // Up to 40 steps of 0.5 s give the enemies 20 s of game time to reach the fighter. The loop
    // stops as soon as the offer is up.
    for (int i = 0; i < 40 && !offered; ++i) {
        c.request(R"({"cmd":"advance","seconds":0.5})");
        Value panel = c.request(Value::Object{{"cmd", "find"}, {"name", paths::kTipPanel}});
        // Being found is not enough, since a panel can exist while hidden; it must be active as
        // well.
        offered = panel.find("found")->asBool() && panel.find("active")->asBool();
    }
    ASSERT_TRUE(offered) << "an enemy punch at 1 HP opens the revive offer";
    EXPECT_EQ(get(c, hx, "PlayerFall", "Hp").asInt(), 0);
    Value info = c.request(R"({"cmd":"get","object":"Vorn_TipeManager/TipPanel/Card/InfoText","component":"Text","field":"text"})");
    EXPECT_EQ(info.find("value")->asString(), "您已死亡，是否观看视频原地复活？");
    c.request(Value::Object{{"cmd", "tap"}, {"object", paths::kTipConfirmButton}});
    c.request(R"({"cmd":"send_message","object":"Vorn_RewardManager","method":"RewardCallBack","value":""})");
    EXPECT_EQ(get(c, hx, "PlayerFall", "Hp").asInt(), 10) << "revived with full HP";
    EXPECT_EQ(c.closeAndWait(), 0);
}

}  // namespace

namespace {

/// The last line of a program's output.
std::string lastLine(const std::string& out) {
    // One closing newline is left out before the search for the previous one. For "a\nb\n" end is
    // 3, the search from index 2 finds the newline at 1, and the result is "b". Output with no
    // earlier newline comes back whole, and empty output gives an empty string.
    auto end = out.size() && out.back() == '\n' ? out.size() - 1 : out.size();
    auto start = out.rfind('\n', end ? end - 1 : 0);
    return out.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

// A demo cut short by its frame count has not won every level: status 1, and its last line
// says which levels and why.
TEST(Play, TheBotDemoWinsTheArenaAndReportsIt) {
    auto r = e2e::run({"--headless", "--bot", "--scene", "2", "--frames", "900"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("level 1: won in "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" knock-outs, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" host calls, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" cards shown\n"), std::string::npos) << r.out;
    // Taken from the game's level count, so the expected summary stays right when levels are
    // added.
    const std::string n = std::to_string(e2e::levelCount());
    // A search with rfind from position 0 can match at position 0 alone, which makes this a
    // "starts with" test.
    EXPECT_EQ(lastLine(r.out).rfind("summary: 1/" + n + " won in ", 0), 0u) << r.out;
    EXPECT_NE(lastLine(r.out).find("; not won: levels 2-" + n + " not finished (the run stopped at --frames 900 in scene "),
              std::string::npos)
        << r.out;
}

// The demo fails where the game does: a host that refuses every call keeps it in level 1,
// and a level file that cannot be read is not played. Each run's last line says so; the
// error the game repeats at every tap is written once and then counted.
TEST(Play, TheDemoFailsWithWhyWhenALevelCannotBeWon) {
    {
        SCOPED_TRACE("--host none");
        auto r = e2e::run({"--headless", "--bot", "--host", "none", "--scene", "2", "--frames", "1500"});
        EXPECT_EQ(r.status, 1) << r.err;
        // The win is reached but the step to the next level needs the host's ShowStart. With that
        // call refused the game stays in scene 2 until the frames run out, and this error becomes
        // the reason given in the summary.
        const std::string refused = "Menu.nextLevel on Canvas: no host activity: cannot call ShowStart";
        EXPECT_NE(lastLine(r.out).find("not finished (the run stopped at --frames 1500 in scene 2 \"Level1\"; last error: " + refused + ")"),
                  std::string::npos)
            << r.out;
        const auto first = r.err.find(refused);
        ASSERT_NE(first, std::string::npos) << r.err;
        // Searching again from one character past the first hit finds any second copy. The repeats
        // must appear as the counted line checked next.
        EXPECT_EQ(r.err.find(refused, first + 1), std::string::npos) << "written once\n" << r.err;
        EXPECT_NE(r.err.find("[error] \u2026 (the same "), std::string::npos) << r.err;
    }
    {
        SCOPED_TRACE("an unreadable level1.json");
        // The test changes a data folder of its own. The stream that overwrites level1.json sits
        // in its own block, so the file is flushed and closed before the game is started.
        auto data = testing_support::oneLevelMore("unreadable-level");
        { std::ofstream(data.dir / "levels" / "level1.json", std::ios::trunc) << "\x01\x02 not a level"; }
        setenv("RAGBRAWL_DATA", data.dir.c_str(), 1);
        auto r = e2e::run({"--headless", "--bot", "--scene", "2", "--frames", "300"});
        unsetenv("RAGBRAWL_DATA");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(lastLine(r.out).find("; not won: level 1 could not load (" + (data.dir / "levels" / "level1.json").string() + ":1:1: "),
                  std::string::npos)
            << r.out;
        std::filesystem::remove_all(data.dir);
    }
}

}  // namespace

namespace {

/// Forward of a rotation [x,y,z,w] flattened onto the floor.
engine::Vec3 flatForward(const Value& rotation) {
    auto& a = rotation.asArray();
    engine::Quat q{float(a[0].asNumber()), float(a[1].asNumber()), float(a[2].asNumber()), float(a[3].asNumber())};
    engine::Vec3 f = q * engine::Vec3::forward();
    // Dropping the height and normalizing again keeps the camera's tilt from shortening the
    // heading: (0, -0.6, 0.8) becomes (0, 0, 0.8) and then (0, 0, 1). The camera must not look
    // straight down, as no heading would be left.
    f.y = 0;
    return f.normalized();
}

TEST(Play, SteeringAndPunchingByHandWinsTheArena) {
    AutomationClient c({"--scene", "2"});
    c.request(R"({"cmd":"step","frames":3})");
    int target = static_cast<int>(get(c, paths::kCanvas, "Menu", "targetScore").asInt());
    // Steering is relative to the camera's heading, as the player sees it.
    engine::Vec3 fwd = flatForward(*c.request(R"({"cmd":"find","name":"Main Camera"})").find("rotation"));
    // The order of the operands matters: up (0, 1, 0) crossed with forward (0, 0, 1) gives (1, 0,
    // 0), and swapping them would mirror the steering. Both axes are worked out once, so they hold
    // while the camera keeps its heading.
    engine::Vec3 right = engine::cross(engine::Vec3::up(), fwd);
    int score = 0;
    for (int i = 0; i < 600 && score < target; ++i) {  // at most 60 s of game time
        engine::Vec3 me = c.request(R"({"cmd":"find","name":"FixCoords"})").find("position")->asVec3();
        Value all = c.request(R"({"cmd":"find_all","name":"EnemyFall"})");
        // Larger than any distance in an arena, so a value still at 1e9 after the loop means no
        // enemy is standing. Then no steering or punch is sent, and time just moves on.
        float best = 1e9f;
        engine::Vec3 aim;
        for (auto& o : all.find("objects")->asArray()) {
            std::string path = o.find("path")->asString();
            if (!get(c, path, "CapsuleCollider", "enabled").asBool()) continue;  // down or out
            engine::Vec3 p = o.find("position")->asVec3();
            // Distance is measured on the floor plane, so a difference in height between the two
            // bodies does not count.
            float d = engine::distance({p.x, 0, p.z}, {me.x, 0, me.z});
            if (d < best) {
                best = d;
                aim = p;
            }
        }
        if (best < 1e9f) {
            engine::Vec3 dir = engine::Vec3{aim.x - me.x, 0, aim.z - me.z}.normalized();
            // Within 1.3 of the enemy the stick is barely pushed, which keeps the fighter turned
            // towards it without running past while the punches are thrown.
            float k = best < 1.3f ? 0.15f : 1.0f;
            // The world direction is split into the camera's right and forward parts. With forward
            // (0, 0, 1) and right (1, 0, 0), a direction of (0.6, 0, 0.8) gives x 0.6 and y 0.8,
            // or 0.09 and 0.12 up close. Unit vectors keep both within the range steer accepts.
            c.request({{"cmd", "steer"}, {"x", engine::dot(dir, right) * k}, {"y", engine::dot(dir, fwd) * k}});
            if (best < 1.3f) c.request(R"({"cmd":"key","key":"F"})");
        }
        c.request(R"({"cmd":"advance","seconds":0.1})");
        score = static_cast<int>(get(c, paths::kCanvas, "Menu", "Score").asInt());
    }
    EXPECT_GE(score, target) << "steering and punching knocked out the level's target";
    EXPECT_EQ(c.closeAndWait(), 0);
}

}  // namespace

// A fighter who stands still at the spawn for 30 s is beaten about but never rung out: every
// spawn has a wall (or plenty of floor) behind it, and knock-backs always go backwards.
class StandStill : public ::testing::TestWithParam<int> {};

TEST_P(StandStill, AFighterStandingAtTheSpawnForThirtySecondsIsNotRungOut) {
    int level = GetParam();
    // Each level gets its own fixed seed, so a failure can be run again: level 1 is scene 2 with
    // seed 41.
    AutomationClient c({"--scene", std::to_string(level + 1), "--seed", std::to_string(40 + level)});
    Value r = c.request(R"({"cmd":"advance","seconds":30,"dt":0.0333})");
    ASSERT_TRUE(r.find("ok")->asBool()) << r.dump();
    for (auto& e : c.eventsOf("log")) {
        const std::string& t = e.find("text")->asString();
        EXPECT_EQ(t.find("掉落死亡"), std::string::npos) << "level " << level;
        EXPECT_EQ(t.find("死亡空气墙"), std::string::npos) << "level " << level;
    }
    Value hips = c.request(R"({"cmd":"find","name":"Fighter/Body/Hips"})");
    ASSERT_TRUE(hips.find("found")->asBool());
    // Catches a fall that logged neither of the texts above.
    EXPECT_GT(hips.find("position")->asVec3().y, -1.0f) << "level " << level << ": still on the floor";
    EXPECT_EQ(c.closeAndWait(), 0);
}

// Range leaves out its end, hence the + 1 to include the last level. The lambda names the cases
// Level1, Level2 and so on.
INSTANTIATE_TEST_SUITE_P(Levels, StandStill, ::testing::Range(1, e2e::levelCount() + 1), [](const auto& i) { return "Level" + std::to_string(i.param); });

TEST(Play, AnEnemyOffTheNavigationMeshIsALevelFileErrorNamingIt) {
    auto dir = std::filesystem::temp_directory_path() / ("ragbrawl-offmesh-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "levels");
    std::filesystem::create_directories(dir / "resources");
    {
        FILE* f = std::fopen((dir / "levels" / "level1.json").c_str(), "w");
        std::fputs(R"({"targetScore": 2, "fighter": {"hp": 5, "spawn": [0, 0, -2]},
 "arena": [{"kind": "floor", "center": [0, -0.25, 0], "size": [10, 0.5, 10]}],
 "enemies": [{"spawn": [1, 0, 2]}, {"spawn": [30, 0, 30]}],
 "zones": [{"kind": "fall", "center": [0, -6, 0], "size": [80, 2, 80]}]}
)",
                   f);
        std::fclose(f);
    }
    setenv("RAGBRAWL_DATA", dir.c_str(), 1);
    AutomationClient c({"--scene", "2"});
    unsetenv("RAGBRAWL_DATA");
    c.request(R"({"cmd":"step","frames":2})");
    int named = 0;
    for (auto& e : c.eventsOf("log"))
        named += e.find("text")->asString().find("level1.json:3:46: enemies[1]: spawn (30, 0, 30) is not on the navigation mesh") !=
                 std::string::npos;
    // Exactly one error is wanted: the well-placed enemy is not blamed and the bad one is not
    // reported twice.
    EXPECT_EQ(named, 1);
    EXPECT_FALSE(c.request(R"({"cmd":"find","component":"PlayerController"})").find("found")->asBool()) << "no level to play";
    EXPECT_EQ(c.closeAndWait(), 0) << "the game goes on";
    std::filesystem::remove_all(dir);
}
