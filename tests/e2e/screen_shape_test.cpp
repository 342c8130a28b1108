// A level on a phone's screen shapes, as automation sets them: 21:9 with a notch and a home bar,
// and a portrait window. The controls stay in the layout area, clear of each other, and a
// finger on one still presses it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>

#include "automation_client.h"
#include "startup_steps.h"

using e2e::AutomationClient;
using e2e::Box;
using e2e::rectOf;
using engine::Value;

namespace {

Box boxOf(const Value& v) {
    auto& a = v.asArray();
    return {static_cast<float>(a[0].asNumber()), static_cast<float>(a[1].asNumber()), static_cast<float>(a[2].asNumber()),
            static_cast<float>(a[3].asNumber())};
}

// Edges that touch are not an overlap, nor is half a pixel of rounding.
bool overlaps(const Box& a, const Box& b) {
    constexpr float k = 0.5f;
    return a.x + k < b.x + b.w && b.x + k < a.x + a.w && a.y + k < b.y + b.h && b.y + k < a.y + a.h;
}

/// Width and height from a PNG's header.
std::pair<int, int> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return {be(16), be(20)};
}

bool same(const Box& a, const Box& b) {
    auto near = [](float x, float y) { return std::abs(x - y) < 0.01f; };
    return near(a.x, b.x) && near(a.y, b.y) && near(a.w, b.w) && near(a.h, b.h);
}

bool inside(const Box& r, const Box& area) {
    constexpr float kSlack = 0.5f;
    return r.x >= area.x - kSlack && r.y >= area.y - kSlack && r.x + r.w <= area.x + area.w + kSlack && r.y + r.h <= area.y + area.h + kSlack;
}

const char* const kHud[] = {"Canvas/HpBar",          "Canvas/HpText",            "Canvas/Objective",         "Canvas/LevelLabel",
                            "Canvas/Controls/Stick", "Canvas/Controls/PunchButton", "Canvas/Controls/GrabButton",
                            "Canvas/Controls/JumpButton", "Canvas/Controls/PauseButton", "Canvas/Controls/HelpButton",
                            "Canvas/Controls/PowerUpButton", "Canvas/Controls/MusicButton"};

TEST(ScreenShape, ALevelOnANotchedWideScreenAndInAPortraitWindowKeepsItsControlsApartAndInside) {
    AutomationClient c({"--scene", "2"});
    c.request(R"({"cmd":"step","frames":5})");
    struct Shape {
        const char* name;
        int w, h;
        int left, top, right, bottom;
    };
    for (const Shape& s : {Shape{"21:9 notched", 2520, 1080, 120, 0, 60, 42}, Shape{"portrait", 1080, 1920, 0, 110, 0, 60}}) {
        SCOPED_TRACE(s.name);
        Value screen = c.request(Value::Object{{"cmd", "screen"}, {"width", s.w}, {"height", s.h}});
        ASSERT_TRUE(screen.find("ok")->asBool()) << screen.dump();
        Value inset = c.request(Value::Object{
            {"cmd", "safe_area"}, {"left", s.left}, {"top", s.top}, {"right", s.right}, {"bottom", s.bottom}});
        ASSERT_TRUE(inset.find("ok")->asBool()) << inset.dump();
        EXPECT_TRUE(same(boxOf(*inset.find("safe_area")), Box{float(s.left), float(s.top), float(s.right), float(s.bottom)}));
        Box area = boxOf(*inset.find("layout_area"));
        c.request(R"({"cmd":"step","frames":1})");
        std::vector<Box> boxes;
        for (const char* path : kHud) {
            Box b = rectOf(c, path);
            EXPECT_TRUE(inside(b, area)) << path << " lies outside the layout area";
            for (std::size_t i = 0; i < boxes.size(); ++i)
                EXPECT_FALSE(overlaps(b, boxes[i])) << path << " overlaps " << kHud[i];
            boxes.push_back(b);
        }
    }
    // A picture is taken at the screen's size, and taking it changes nothing of the layout.
    std::string shot = (std::filesystem::temp_directory_path() / ("ragbrawl-shape-" + std::to_string(::getpid()) + ".png")).string();
    ASSERT_TRUE(c.request(Value::Object{{"cmd", "screenshot"}, {"path", shot}}).find("ok")->asBool());
    Value after = c.request(R"({"cmd":"safe_area"})");
    // The portrait screen less its inset, 1080×1750, holds a 4:3 band of 1080×810 across its middle.
    EXPECT_TRUE(same(boxOf(*after.find("layout_area_pixels")), {0, 580, 1080, 810})) << after.dump();
    EXPECT_EQ(pngSize(shot), (std::pair<int, int>{1080, 1920}));
    std::filesystem::remove(shot);
    // A finger on the pause button, where find says it is, pauses.
    e2e::fingerTap(c, "Canvas/Controls/PauseButton");
    EXPECT_TRUE(e2e::shown(c, "Canvas/PausePanel"));
    EXPECT_EQ(c.closeAndWait(), 0);
}

TEST(ScreenShape, BadShapesAndInsetsAreRefusedWithOneLine) {
    AutomationClient c;
    for (const char* bad : {R"({"cmd":"safe_area","left":-1,"top":0,"right":0,"bottom":0})",
                            R"({"cmd":"safe_area","left":20000,"top":0,"right":0,"bottom":0})",
                            R"({"cmd":"safe_area","left":10,"top":0})", R"({"cmd":"safe_area","left":"a","top":0,"right":0,"bottom":0})",
                            R"({"cmd":"screen","width":10,"height":720})", R"({"cmd":"screen","width":1280.5,"height":720})",
                            R"({"cmd":"screen","width":1280})"}) {
        SCOPED_TRACE(bad);
        Value r = c.request(bad);
        EXPECT_FALSE(r.find("ok")->asBool());
        EXPECT_FALSE(r.find("error")->asString().empty());
    }
    // Nothing refused changed anything; with no arguments each only says how things stand.
    Value now = c.request(R"({"cmd":"safe_area"})");
    EXPECT_TRUE(same(boxOf(*now.find("safe_area")), {0, 0, 0, 0})) << now.dump();
    EXPECT_TRUE(same(boxOf(*now.find("layout_area")), {0, 0, 1280, 720})) << now.dump();
    auto& screen = now.find("screen")->asArray();
    EXPECT_EQ(screen[0].asNumber(), 1280);
    EXPECT_EQ(screen[1].asNumber(), 720);
    EXPECT_EQ(c.closeAndWait(), 0);
}

}  // namespace
