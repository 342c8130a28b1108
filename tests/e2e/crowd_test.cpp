// A crowd in the real level scenes, through the automation protocol: a fighter who gets up has
// its moment on its feet, also after a paid revive among four enemies, and the crowd swings no
// more at once than the level lets it.
#include <gtest/gtest.h>

#include "automation_client.h"
#include "scenes/paths.h"

using e2e::AutomationClient;
using engine::Value;
namespace paths = scenes::paths;

namespace {

constexpr double kLook = 0.05;  // seconds of game time between looks

Value get(AutomationClient& c, const std::string& object, const std::string& component, const std::string& field) {
    Value r = c.request({{"cmd", "get"}, {"object", object}, {"component", component}, {"field", field}});
    EXPECT_TRUE(r.find("ok")->asBool()) << r.dump();
    return r.find("value") ? *r.find("value") : Value();
}

/// Watches the fighter stand and fall: its hit volume is off while it lies down.
struct Watch {
    AutomationClient& c;
    std::string hit;  ///< the object with PlayerFall
    int swingers = 0;
    double grace = 0;
    int looks = 0, rose = -1, rises = 0, falls = 0, mostTurns = 0;
    bool up = true;

    Watch(AutomationClient& c, std::string hit) : c(c), hit(std::move(hit)) {
        swingers = static_cast<int>(get(c, "Crowd", "CrowdTurns", "swingersAtOnce").asInt());
        grace = get(c, "Crowd", "CrowdTurns", "riseGrace").asNumber();
    }
    void look() {
        c.request(Value::Object{{"cmd", "advance"}, {"seconds", kLook}});
        ++looks;
        bool now = get(c, hit, "CapsuleCollider", "enabled").asBool();
        if (now && !up) rose = looks, ++rises;
        if (!now && up) {
            ++falls;
            if (rose >= 0) {
                EXPECT_GE((looks - rose) * kLook, grace - 1e-6) << "knocked down again soon after a rise, at " << looks * kLook << " s";
            }
            rose = -1;
        }
        up = now;
        mostTurns = std::max(mostTurns, static_cast<int>(get(c, "Crowd", "CrowdTurns", "turnsTaken").asInt()));
    }
    double seconds() const { return looks * kLook; }
};

TEST(CrowdInScene, AfterAPaidReviveAmongTheCrowdTheFighterGetsUpAndIsNotBeatenStraightDown) {
    AutomationClient c({"--scene", "5"});  // level 4: four enemies, taking turns
    c.request(R"({"cmd":"step","frames":5})");
    std::string hx = get(c, paths::kCanvas, "Menu", "hx").asString();
    c.request({{"cmd", "set"}, {"object", hx}, {"component", "PlayerFall"}, {"field", "Hp"}, {"value", 1}});
    bool offered = false;
    for (int i = 0; i < 80 && !offered; ++i) {
        c.request(R"({"cmd":"advance","seconds":0.5})");
        Value panel = c.request(Value::Object{{"cmd", "find"}, {"name", paths::kTipPanel}});
        offered = panel.find("found")->asBool() && panel.find("active")->asBool();
    }
    ASSERT_TRUE(offered);
    c.request(Value::Object{{"cmd", "tap"}, {"object", paths::kTipConfirmButton}});
    c.request(R"({"cmd":"send_message","object":"Vorn_RewardManager","method":"RewardCallBack","value":""})");
    const int revived = static_cast<int>(get(c, hx, "PlayerFall", "Hp").asInt());
    Watch w(c, hx);
    while (w.seconds() < 11) w.look();
    EXPECT_GE(w.rises, 1) << "it got up";
    // Once down it lies 2 s, then has its moment before the next swing: no more than one HP
    // every 3.2 s or so (it was five in these 11 s when the crowd swung at once).
    EXPECT_LE(revived - get(c, hx, "PlayerFall", "Hp").asInt(), 3);
    EXPECT_LE(w.mostTurns, w.swingers);
    EXPECT_EQ(c.closeAndWait(), 0);
}

TEST(CrowdInScene, TheLastLevelStillBeatsAFighterWhoStandsStillWithinNinetySeconds) {
    AutomationClient c({"--scene", "7"});
    c.request(R"({"cmd":"step","frames":5})");
    std::string hx = get(c, paths::kCanvas, "Menu", "hx").asString();
    Watch w(c, hx);
    while (w.seconds() < 90 && get(c, hx, "PlayerFall", "Hp").asInt() > 0) w.look();
    EXPECT_LE(get(c, hx, "PlayerFall", "Hp").asInt(), 0) << "still standing after " << w.seconds() << " s";
    EXPECT_GE(w.rises, 3);
    EXPECT_EQ(w.mostTurns, w.swingers) << "the crowd used every turn it had";
    EXPECT_EQ(c.closeAndWait(), 0);
}

}  // namespace
