// The start-up scene as a player meets it: the consent screen on the first run, the home
// canvas, the loading bar, the "进入游戏" pause panel and the title behind it.
#include <gtest/gtest.h>

#include <optional>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "automation_client.h"
#include "startup_steps.h"

using e2e::AutomationClient;
using engine::Value;

namespace {

// The consent screen's privacy link opens the page in the system's browser, also with no host
// activity at all; the address is the game's setting. A stand-in browser reports what it got.
TEST(StartUp, ThePrivacyLinkOpensThePageInTheBrowserWithoutAHost) {
    auto dir = std::filesystem::temp_directory_path() / ("ragbrawl-browser-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto fifo = dir / "opened", script = dir / "browser";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    { std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << fifo.string() << "'\n"; }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // Read and write: the open never waits for a writer, and the read waits for the browser.
    int fd = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    setenv("RAGBRAWL_BROWSER", script.c_str(), 1);
    AutomationClient c({"--host", "none"});
    unsetenv("RAGBRAWL_BROWSER");
    c.request(R"({"cmd":"step","frames":2})");
    ASSERT_TRUE(e2e::shown(c, "First/Background/Card"));
    e2e::fingerTap(c, "First/Background/Card/PrivacyBtn");
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 60000), 1) << "the browser was never started";  // a safety net, not a timing
    char buf[256] = {};
    ssize_t n = read(fd, buf, sizeof buf - 1);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), "https://www.example.com/ragbrawl/privacy\n");
    EXPECT_TRUE(c.hostMethods().empty()) << "no host call";
    close(fd);
    EXPECT_EQ(c.closeAndWait(), 0);
    std::filesystem::remove_all(dir);
}

TEST(StartUp, AColdStartWaitsForConsentThenLoadsTheTitleThroughTheHomeCanvas) {
    AutomationClient c;
    c.request(R"({"cmd":"step","frames":5})");
    EXPECT_EQ(e2e::currentScene(c), 0);
    EXPECT_TRUE(e2e::shown(c, "First/Background/Card")) << "the consent screen is up on a fresh install";
    // Unticked: play cannot be pressed, and the screen stays however long the player reads.
    EXPECT_FALSE(e2e::readField(c, "First/Background/Card/PlayBtn", "Button", "interactable").asBool());
    c.request(R"({"cmd":"tap","object":"First/Background/Card/PlayBtn"})");
    c.request(R"({"cmd":"advance","seconds":600,"dt":0.25})");
    EXPECT_TRUE(e2e::shown(c, "First/Background/Card"));
    EXPECT_EQ(e2e::currentScene(c), 0);
    EXPECT_TRUE(c.hostMethods().empty()) << "no placement is asked before consent";
    // The privacy link opens the page itself: no host call.
    c.request(R"({"cmd":"tap","object":"First/Background/Card/PrivacyBtn"})");
    EXPECT_TRUE(c.hostMethods().empty());
    c.request(R"({"cmd":"tap","object":"First/Background/Card/Toggle"})");
    c.request(R"({"cmd":"step","frames":1})");
    EXPECT_TRUE(e2e::readField(c, "First/Background/Card/PlayBtn", "Button", "interactable").asBool()) << "ticking enables play";
    c.request(R"({"cmd":"tap","object":"First/Background/Card/PlayBtn"})");
    c.request(R"({"cmd":"step","frames":2})");
    EXPECT_FALSE(e2e::shown(c, "First/Background/Card"));
    EXPECT_TRUE(e2e::shown(c, "Vorn_Canvas/HomePanel")) << "the home canvas follows consent";
    EXPECT_EQ(e2e::prefs(c, "isFirst"), 1);

    Value tap = c.request(R"({"cmd":"tap","object":"Vorn_Canvas/HomePanel/StartButton"})");
    ASSERT_TRUE(tap.find("ok")->asBool()) << tap.dump();
    c.request(R"({"cmd":"step","frames":3})");
    EXPECT_TRUE(e2e::shown(c, "Vorn_Canvas/LoadingPanel"));
    double p = e2e::readField(c, "Vorn_Canvas", "Vorn_CanvasController", "progressValue").asNumber();
    EXPECT_GT(p, 0.0);
    EXPECT_LT(p, 0.9);
    c.request(R"({"cmd":"advance","seconds":2.2})");
    EXPECT_EQ(e2e::currentScene(c), 1);
    EXPECT_FALSE(e2e::shown(c, "Vorn_Canvas/LoadingPanel"));
    ASSERT_TRUE(e2e::shown(c, "Vorn_Canvas/Vorn_PausePanel"));
    EXPECT_EQ(e2e::readField(c, "Vorn_Canvas/Vorn_PausePanel/Card/InfoText", "Text", "text").asString(), "进入游戏");
    // Start asks for nothing of its own; the title's service entries ask for their answers.
    EXPECT_EQ(c.hostMethods(), (std::vector<std::string>{"SetEmail", "SetMoreGame", "SetPolicy",
                                                        "ShowOPPO", "ShowVIVO"}));
    EXPECT_EQ(c.request(R"({"cmd":"scene"})").find("time_scale")->asNumber(), 0.0) << "the title waits under the pause panel";
    c.request(R"({"cmd":"advance","seconds":2.1})");
    c.request(R"({"cmd":"tap","object":"Vorn_Canvas/Vorn_PausePanel/Card/ContinueButton"})");
    c.request(R"({"cmd":"step","frames":1})");
    EXPECT_FALSE(e2e::shown(c, "Vorn_Canvas/Vorn_PausePanel"));
    EXPECT_EQ(c.request(R"({"cmd":"scene"})").find("time_scale")->asNumber(), 1.0);
    EXPECT_TRUE(c.request(R"({"cmd":"tap","object":"Canvas/StartButton"})").find("ok")->asBool()) << "the title takes taps";
    c.request(R"({"cmd":"quit"})");
    auto dir = c.dataDir;
    c.closeAndWait();

    // A second start on the same data skips the consent screen.
    AutomationClient again({}, dir);
    again.request(R"({"cmd":"step","frames":3})");
    EXPECT_FALSE(e2e::shown(again, "First/Background/Card"));
    EXPECT_TRUE(e2e::shown(again, "Vorn_Canvas/HomePanel"));
    EXPECT_EQ(again.request(R"({"cmd":"scene"})").find("time_scale")->asNumber(), 1.0);
    again.request(R"({"cmd":"quit"})");
    EXPECT_EQ(again.closeAndWait(), 0);
    std::filesystem::remove_all(dir);
}

TEST(StartUp, TheHostsShowTipMessageShowsTheTipAndItsOkOpensThePausePanel) {
    AutomationClient c({"--scene", "1"});
    c.request(R"({"cmd":"step","frames":3})");
    Value r = c.request(R"({"cmd":"send_message","object":"Vorn_PausePanelManager","method":"ShowTip","value":"主机发来的提示"})");
    EXPECT_EQ(r.find("delivered")->asInt(), 1);
    c.request(R"({"cmd":"step","frames":1})");
    ASSERT_TRUE(e2e::shown(c, "Vorn_PausePanelManager/TipPanel"));
    EXPECT_EQ(e2e::readField(c, "Vorn_PausePanelManager/TipPanel/Text", "Text", "text").asString(), "主机发来的提示");
    c.request(R"({"cmd":"tap","object":"Vorn_PausePanelManager/TipPanel/Button"})");
    c.request(R"({"cmd":"step","frames":1})");
    EXPECT_TRUE(e2e::shown(c, "Vorn_PausePanelManager/Vorn_PausePanel"));
    auto calls = c.hostMethods();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "ShowOPPO");
    EXPECT_EQ(calls.back(), "ShowVIVO");
    EXPECT_EQ(c.request(R"({"cmd":"scene"})").find("time_scale")->asNumber(), 0.0);
    c.request(R"({"cmd":"advance","seconds":2.1})");
    c.request(R"({"cmd":"tap","object":"Vorn_PausePanelManager/Vorn_PausePanel/Button"})");
    c.request(R"({"cmd":"step","frames":1})");
    EXPECT_FALSE(e2e::shown(c, "Vorn_PausePanelManager/Vorn_PausePanel"));
    EXPECT_EQ(c.request(R"({"cmd":"scene"})").find("time_scale")->asNumber(), 1.0);
    EXPECT_EQ(c.closeAndWait(), 0);
}

}  // namespace

namespace {

TEST(StartUp, TheBotGoesThroughAReminderAndThePausePanelInTheMiddleOfALevel) {
    AutomationClient c({"--scene", "2"});
    c.request(R"({"cmd":"step","frames":2})");
    ASSERT_TRUE(c.request(R"({"cmd":"bot","on":true})").find("ok")->asBool());
    c.request(R"({"cmd":"advance","seconds":1.0})");
    c.request(R"({"cmd":"send_message","object":"Vorn_PausePanelManager","method":"ShowTip","value":"健康游戏提醒：请合理安排游戏时间。"})");
    // Shown at once; the bot may acknowledge it on the very next frame.
    ASSERT_TRUE(e2e::shown(c, "Vorn_PausePanelManager/TipPanel"));
    c.request(R"({"cmd":"advance","seconds":4.0})");
    EXPECT_FALSE(e2e::shown(c, "Vorn_PausePanelManager/TipPanel"));
    EXPECT_FALSE(e2e::shown(c, "Vorn_PausePanelManager/Vorn_PausePanel")) << "acknowledged and continued";
    EXPECT_EQ(c.request(R"({"cmd":"scene"})").find("time_scale")->asNumber(), 1.0);
    bool won = false;
    for (int i = 0; i < 60 && !won; ++i) {
        c.request(R"({"cmd":"advance","seconds":1.0})");
        // The bot taps "next" as soon as the win panel shows: a later scene is the win too.
        won = e2e::shown(c, "Canvas/WinPanel") || e2e::currentScene(c) == 3;
    }
    EXPECT_TRUE(won) << "the level is still won";
    EXPECT_EQ(c.closeAndWait(), 0);
}

}  // namespace

namespace {

// A host tip that lands while the pause panel holds the game still must not leave the game
// frozen once everything is closed.
TEST(StartUp, AHostTipOverThePausePanelLeavesTheGameRunningOnceAllIsClosed) {
    AutomationClient c({"--scene", "2", "--host", "script"});
    c.request(R"({"cmd":"step","frames":3})");
    auto tip = [&] {
        c.request(R"({"cmd":"send_message","object":"Vorn_PausePanelManager","method":"ShowTip","value":"主机发来的提示"})");
        c.request(R"({"cmd":"step","frames":1})");
    };
    auto scale = [&] { return c.request(R"({"cmd":"scene"})").find("time_scale")->asNumber(); };
    const std::string ok = "Vorn_PausePanelManager/TipPanel/Button", cont = "Vorn_PausePanelManager/Vorn_PausePanel/Button";
    tip();
    e2e::fingerTap(c, ok);
    EXPECT_EQ(scale(), 0.0) << "the pause panel holds the game";
    tip();  // while the pause panel is up
    c.request(R"({"cmd":"advance","seconds":2.1})");
    e2e::fingerTap(c, cont);
    e2e::fingerTap(c, ok);
    c.request(R"({"cmd":"advance","seconds":2.1})");
    e2e::fingerTap(c, cont);
    EXPECT_FALSE(e2e::shown(c, "Vorn_PausePanelManager/TipPanel"));
    EXPECT_FALSE(e2e::shown(c, "Vorn_PausePanelManager/Vorn_PausePanel"));
    EXPECT_EQ(scale(), 1.0);
    c.request(R"({"cmd":"advance","seconds":30})");
    EXPECT_EQ(scale(), 1.0) << "and stays running";
    EXPECT_EQ(c.closeAndWait(), 0);
}

}  // namespace

namespace {

// A host tip during the consent screen waits for consent (no placement before it) and then
// shows over the home screen; one on the home screen shows over it too, and its OK takes a finger.
TEST(StartUp, AHostTipWaitsForConsentThenShowsOverTheHomeScreen) {
    AutomationClient c;
    c.request(R"({"cmd":"step","frames":2})");
    ASSERT_TRUE(e2e::shown(c, "First/Background/Card"));
    c.request(R"({"cmd":"send_message","object":"Vorn_PausePanelManager","method":"ShowTip","value":"主机发来的提示"})");
    c.request(R"({"cmd":"step","frames":2})");
    EXPECT_FALSE(e2e::shown(c, "Vorn_PausePanelManager/TipPanel")) << "not over the consent screen";
    e2e::fingerTap(c, "First/Background/Card/Toggle");
    e2e::fingerTap(c, "First/Background/Card/PlayBtn");
    EXPECT_TRUE(c.hostMethods().empty()) << "no placement before consent";
    ASSERT_TRUE(e2e::shown(c, "Vorn_PausePanelManager/TipPanel")) << "shown once the player agreed";
    ASSERT_TRUE(e2e::shown(c, "Vorn_Canvas/HomePanel"));
    // The tip is on top: a finger on its OK reaches it, not the home panel under it.
    e2e::fingerTap(c, "Vorn_PausePanelManager/TipPanel/Button");
    EXPECT_FALSE(e2e::shown(c, "Vorn_PausePanelManager/TipPanel"));
    EXPECT_TRUE(e2e::shown(c, "Vorn_PausePanelManager/Vorn_PausePanel"));
    c.request(R"({"cmd":"advance","seconds":2.1})");
    e2e::fingerTap(c, "Vorn_PausePanelManager/Vorn_PausePanel/Button");
    // Again on the home screen, after the first tip is done.
    c.request(R"({"cmd":"send_message","object":"Vorn_PausePanelManager","method":"ShowTip","value":"第二条"})");
    c.request(R"({"cmd":"step","frames":1})");
    e2e::fingerTap(c, "Vorn_PausePanelManager/TipPanel/Button");
    EXPECT_TRUE(e2e::shown(c, "Vorn_PausePanelManager/Vorn_PausePanel")) << "the OK took the finger";
    EXPECT_EQ(c.closeAndWait(), 0);
}

// A display that does not answer (a stale DISPLAY) is one line naming it and what to do,
// exit 2: never SDL's invisible offscreen window, which would run until killed.
TEST(StartUp, ADisplayThatDoesNotAnswerIsOneLineAndExitTwo) {
    int n = 99;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
    const std::string display = ":" + std::to_string(n);
    auto keep = [](const char* name) { const char* v = std::getenv(name); return v ? std::optional<std::string>(v) : std::nullopt; };
    auto x = keep("DISPLAY"), w = keep("WAYLAND_DISPLAY"), d = keep("SDL_VIDEODRIVER");
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    auto r = e2e::run({"--frames", "1"});
    auto restore = [](const char* name, const std::optional<std::string>& v) { v ? setenv(name, v->c_str(), 1) : unsetenv(name); };
    restore("DISPLAY", x);
    restore("WAYLAND_DISPLAY", w);
    restore("SDL_VIDEODRIVER", d);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("ragbrawl: cannot open the display " + display + " ("), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("run with --headless"), std::string::npos) << r.err;
}

}  // namespace
