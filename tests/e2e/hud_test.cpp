// The level's HUD as the player reads it in a fight: the HP as a number, and what a blow took.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "automation_client.h"
#include "engine/core/math.h"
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

engine::Vec3 vec3(const Value& v) {
    auto& a = v.asArray();
    return {static_cast<float>(a[0].asNumber()), static_cast<float>(a[1].asNumber()), static_cast<float>(a[2].asNumber())};
}

/// Where the camera shows a world point, worked out here from its pose and field of view
/// (headless: a 1280×720 screen): x, y in pixels from the top left, z the distance in front.
engine::Vec3 onScreen(AutomationClient& c, engine::Vec3 world) {
    Value cam = c.request(R"({"cmd":"find","component":"Camera"})");
    auto& r = cam.find("rotation")->asArray();
    engine::Quat q{static_cast<float>(r[0].asNumber()), static_cast<float>(r[1].asNumber()), static_cast<float>(r[2].asNumber()),
                   static_cast<float>(r[3].asNumber())};
    std::string path = cam.find("path")->asString();
    double fov = e2e::readField(c, path, "Camera", "fieldOfView").asNumber();
    engine::Vec3 d = world - vec3(*cam.find("position"));
    double th = std::tan(fov * 3.14159265358979 / 360.0), aspect = 1280.0 / 720.0;
    double z = engine::dot(d, q * engine::Vec3::forward());
    double nx = engine::dot(d, q * engine::Vec3::right()) / (z * th * aspect), ny = engine::dot(d, q * engine::Vec3::up()) / (z * th);
    return {static_cast<float>((nx + 1) * 640), static_cast<float>((1 - ny) * 360), static_cast<float>(z)};
}

bool overlaps(const e2e::Box& a, const e2e::Box& b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }

}  // namespace

// Level 6 spreads its six enemies round a wide arena: the camera keeps some out of view. Every
// one standing out of view has its mark at the screen's edge, on the side it stands, off the
// controls; one in view (or out for good) has none. Looked at through a fight the bot plays.
TEST(Hud, AnEnemyOutOfViewHasAMarkPointingAtItAndNoneWhileInView) {
    AutomationClient c({"--scene", "7", "--host", "script"});
    // A notch on the left and rounded corners at the bottom: the marks keep out of them.
    Value shape = c.request(R"({"cmd":"safe_area","left":90,"top":0,"right":40,"bottom":30})");
    auto& la = shape.find("layout_area")->asArray();
    e2e::Box area{static_cast<float>(la[0].asNumber()), static_cast<float>(la[1].asNumber()), static_cast<float>(la[2].asNumber()),
                  static_cast<float>(la[3].asNumber())};
    c.request(R"({"cmd":"advance","seconds":1})");
    std::vector<e2e::Box> controls;
    for (const char* b : {"Stick", "PunchButton", "GrabButton", "JumpButton", "PauseButton", "HelpButton", "PowerUpButton", "MusicButton"})
        controls.push_back(e2e::rectOf(c, std::string("Canvas/Controls/") + b));
    int marked = 0, inView = 0;
    for (int look = 0; look < 12; ++look) {
        if (look == 1) c.request(R"({"cmd":"bot","on":true})");
        if (look > 0) c.request(R"({"cmd":"advance","seconds":2.5})");
        if (c.request(R"({"cmd":"scene"})").find("held")->asBool()) continue;  // a panel up hides them all
        for (int n = 1; n <= 6; ++n) {
            std::string mark = "MarkCanvas/Marks/Mark" + std::to_string(n);
            std::string enemy = e2e::readField(c, mark, "EnemyMark", "target").asString();
            ASSERT_FALSE(enemy.empty()) << mark;
            std::string hips = e2e::readField(c, enemy, "EnemyFall", "hips").asString();
            bool standing = e2e::readField(c, enemy, "EnemyFall", "Hp").asInt() > 0 && e2e::shown(c, enemy);
            engine::Vec3 hipsAt = vec3(*c.request(R"({"cmd":"find","name":")" + hips + R"("})").find("position"));
            engine::Vec3 p = onScreen(c, hipsAt + engine::Vec3{0, 0.3f, 0});
            // A hair inside or out of the edge is either: the mark's own test rounds otherwise.
            bool clearlyIn = p.z > 0.5f && p.x > 2 && p.x < 1278 && p.y > 2 && p.y < 718;
            bool clearlyOut = p.z < 0 || p.x < -2 || p.x > 1282 || p.y < -2 || p.y > 722;
            bool shown = e2e::shown(c, mark);
            SCOPED_TRACE(mark + " at look " + std::to_string(look));
            if (!standing || clearlyIn) {
                EXPECT_FALSE(shown) << "in view or out for good: no mark";
                if (standing) ++inView;
                continue;
            }
            if (!clearlyOut) continue;
            ASSERT_TRUE(shown) << "out of view at (" << p.x << ", " << p.y << ", " << p.z << "): a mark";
            ++marked;
            e2e::Box r = e2e::rectOf(c, mark);
            double mx = r.x + r.w / 2 - 640, my = r.y + r.h / 2 - 360;
            double ex = p.x - 640, ey = p.y - 360;
            if (p.z < 0) ex = -ex, ey = -ey;  // behind: the picture's turned round
            double cosine = (mx * ex + my * ey) / (std::hypot(mx, my) * std::hypot(ex, ey));
            EXPECT_GT(cosine, 0.5) << "the mark lies on the enemy's side of the screen";
            EXPECT_TRUE(r.x < area.x + 90 || r.x + r.w > area.x + area.w - 90 || r.y < area.y + 90 || r.y + r.h > area.y + area.h - 90)
                << "at the screen's edge";
            EXPECT_TRUE(r.x >= area.x && r.y >= area.y && r.x + r.w <= area.x + area.w && r.y + r.h <= area.y + area.h)
                << "inside the safe area";
            for (auto& b : controls) EXPECT_FALSE(overlaps(r, b)) << "off the controls";
        }
    }
    EXPECT_GT(marked, 0) << "an enemy was out of view at some look";
    EXPECT_GT(inView, 0) << "and one in view";
    EXPECT_EQ(c.closeAndWait(), 0);
}
