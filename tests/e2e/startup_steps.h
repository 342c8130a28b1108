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

/// From a cold start to the running title: consent (if asked), start, loading, continue.
inline void passStartUp(AutomationClient& c) {
    c.request(R"({"cmd":"step","frames":2})");
    if (shown(c, "First/Background/Card")) {
        c.request(R"({"cmd":"tap","object":"First/Background/Card/Toggle"})");
        c.request(R"({"cmd":"step","frames":1})");
        c.request(R"({"cmd":"tap","object":"First/Background/Card/PlayBtn"})");
        c.request(R"({"cmd":"step","frames":1})");
    }
    c.request(R"({"cmd":"tap","object":"Vorn_Canvas/HomePanel/StartButton"})");
    c.request(R"({"cmd":"advance","seconds":4.5})");
    c.request(R"({"cmd":"tap","object":"Vorn_Canvas/Vorn_PausePanel/Card/ContinueButton"})");
    c.request(R"({"cmd":"step","frames":1})");
}

}  // namespace e2e
