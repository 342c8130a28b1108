// Small steps shared by the end-to-end tests: reading fields and prefs, and going through the
// start-up scene (consent, home canvas, loading, "进入游戏") as a player does.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "automation_client.h"

namespace e2e {

inline engine::Value readField(AutomationClient& c, const std::string& object, const std::string& component, const std::string& field) {
    engine::Value r =
        c.request(R"({"cmd":"get","object":")" + object + R"(","component":")" + component + R"(","field":")" + field + R"("})");
    EXPECT_TRUE(r.find("ok")->asBool()) << r.dump();
    return r.find("value") ? *r.find("value") : engine::Value();
}

inline int currentScene(AutomationClient& c) { return static_cast<int>(c.request(R"({"cmd":"scene"})").find("index")->asInt()); }

/// The object exists and is shown.
inline bool shown(AutomationClient& c, const std::string& path) {
    engine::Value r = c.request(R"({"cmd":"find","name":")" + path + R"("})");
    return r.find("found")->asBool() && r.find("active_in_hierarchy")->asBool();
}

inline long long prefs(AutomationClient& c, const std::string& key) {
    engine::Value r = c.request(R"({"cmd":"prefs"})");
    const engine::Value* v = r.find("values")->find(key);
    return v ? v->asInt() : -1;
}

/// A UI object's rectangle in the reference frame fingers use.
struct Box {
    float x, y, w, h;
    float cx() const { return x + w / 2; }
    float cy() const { return y + h / 2; }
};

inline Box rectOf(AutomationClient& c, const std::string& path) {
    engine::Value r = c.request(engine::Value::Object{{"cmd", "find"}, {"name", path}});
    const engine::Value* rect = r.find("rect");
    if (!rect) {
        ADD_FAILURE() << path << " has no rectangle: " << r.dump();
        return {0, 0, 0, 0};
    }
    auto& a = rect->asArray();
    return {static_cast<float>(a[0].asNumber()), static_cast<float>(a[1].asNumber()), static_cast<float>(a[2].asNumber()),
            static_cast<float>(a[3].asNumber())};
}

/// One finger report, as a touch screen sends it.
inline void finger(AutomationClient& c, int id, const char* action, float x, float y) {
    engine::Value r = c.request(engine::Value::Object{{"cmd", "finger"}, {"finger", id}, {"action", action}, {"x", x}, {"y", y}});
    EXPECT_TRUE(r.find("ok")->asBool()) << r.dump();
}

/// Steps while a host's card or video holds the game (what a player waits out too).
inline void waitWhileAway(AutomationClient& c) {
    for (int i = 0; i < 100 && c.request(R"({"cmd":"scene"})").find("away")->asBool(); ++i) c.request(R"({"cmd":"step","frames":10})");
}

/// In a level: the fighter at 1 HP until an enemy's jab puts it down and the revive is offered.
/// Returns the path of the fighter's PlayerFall object ("" when no offer came).
inline std::string waitForReviveOffer(AutomationClient& c) {
    std::string hx = readField(c, "Canvas", "Menu", "hx").asString();
    c.request(engine::Value::Object{{"cmd", "set"}, {"object", hx}, {"component", "PlayerFall"}, {"field", "Hp"}, {"value", 1}});
    for (int i = 0; i < 60; ++i) {
        c.request(R"({"cmd":"advance","seconds":0.5})");
        if (shown(c, "Vorn_TipeManager/TipPanel")) return hx;
    }
    return "";
}

/// A finger down on the middle of the object, a frame, up, a frame: a player's tap.
inline void fingerTap(AutomationClient& c, const std::string& path, int id = 0) {
    EXPECT_TRUE(shown(c, path)) << path << " is not shown";
    Box b = rectOf(c, path);
    finger(c, id, "down", b.cx(), b.cy());
    c.request(R"({"cmd":"step","frames":1})");
    finger(c, id, "up", b.cx(), b.cy());
    c.request(R"({"cmd":"step","frames":1})");
}

/// From a cold start to the running title: consent (if asked), start, loading, continue.
inline void passStartUp(AutomationClient& c) {
    c.request(R"({"cmd":"step","frames":2})");
    if (shown(c, "First/Background/Card")) {
        fingerTap(c, "First/Background/Card/Toggle");
        fingerTap(c, "First/Background/Card/PlayBtn");
    }
    fingerTap(c, "Vorn_Canvas/HomePanel/StartButton");
    c.request(R"({"cmd":"advance","seconds":4.5})");
    // A host's card over "进入游戏" holds the game, its continue lock too: wait it out.
    waitWhileAway(c);
    c.request(R"({"cmd":"advance","seconds":2.1})");
    fingerTap(c, "Vorn_Canvas/Vorn_PausePanel/Card/ContinueButton");
}

}  // namespace e2e
