// A screen over a running level holds it: while the healthy-gaming reminder or a host's card is
// up, nobody moves and nobody is hurt, and afterwards the fight goes on where it was, at full
// speed.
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

/// What the fight looks like now: the fighter's HP and hips, every enemy's hit body.
struct Fight {
    long long hp = 0;
    std::vector<engine::Vec3> bodies;
};

Fight fightNow(AutomationClient& c, const std::string& hx) {
    Fight f;
    f.hp = e2e::readField(c, hx, "PlayerFall", "Hp").asInt();
    f.bodies.push_back(c.request(R"({"cmd":"find","name":"FixCoords"})").find("position")->asVec3());
    Value all = c.request(R"({"cmd":"find_all","name":"EnemyFall"})");
    for (auto& o : all.find("objects")->asArray()) f.bodies.push_back(o.find("position")->asVec3());
    return f;
}

void expectSame(const Fight& a, const Fight& b, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(a.hp, b.hp) << "nobody is hurt while held";
    ASSERT_EQ(a.bodies.size(), b.bodies.size());
    for (std::size_t i = 0; i < a.bodies.size(); ++i)
        EXPECT_LT(engine::distance(a.bodies[i], b.bodies[i]), 1e-4f) << "body " << i << " moved while held";
}

bool anyMoved(const Fight& a, const Fight& b) {
    for (std::size_t i = 0; i < a.bodies.size() && i < b.bodies.size(); ++i)
        if (engine::distance(a.bodies[i], b.bodies[i]) > 0.01f) return true;
    return false;
}

Value sceneOf(AutomationClient& c) { return c.request(R"({"cmd":"scene"})"); }

/// A level a few seconds in, the enemies on their way, the fighter with HP to lose.
std::string intoTheFight(AutomationClient& c) {
    c.request(R"({"cmd":"step","frames":3})");
    std::string hx = e2e::readField(c, paths::kCanvas, "Menu", "hx").asString();
    c.request(Value::Object{{"cmd", "set"}, {"object", hx}, {"component", "PlayerFall"}, {"field", "Hp"}, {"value", 9}});
    c.request(R"({"cmd":"advance","seconds":5})");
    return hx;
}

TEST(Hold, TheReminderHoldsLevel3UntilItsPauseIsContinued) {
    AutomationClient c({"--scene", "4"});
    std::string hx = intoTheFight(c);
    // The reminder falls due as its timer would call it.
    Value r = c.request(R"({"cmd":"call","object":"Vorn_PausePanelManager","component":"Vorn_PausePanelManager","method":"ShowTip"})");
    ASSERT_TRUE(r.find("ok")->asBool()) << r.dump();
    c.request(R"({"cmd":"step","frames":2})");
    ASSERT_TRUE(e2e::shown(c, paths::kReminderPanel));
    Fight before = fightNow(c, hx);
    double gameTime = sceneOf(c).find("game_time")->asNumber();
    c.request(R"({"cmd":"advance","seconds":10})");
    expectSame(before, fightNow(c, hx), "10 s under the reminder");
    Value s = sceneOf(c);
    EXPECT_TRUE(s.find("held")->asBool());
    EXPECT_EQ(s.find("time_scale")->asNumber(), 1.0) << "the hold leaves the time scale alone";
    EXPECT_EQ(s.find("game_time")->asNumber(), gameTime);

    e2e::fingerTap(c, paths::kReminderOkButton);
    ASSERT_TRUE(e2e::shown(c, paths::kPromoPausePanel));
    EXPECT_EQ(sceneOf(c).find("time_scale")->asNumber(), 0.0) << "the promotion pause after 好的";
    c.request(R"({"cmd":"advance","seconds":2.1})");
    e2e::fingerTap(c, paths::kPromoContinueButton);
    c.request(R"({"cmd":"step","frames":1})");  // the frame after the tap runs free
    EXPECT_FALSE(e2e::shown(c, paths::kPromoPausePanel));
    s = sceneOf(c);
    EXPECT_EQ(s.find("time_scale")->asNumber(), 1.0);
    EXPECT_FALSE(s.find("held")->asBool());
    Fight resumed = fightNow(c, hx);
    double from = s.find("game_time")->asNumber();
    c.request(R"({"cmd":"advance","seconds":1})");
    EXPECT_NEAR(sceneOf(c).find("game_time")->asNumber() - from, 1.0, 0.05) << "the fight runs at full speed again";
    EXPECT_TRUE(anyMoved(resumed, fightNow(c, hx)));
    EXPECT_EQ(c.closeAndWait(), 0);
}

TEST(Hold, ASimHostCardHoldsTheFightAndGivesItBackWhereItWas) {
    AutomationClient c({"--scene", "4", "--host", "sim", "--sim-ads", "all"});
    std::string hx = intoTheFight(c);
    e2e::waitWhileAway(c);
    // A punch button's placement: the host's card covers the game.
    e2e::fingerTap(c, paths::kPunchButton);
    c.request(R"({"cmd":"step","frames":1})");  // the card goes up at the next frame
    ASSERT_TRUE(sceneOf(c).find("away")->asBool()) << "the card is another activity over the game";
    ASSERT_TRUE(e2e::shown(c, "SimHost/AdCard"));
    Fight before = fightNow(c, hx);
    double gameTime = sceneOf(c).find("game_time")->asNumber();
    c.request(R"({"cmd":"advance","seconds":1})");
    expectSame(before, fightNow(c, hx), "under the card");
    EXPECT_EQ(sceneOf(c).find("game_time")->asNumber(), gameTime);
    e2e::waitWhileAway(c);
    Value s = sceneOf(c);
    EXPECT_FALSE(s.find("away")->asBool());
    EXPECT_EQ(s.find("time_scale")->asNumber(), 1.0);
    EXPECT_FALSE(e2e::shown(c, paths::kPausePanel)) << "back into the fight, not a pause";
    c.request(R"({"cmd":"advance","seconds":1})");
    EXPECT_NEAR(sceneOf(c).find("game_time")->asNumber() - s.find("game_time")->asNumber(), 1.0, 0.05);
    EXPECT_EQ(c.closeAndWait(), 0);
}

// 好的 on the reminder asks the host for its placements: its card covers the promotion pause and
// takes the taps while it is up (none reaches the game); 2.6 s after 好的, the card gone, the
// pause's 继续游戏 takes the first tap: its 2 s lock ran on under the card.
TEST(Hold, TheHostsCardAndThePromotionPauseAgreeOnWhoTakesTheTap) {
    AutomationClient c({"--scene", "4", "--host", "sim", "--sim-ads", "all"});
    intoTheFight(c);
    e2e::waitWhileAway(c);
    c.request(R"({"cmd":"call","object":"Vorn_PausePanelManager","component":"Vorn_PausePanelManager","method":"ShowTip"})");
    c.request(R"({"cmd":"step","frames":2})");
    e2e::Box cont = e2e::rectOf(c, paths::kPromoContinueButton);
    e2e::fingerTap(c, paths::kReminderOkButton);
    // Frames count the time away too, each 1/60 s; the tap was taken in the last one.
    auto frame = [&] { return c.request(R"({"cmd":"step","frames":1})").find("frame")->asInt(); };
    long long ok = frame() - 1;
    ASSERT_TRUE(sceneOf(c).find("away")->asBool()) << "the placement's card covers the game";
    Value card = c.request(Value::Object{{"cmd", "find"}, {"name", "SimHost/AdCard"}});
    ASSERT_TRUE(card.find("drawn")->asBool());
    EXPECT_EQ(card.find("rect")->dump(), "[0.0,0.0,1280.0,720.0]") << "an interstitial covers the screen";
    // A finger where 继续游戏 lies under the card: the card has it, the pause stays.
    e2e::finger(c, 0, "down", cont.cx(), cont.cy());
    c.request(R"({"cmd":"step","frames":1})");
    e2e::finger(c, 0, "up", cont.cx(), cont.cy());
    c.request(R"({"cmd":"step","frames":1})");
    e2e::waitWhileAway(c);
    EXPECT_TRUE(e2e::shown(c, paths::kPromoPausePanel)) << "the tap on the card did not reach the pause under it";
    double since = static_cast<double>(frame() - ok) / 60.0;
    ASSERT_LT(since, 2.6);
    c.request(Value::Object{{"cmd", "advance"}, {"seconds", 2.6 - since}});
    e2e::fingerTap(c, paths::kPromoContinueButton);
    c.request(R"({"cmd":"step","frames":1})");
    EXPECT_FALSE(e2e::shown(c, paths::kPromoPausePanel)) << "继续游戏 took the tap 2.6 s after 好的";
    EXPECT_EQ(sceneOf(c).find("time_scale")->asNumber(), 1.0);
    EXPECT_EQ(c.closeAndWait(), 0);
}

}  // namespace
