/*
 * Checks the ad placements and the reward manager against a scripted host instead of a real one.
 * The fixture records the host calls, so tests compare method names, arguments and log notes, and
 * they play the host's reply by sending RewardCallBack themselves. The counted placement is also
 * run over several engines that share one data folder, to show that its count is kept on disk.
 */
#include <optional>
#include <gtest/gtest.h>

#include "ads/ads.h"
#include "support/scene_fixture.h"

using namespace engine;
using ads::VornADManager;
using ads::VornRewardManager;

namespace {

/// An engine whose host is the script transport, recording every call.
class AdsTest : public ::testing::Test, public testing_support::SceneFixture {
protected:
    void SetUp() override {
        auto t = std::make_unique<ScriptTransport>();
        // The host takes ownership of the transport in the next line; this raw pointer stays
        // behind so that tests can script failures.
        script = t.get();
        e.host().setTransport(std::move(t));
        e.host().addCallObserver([this](const HostCallRecord& r) { calls.push_back(r); });
        // These static members outlive the engine of a single test, so what the previous test left
        // has to be cleared.
        VornADManager::_instance.reset();
        VornRewardManager::instance.reset();
        VornRewardManager::rewardAction = nullptr;
        e.scenes().add(0, "A", nullptr);
        e.scenes().add(1, "B", nullptr);
        e.scenes().loadNow(0);
    }
    std::vector<std::string> methods() const {
        std::vector<std::string> m;
        for (auto& c : calls) m.push_back(c.method);
        return m;
    }
    ScriptTransport* script = nullptr;
    std::vector<HostCallRecord> calls;
};

TEST_F(AdsTest, EachPlacementSendsItsHostMethodGuarded) {
    struct Case { void (*op)(Engine&); std::vector<std::string> sent; };
    // ShowTestTable sends the name "ShowTestChaPing", and ShowOV sends two methods in a fixed
    // order. ShowOV needs the cast because it is overloaded: a variant with a key and a count is
    // tested further down.
    std::vector<Case> cases = {
        {VornADManager::ShowADOnPlay, {"ShowADOnPlay"}},
        {VornADManager::ShowADOnAnyWhere, {"ShowADOnAnyWhere"}},
        {VornADManager::ShowADOnStart, {"ShowADOnStart"}},
        {VornADManager::ShowADOnSetting, {"ShowADOnSetting"}},
        {VornADManager::ShowADOnFinish, {"ShowADOnFinish"}},
        {VornADManager::ShowADOnPause, {"ShowADOnPause"}},
        {VornADManager::ShowADOnBack, {"ShowADOnBack"}},
        {VornADManager::VelmoExit, {"VelmoExit"}},
        {VornADManager::ShowTestNative, {"ShowTestNative"}},
        {VornADManager::ShowTestTable, {"ShowTestChaPing"}},
        {VornADManager::ShowOPPO, {"ShowOPPO"}},
        {VornADManager::ShowVIVO, {"ShowVIVO"}},
        {static_cast<void (*)(Engine&)>(VornADManager::ShowOV), {"ShowOPPO", "ShowVIVO"}},
        {VornADManager::Show233, {"Show233"}},
        {VornADManager::ShowSanXing, {"ShowSanXing"}},
    };
    for (auto& c : cases) {
        // The record is emptied for each row, so the comparison sees just the calls of that
        // placement.
        calls.clear();
        c.op(e);
        EXPECT_EQ(methods(), c.sent);
        for (auto& r : calls) {
            EXPECT_TRUE(r.guarded);
            EXPECT_TRUE(r.args.empty());
        }
    }
}

TEST_F(AdsTest, FailedCallsLeaveTheirNoteAndReturn) {
    struct Case { std::vector<std::string> args; const char* note; };
    std::vector<Case> cases = {
        {{}, "接口：ShowX()没有实现"},
        {{"Obj"}, "接口：ShowX(String ObjectName)没有实现"},
        {{"Obj", "M"}, "接口：ShowX(String ObjectName,String Method)没有实现"},
        {{"Obj", "M", "V"}, "接口：ShowX(String ObjectName,String Method,String CallbackValue)没有实现"},
    };
    // The number of arguments decides which note is logged, so the same failing method is called
    // with none to three of them.
    script->setFailing({"ShowX"});
    testing_support::SceneFixture* self = this;
    (void)self;
    for (auto& c : cases) {
        // A new sink for each case means the comparison also fails if anything besides the one
        // note is logged.
        MemoryLogSink logs(e.log());
        auto& a = c.args;
        if (a.empty()) VornADManager::ShowAD(e, "ShowX");
        else if (a.size() == 1) VornADManager::ShowAD(e, "ShowX", a[0]);
        else if (a.size() == 2) VornADManager::ShowAD(e, "ShowX", a[0], a[1]);
        else VornADManager::ShowAD(e, "ShowX", a[0], a[1], a[2]);
        EXPECT_EQ(logs.lines(), (std::vector<std::string>{c.note}));
        // A failing call still reaches the observer, with its arguments unchanged.
        EXPECT_EQ(calls.back().args, c.args);
    }
    // Outside Android every placement only logs its note.
    e.host().setTransport(makeNoneTransport());
    MemoryLogSink logs(e.log());
    VornADManager::ShowADOnSetting(e);
    EXPECT_EQ(logs.lines(), (std::vector<std::string>{"接口：ShowADOnSetting()没有实现"}));
}

TEST_F(AdsTest, RewardedVideoRunsOnlyTheLatestPendingActionOnce) {
    int first = 0, second = 0;
    MemoryLogSink logs(e.log());
    VornADManager::ShowVideo(e, [&] { ++first; });
    // Asked for before the first video has been answered, so this action takes the place of the
    // first one.
    VornADManager::ShowVideo(e, [&] { ++second; });
    ASSERT_EQ(e.findAll("Vorn_RewardManager").size(), 1u);
    EXPECT_EQ(logs.count("激励管理器已就绪"), 1);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].method, "ShowVideo");
    EXPECT_EQ(calls[1].args, (std::vector<std::string>{"Vorn_RewardManager", "RewardCallBack", ""}));

    EXPECT_EQ(e.sendMessage("Vorn_RewardManager", "RewardCallBack", ""), 1);
    // The manager still receives the second reply, hence the 1, but the action is already used up:
    // second stays at 1 and first at 0.
    EXPECT_EQ(e.sendMessage("Vorn_RewardManager", "RewardCallBack", ""), 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(AdsTest, RewardManagerIsMadeOnceAndKeptAcrossScenes) {
    VornADManager::ShowVideo(e, [] {});
    // A Ref turns empty when its object is destroyed, so the later check proves that this very
    // object outlived the scene change, not that a new one was made.
    Ref<GameObject> manager(e.find("Vorn_RewardManager"));
    e.scenes().load(1);
    step();
    VornADManager::ShowVideo(e, [] {});
    step();
    EXPECT_TRUE(manager);
    EXPECT_EQ(e.findAll("Vorn_RewardManager").size(), 1u);
    EXPECT_TRUE(manager->keptAcrossLoads());

    // A second manager arriving later removes itself.
    auto& extra = spawn("Vorn_RewardManager");
    // Once the frame has been stepped, one object of that name is left and the registered instance
    // is still usable.
    extra.addComponent<VornRewardManager>();
    step();
    EXPECT_EQ(e.findAll("Vorn_RewardManager").size(), 1u);
    EXPECT_EQ(VornRewardManager::instance->gameObject().name(), "Vorn_RewardManager");
}

TEST_F(AdsTest, FailedVideoKeepsTheRewardPending) {
    script->setFailing({"ShowVideo"});
    int granted = 0;
    MemoryLogSink logs(e.log());
    VornADManager::ShowVideo(e, [&] { ++granted; });
    EXPECT_EQ(logs.count("接口：ShowVideo(String ObjectName,String Method,String CallbackValue)没有实现"), 1);
    // The host's refusal does not discard the action, so a reply that arrives afterwards still
    // grants the reward once.
    EXPECT_TRUE(static_cast<bool>(VornRewardManager::rewardAction));
    e.sendMessage("Vorn_RewardManager", "RewardCallBack", "");
    EXPECT_EQ(granted, 1);
}

TEST_F(AdsTest, CountedPlacementShowsBothAdsOnceTheCountPasses) {
    struct Case { int clickNum; std::vector<int> showsOn; };
    // With clickNum 0 all six calls show the ads. With 2, two calls pass quietly and the third
    // shows them, then the count starts over, which gives calls 3 and 6.
    for (auto c : std::vector<Case>{{0, {1, 2, 3, 4, 5, 6}}, {2, {3, 6}}}) {
        // Both cases use the key "btnCount", so the stored count of the first must not run into
        // the second.
        e.prefs().deleteAll();
        std::vector<int> shown;
        for (int call = 1; call <= 6; ++call) {
            calls.clear();
            VornADManager::ShowOV(e, "btnCount", c.clickNum);
            if (!calls.empty()) {
                EXPECT_EQ(methods(), (std::vector<std::string>{"ShowOPPO", "ShowVIVO"}));
                shown.push_back(call);
            }
        }
        EXPECT_EQ(shown, c.showsOn) << "clickNum " << c.clickNum;
    }
}

TEST(AdsRestart, CountSurvivesARestart) {
    // The process id in the folder name keeps test runs that overlap from sharing a count.
    auto dir = std::filesystem::path(::testing::TempDir()) / ("ads-count-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    int shows = 0;
    for (int run = 0; run < 3; ++run) {  // three game runs, one press each
        EngineOptions o;
        o.dataDir = dir;
        Engine e(o);
        auto t = std::make_unique<ScriptTransport>();
        e.host().setTransport(std::move(t));
        // Counts ShowOPPO alone, so a pair of ads adds 1.
        e.host().addCallObserver([&](const HostCallRecord& r) { shows += r.method == "ShowOPPO"; });
        VornADManager::ShowOV(e, "k", 2);
        // Written out before this engine goes out of scope, since the next run reads the count
        // from the same folder.
        e.prefs().save();
    }
    // With clickNum 2 the third press is the first to show ads. If the count were lost between
    // runs, each run would be a first press and the result would be 0.
    EXPECT_EQ(shows, 1);
    std::filesystem::remove_all(dir);
}

TEST_F(AdsTest, SecondAdManagerRemovesItsObject) {
    // Held in an optional so that reset() can end the scope after the first manager is added and
    // before the second one arrives.
    std::optional<engine::BuildScope> build(std::in_place, e);
    auto& first = spawn("Vorn_ADManager");
    first.addComponent<VornADManager>();
    build.reset();
    auto& second = spawn("Vorn_ADManager");
    Ref<GameObject> secondRef(second);
    second.addComponent<VornADManager>();
    step();
    // The second manager takes its whole object with it, while the registered instance still sits
    // on the first object.
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(VornADManager::_instance->gameObject().handleSlot(), first.handleSlot());
    // Starts away from the origin, so that the check after Zero can tell a real move from a
    // position that was zero anyway.
    Vec3 p{5, 5, 5};
    first.transform().setPosition(p);
    ads::Vorn_KuoZhan::Zero(first.transform());
    EXPECT_EQ(first.transform().position(), (Vec3{0, 0, 0}));
}

}  // namespace
