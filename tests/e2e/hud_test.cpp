// The level's HUD as the player reads it in a fight: the HP as a number, and what a blow took.
#include <gtest/gtest.h>

#include "automation_client.h"
#include "startup_steps.h"

using e2e::AutomationClient;
using engine::Value;

namespace {

constexpr const char* kHpText = "Canvas/HpText";
constexpr const char* kHpLost = "Canvas/HpBar/HpLost";

std::string hpText(AutomationClient& c) { return e2e::readField(c, kHpText, "Text", "text").asString(); }

float lostAlpha(AutomationClient& c) { return static_cast<float>(e2e::readField(c, kHpLost, "Image", "color").asArray()[3].asNumber()); }

// A blow (the diagnostic key T takes 1 HP as an enemy's jab does) shows at once in the number,
// and the part of the bar it took stays lit a moment, then fades off.
TEST(Hud, TheHpNumberFollowsEachBlowAndTheLostPartFades) {
    AutomationClient c({"--scene", "2", "--host", "script"});
    c.request(R"({"cmd":"advance","seconds":0.5})");
    EXPECT_EQ(hpText(c), "10/10");
    EXPECT_FALSE(e2e::shown(c, kHpLost));
    c.request(R"({"cmd":"key","key":"T"})");
    c.request(R"({"cmd":"step","frames":2})");
    EXPECT_EQ(hpText(c), "9/10");
    ASSERT_TRUE(e2e::shown(c, kHpLost)) << "the lost tenth is lit";
    auto lo = e2e::readField(c, kHpLost, "RectTransform", "anchorMin").asArray()[0].asNumber();
    auto hi = e2e::readField(c, kHpLost, "RectTransform", "anchorMax").asArray()[0].asNumber();
    EXPECT_NEAR(lo, 0.9, 1e-4);
    EXPECT_NEAR(hi, 1.0, 1e-4);
    EXPECT_FLOAT_EQ(lostAlpha(c), 1.0f);
    // Two more blows while it is lit: one loss from where the bar stood.
    c.request(R"({"cmd":"key","key":"T"})");
    c.request(R"({"cmd":"step","frames":2})");
    c.request(R"({"cmd":"key","key":"T"})");
    c.request(R"({"cmd":"step","frames":2})");
    EXPECT_EQ(hpText(c), "7/10");
    EXPECT_NEAR(e2e::readField(c, kHpLost, "RectTransform", "anchorMin").asArray()[0].asNumber(), 0.7, 1e-4);
    EXPECT_NEAR(e2e::readField(c, kHpLost, "RectTransform", "anchorMax").asArray()[0].asNumber(), 1.0, 1e-4);
    c.request(R"({"cmd":"advance","seconds":0.6})");
    float fading = lostAlpha(c);
    EXPECT_GT(fading, 0.0f);
    EXPECT_LT(fading, 1.0f) << "fading";
    c.request(R"({"cmd":"advance","seconds":0.6})");
    EXPECT_FALSE(e2e::shown(c, kHpLost)) << "gone";
    // The refill brings the number back up; nothing lost is shown.
    c.request(R"({"cmd":"key","key":"W"})");
    c.request(R"({"cmd":"step","frames":2})");
    EXPECT_EQ(hpText(c), "10/10");
    EXPECT_FALSE(e2e::shown(c, kHpLost));
    EXPECT_EQ(c.closeAndWait(), 0);
}

}  // namespace
