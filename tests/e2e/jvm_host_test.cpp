// The game on the jvm host: the activity runs in a real JVM and is reached over JNI.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "automation_client.h"
#include "startup_steps.h"

namespace {

#ifdef RAGBRAWL_HAVE_JVM
// What a sanitized process with a JVM in it needs (explained in tests/engine/host/jvm_test.cpp);
// without sanitizers these do nothing. print_suppressions=0 leaves stderr to the game, and
// -Xcheck:jni makes the JVM report any JNI misuse.
void jvmEnvironment() {
    ::setenv("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1:handle_segv=0:allow_user_segv_handler=1:fast_unwind_on_malloc=0", 1);
    ::setenv("LSAN_OPTIONS", "use_tls=0:print_suppressions=0:suppressions=" JVM_LSAN_SUPP, 1);
    ::setenv("RAGBRAWL_JVM_OPTIONS", "-Xcheck:jni", 1);
}

TEST(JvmHost, TheBotDemoWinsEveryLevel) {
    jvmEnvironment();
    auto r = e2e::run({"--headless", "--bot", "--host", "jvm"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string n = std::to_string(e2e::levelCount());
    for (int level = 1; level <= e2e::levelCount(); ++level)
        EXPECT_NE(r.out.find("level " + std::to_string(level) + ": won in "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("summary: " + n + "/" + n + " won in "), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("jvm: "), std::string::npos) << "the JVM reported something:\n" << r.err;
}

engine::Value get(e2e::AutomationClient& c, const std::string& object, const std::string& component, const std::string& field) {
    engine::Value r = c.request({{"cmd", "get"}, {"object", object}, {"component", component}, {"field", field}});
    EXPECT_TRUE(r.find("ok")->asBool()) << r.dump();
    return r.find("value") ? *r.find("value") : engine::Value();
}

int hostCalls(e2e::AutomationClient& c, const std::string& method, bool ok) {
    int n = 0;
    for (auto& e : c.eventsOf("host_call"))
        n += e.find("method")->asString() == method && e.find("ok")->asBool() == ok;
    return n;
}

// The player asks for help in the arena; the activity in the JVM plays its video and its own
// UI thread sends the reward back.
TEST(JvmHost, HelpRefillsHpWhenTheActivitysVideoIsWatched) {
    struct Case {
        const char* video;
        bool callOk;
        long long hpAfter;
    };
    for (auto c : {Case{"watch", true, 10}, Case{"skip", true, 3}, Case{"fail", false, 3}}) {
        SCOPED_TRACE(c.video);
        jvmEnvironment();
        e2e::AutomationClient game({"--host", "jvm", "--sim-video", c.video, "--scene", "2"});
        game.request(R"({"cmd":"step","frames":5})");
        std::string hx = get(game, "Canvas", "Menu", "hx").asString();
        ASSERT_FALSE(hx.empty());
        game.request({{"cmd", "set"}, {"object", hx}, {"component", "PlayerFall"}, {"field", "Hp"}, {"value", 3}});
        EXPECT_TRUE(game.request(R"({"cmd":"tap","object":"Canvas/Controls/HelpButton"})").find("ok")->asBool());
        EXPECT_TRUE(game.request(R"({"cmd":"tap","object":"Vorn_TipeManager/TipPanel/Card/ConfirmButton"})").find("ok")->asBool());
        EXPECT_EQ(hostCalls(game, "ShowVideo", c.callOk), 1);
        game.request(R"({"cmd":"advance","seconds":4.5})");
        EXPECT_EQ(get(game, hx, "PlayerFall", "Hp").asInt(), 3) << "nothing before the video ends";
        game.request(R"({"cmd":"advance","seconds":1.0})");
        EXPECT_EQ(get(game, hx, "PlayerFall", "Hp").asInt(), c.hpAfter);
        EXPECT_EQ(game.closeAndWait(), 0);
    }
}

// Some ad services pay a watched video before the game is back, some after: the revive
// happens once either way and its offer, made again on the way back, closes; no offer is left.
TEST(JvmHost, TheReviveRewardBeforeOrAfterTheGameIsBackRevivesOnceAndClosesTheOffer) {
    for (const char* lag : {"", "rewardAfterBack=0.5"}) {
        SCOPED_TRACE(*lag ? lag : "reward before back");
        jvmEnvironment();
        ::setenv("RAGBRAWL_HOST_SETTINGS", lag, 1);
        e2e::AutomationClient game({"--host", "jvm", "--scene", "2"});
        ::unsetenv("RAGBRAWL_HOST_SETTINGS");
        game.request(R"({"cmd":"step","frames":5})");
        std::string hx = e2e::waitForReviveOffer(game);
        ASSERT_FALSE(hx.empty());
        e2e::waitWhileAway(game);
        long long full = get(game, hx, "PlayerFall", "maxHp").asInt();
        e2e::fingerTap(game, "Vorn_TipeManager/TipPanel/Card/ConfirmButton");
        bool offeredAgain = false;
        for (int i = 0; i < 300 && get(game, hx, "PlayerFall", "Hp").asInt() < full; ++i) {
            game.request(R"({"cmd":"step","frames":3})");
            offeredAgain = offeredAgain || e2e::shown(game, "Vorn_TipeManager/TipPanel");
        }
        EXPECT_EQ(get(game, hx, "PlayerFall", "Hp").asInt(), full) << "revived";
        EXPECT_EQ(offeredAgain, *lag != '\0') << "back before the reward, the offer is made again until it comes";
        game.request(R"({"cmd":"advance","seconds":1})");
        EXPECT_FALSE(e2e::shown(game, "Vorn_TipeManager/TipPanel")) << "no offer left once revived";
        EXPECT_FALSE(e2e::shown(game, "Canvas/LosePanel"));
        EXPECT_FALSE(get(game, hx, "PlayerFall", "isLose").asBool());
        EXPECT_EQ(hostCalls(game, "ShowVideo", true), 1);
        EXPECT_EQ(game.closeAndWait(), 0);
    }
}

TEST(JvmHost, AHostThatCannotStartIsOneLineAndExitTwo) {
    jvmEnvironment();
    ::setenv("RAGBRAWL_HOST_JAR", "/nonexistent/ragbrawl-host.jar", 1);
    auto r = e2e::run({"--headless", "--host", "jvm", "--frames", "1"});
    ::unsetenv("RAGBRAWL_HOST_JAR");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "ragbrawl: host class path entry /nonexistent/ragbrawl-host.jar does not exist\n");
}
#endif

}  // namespace
