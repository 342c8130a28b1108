/*
 * Drives a SimTransport through a HostBridge and checks what comes of each host call. A test takes
 * the method table from served(), changes its copy if it needs to, and only then builds a
 * SimFixture, which hands the transport to the bridge. Time moves only when a test calls tick(),
 * so cards, pacing and videos run on exact simulated seconds. Outcomes are read from the messages
 * taken from the bridge, the transport's card counters, and the logs and counts that the hooks
 * fill in.
 */
#include <gtest/gtest.h>

#include "engine/host/sim_transport.h"

using namespace engine;

namespace {

// The stand-in serves what it is given: this test's own list, a few methods of each kind.
SimHostConfig served() {
    using D = SimHostMethod::Does;
    SimHostConfig cfg;
    // A row gives the name, the kind, the text to answer with or open, and a message to send back.
    // Only CleanPackageData carries its own message, as object, method and value; the Answer rows
    // send to the target named in the call's arguments.
    cfg.methods = {
        {"ShowADOnPause", D::Card, "", {}},
        {"ShowWin", D::Card, "", {}},
        {"ShowADOnAnyWhere", D::Card, "", {}},
        {"ShowADOnPlay", D::Card, "", {}},
        {"ShowVideo", D::Video, "", {}},
        {"SetEmail", D::Answer, "ragbrawl.support", {}},
        {"SetMoreGame", D::Answer, "1", {}},
        {"SetPolicy", D::Answer, "1", {}},
        {"MoreGame", D::Page, "https://www.example.com/ragbrawl/more-games", {}},
        {"Policy", D::Page, "https://www.example.com/ragbrawl/privacy", {}},
        {"VelmoExit", D::Quit, "", {}},
        {"CleanPackageData", D::ClearData, "", {"Vorn_LogOutButton", "CleanPackageCallBack", ""}},
    };
    return cfg;
}

struct SimFixture {
    explicit SimFixture(SimHostConfig cfg = served()) {
        SimHostHooks hooks;
        hooks.log = [this](const std::string& l) { logs.push_back(l); };
        hooks.quit = [this] { ++quits; };
        hooks.clearData = [this] { ++clears; };
        auto t = std::make_unique<SimTransport>(cfg, hooks);
        // The bridge takes ownership in the next line, so the raw pointer is kept first; it is
        // valid as long as the bridge holds this transport. The hooks capture this, so a fixture
        // must stay where it was built.
        sim = t.get();
        bridge.setTransport(std::move(t));
    }
    HostBridge bridge;
    SimTransport* sim;
    std::vector<std::string> logs;
    int quits = 0, clears = 0;
};

TEST(SimHost, PlacementsShowACardForAWhile) {
    SimHostConfig all = served();
    all.showEveryAd = true;
    SimFixture f(all);
    EXPECT_TRUE(f.bridge.callGuarded("ShowADOnPause"));
    EXPECT_TRUE(f.bridge.callGuarded("ShowWin"));
    ASSERT_EQ(f.sim->cards().size(), 2u);
    EXPECT_EQ(f.sim->cards()[0].placement, "ShowADOnPause");
    f.sim->tick(f.bridge, 1.0);
    EXPECT_EQ(f.sim->cards().size(), 2u);
    f.sim->tick(f.bridge, 0.6);
    EXPECT_TRUE(f.sim->cards().empty());
    // None of these names is in served(): an unknown name gives false from callGuarded() and a
    // HostCallError from call().
    for (const char* never : {"ShowADOnSetting", "ShowADOnBack", "Show233", "ShowSanXing", "Bogus"}) {
        EXPECT_FALSE(f.bridge.callGuarded(never)) << never;
        EXPECT_THROW(f.bridge.call(never), HostCallError) << never;
    }
    EXPECT_FALSE(f.bridge.callGuarded("ShowWin", {"extra"})) << "placements take no arguments";
}

TEST(SimHost, PlacementsArePacedAsAnAdNetworkDoes) {
    // Steps: "P" asks for a placement, "+N" lets N real seconds pass, "V" starts a video.
    struct Case {
        double interval;
        std::vector<std::string> steps;
        std::vector<bool> carded;  // per "P": whether a card went up
    };
    // In the first row the card at 0 s holds back the requests at 0, 2 and 44 s; the one at 45.1 s
    // gets through, so a refused request does not restart the wait. In the fourth row a request
    // exactly 10 s after the last card is granted, so the bound is inclusive.
    std::vector<Case> cases = {
        {45, {"P", "P", "+2", "P", "+42", "P", "+1.1", "P", "P"}, {true, false, false, false, true, false}},
        {45, {"V", "P", "+5", "+45", "P"}, {false, true}},     // none over a video; its time counts
        {45, {"V", "+50", "P"}, {true}},                        // the video has ended by then
        {10, {"P", "+10", "P", "+0.5", "P", "+10", "P"}, {true, true, false, true}},
        {0, {"P", "P", "+1.5", "P"}, {true, false, true}},   // no interval: still one card at a time
    };
    for (auto& c : cases) {
        SimHostConfig cfg = served();
        cfg.adInterval = c.interval;
        SimFixture f(cfg);
        std::vector<bool> carded;
        for (auto& s : c.steps) {
            if (s == "P") {
                // The call returns true whether or not a card goes up, so the running total is
                // compared before and after to tell the two apart.
                int before = f.sim->cardsShown();
                EXPECT_TRUE(f.bridge.callGuarded("ShowADOnAnyWhere")) << "a paced placement still succeeds";
                carded.push_back(f.sim->cardsShown() > before);
            } else if (s == "V") {
                f.bridge.call("ShowVideo", {"O", "M", ""});
            } else {
                f.sim->tick(f.bridge, std::stod(s.substr(1)));
            }
        }
        EXPECT_EQ(carded, c.carded) << "interval " << c.interval << ", case " << (&c - cases.data());
        int asked = static_cast<int>(c.carded.size());
        // Each request counts once, as shown or as paced: the first row gives 2 + 4 = 6.
        EXPECT_EQ(f.sim->cardsShown() + f.sim->placementsPaced(), asked);
    }
    SimHostConfig all = served();
    all.showEveryAd = true;
    SimFixture qa(all);
    qa.bridge.call("ShowVideo", {"O", "M", ""});
    for (int i = 0; i < 3; ++i) qa.bridge.call("ShowADOnPlay");
    EXPECT_EQ(qa.sim->cardsShown(), 3);
}

TEST(SimHost, OnlyAVideoWatchedToTheEndSendsTheCallback) {
    struct Case { SimHostConfig::Video mode; bool callOk; bool rewarded; };
    for (auto c : std::vector<Case>{{SimHostConfig::Video::Watch, true, true},
                                    {SimHostConfig::Video::Skip, true, false},
                                    {SimHostConfig::Video::Fail, false, false}}) {
        SimHostConfig cfg = served();
        cfg.video = c.mode;
        SimFixture f(cfg);
        EXPECT_EQ(f.bridge.callGuarded("ShowVideo", {"Vorn_RewardManager", "RewardCallBack", ""}), c.callOk);
        // Four seconds must bring nothing and the fifth the message, so the countdown ends after 4
        // s and by 5 s. The failed video must stay silent too.
        for (int i = 0; i < 4; ++i) f.sim->tick(f.bridge, 1.0);
        EXPECT_TRUE(f.bridge.takeMessages().empty()) << "not before the countdown ends";
        f.sim->tick(f.bridge, 1.0);
        auto msgs = f.bridge.takeMessages();
        ASSERT_EQ(msgs.size(), c.rewarded ? 1u : 0u);
        if (c.rewarded) {
            EXPECT_EQ(msgs[0].object, "Vorn_RewardManager");
            EXPECT_EQ(msgs[0].method, "RewardCallBack");
            EXPECT_EQ(msgs[0].value, "");
        }
    }
    SimFixture closed;
    closed.bridge.call("ShowVideo", {"O", "M", "V"});
    closed.sim->tick(closed.bridge, 2.0);
    closed.sim->closeVideo();
    // Runs well past the countdown, so a reward that closing had merely delayed would show up
    // here.
    closed.sim->tick(closed.bridge, 10.0);
    EXPECT_TRUE(closed.bridge.takeMessages().empty()) << "closing early pays nothing";
}

TEST(SimHost, ServiceEntriesExitAndDataClearing) {
    SimHostConfig cfg = served();
    // Differs from the 1 passed in the call below, so the check on m[1] proves that the answer
    // comes from the table and not from the caller's third argument.
    cfg.method("SetMoreGame")->value = "-1";
    SimFixture f(cfg);
    f.bridge.call("SetEmail", {"Vorn_EmailManager", "setEmail", "1234567890"});
    f.bridge.call("SetMoreGame", {"Vorn_MoreGameManager", "setMoreGame", "1"});
    f.bridge.call("SetPolicy", {"Vorn_PolicyManager", "setPolicy", "1"});
    f.bridge.call("CleanPackageData");
    auto m = f.bridge.takeMessages();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].value, "ragbrawl.support");
    EXPECT_EQ(m[1].value, "-1");
    EXPECT_EQ(m[2].object, "Vorn_PolicyManager");
    EXPECT_EQ(m[3].object, "Vorn_LogOutButton");
    EXPECT_EQ(m[3].method, "CleanPackageCallBack");
    EXPECT_EQ(f.clears, 1);
    f.bridge.call("VelmoExit");
    EXPECT_EQ(f.quits, 1);
    f.bridge.call("MoreGame");
    f.bridge.call("Policy");
    ASSERT_EQ(f.logs.size(), 2u) << "without a display the pages are only logged";
    EXPECT_NE(f.logs[0].find("https://"), std::string::npos);
}

TEST(SimHost, OnlyHttpsPagesAreOpened) {
    SimHostConfig cfg = served();
    std::vector<std::string> opened;
    cfg.browser = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    cfg.method("MoreGame")->value = "file:///etc/passwd; rm -rf ~";
    SimFixture f(cfg);
    f.bridge.call("MoreGame");
    f.bridge.call("Policy");
    ASSERT_EQ(f.logs.size(), 2u);
    EXPECT_NE(f.logs[0].find("only https"), std::string::npos);
    EXPECT_EQ(opened, (std::vector<std::string>{cfg.method("Policy")->value})) << "the https page goes to the browser";
}

}  // namespace
