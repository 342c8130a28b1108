/*
 * Tests HostBridge, which carries named calls with string arguments to a host through a
 * replaceable HostTransport and queues the messages coming back. The fixture attaches an observer
 * that records each call, and tests plug in either a probe that fails on request or the scripted
 * transport. They check what the caller, the observers and the message queue see of a call.
 * Further tests cover the queue's limits and its use from several threads, the transport factory,
 * and replacing a transport in the middle of a call. The last part captures stderr to check that
 * outside text does not start a new log line.
 */
#include "engine/host/host.h"
#include "engine/host/web_page.h"
#include "engine/core/log.h"

#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using engine::HostBridge;
using engine::HostCallError;
using engine::HostCallRecord;
using engine::HostMessage;
using engine::HostTransport;
using engine::ScriptTransport;

// Records what the bridge held while the call was inside the transport, and fails on request.
struct ProbeTransport : HostTransport {
    // The ways a call can end: a normal return, the bridge's own error type, another
    // std::exception, and a thrown int, which a handler for std::exception does not catch.
    enum class Fail { No, HostError, OtherError, NonStd };
    Fail fail = Fail::No;
    // -1 stays if invoke never ran, so it cannot be taken for a count of zero handles.
    int handlesSeen = -1;
    int calls = 0;
    std::string_view name() const override { return "probe"; }
    void invoke(HostBridge& bridge, const std::string& method, const std::vector<std::string>&) override {
        ++calls;
        handlesSeen = bridge.openHandles();
        switch (fail) {
            case Fail::No: return;
            case Fail::HostError: throw HostCallError("probe failed " + method);
            case Fail::OtherError: throw std::logic_error("probe broke");
            case Fail::NonStd: throw 42;
        }
    }
};

struct HostFixture : ::testing::Test {
    HostBridge bridge;
    std::vector<HostCallRecord> records;
    void SetUp() override {
        // Attached before the test body runs, so records holds each call from the first one on.
        bridge.addCallObserver([this](const HostCallRecord& r) { records.push_back(r); });
    }
    ProbeTransport& useProbe() {
        auto p = std::make_unique<ProbeTransport>();
        // The reference is taken before the pointer moves into the bridge, which then owns the
        // probe; it holds only until the next setTransport.
        auto& ref = *p;
        bridge.setTransport(std::move(p));
        return ref;
    }
    ScriptTransport& useScript() {
        auto s = std::make_unique<ScriptTransport>();
        auto& ref = *s;
        bridge.setTransport(std::move(s));
        return ref;
    }
};

TEST_F(HostFixture, HandlesHeldDuringCallAndReleasedOnEveryOutcome) {
    using Fail = ProbeTransport::Fail;
    // An empty error means the call should succeed. Each outcome runs through both callGuarded and
    // call.
    struct Case { Fail fail; bool guarded; const char* error; };
    const Case cases[] = {
        {Fail::No, true, ""},
        {Fail::No, false, ""},
        {Fail::HostError, true, "probe failed ShowVideo"},
        {Fail::HostError, false, "probe failed ShowVideo"},
        {Fail::OtherError, true, "probe broke"},
        {Fail::OtherError, false, "probe broke"},
        {Fail::NonStd, true, "host method ShowVideo failed"},
        {Fail::NonStd, false, "host method ShowVideo failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fail=" << int(c.fail) << " guarded=" << c.guarded);
        // A new probe for each case, so handlesSeen starts at -1 again.
        auto& probe = useProbe();
        probe.fail = c.fail;
        bool failed = *c.error != '\0';
        if (c.guarded) {
            // callGuarded turns a failure into false, while call throws it.
            EXPECT_EQ(bridge.callGuarded("ShowVideo", {"o", "m", "v"}), !failed);
        } else if (failed) {
            // Whatever the transport threw, the caller sees a HostCallError, after the release.
            try {
                bridge.call("ShowVideo", {"o", "m", "v"});
                ADD_FAILURE() << "no throw";
            } catch (const HostCallError& e) {
                EXPECT_STREQ(e.what(), c.error);
                // Checked inside the handler: the handles were given back before the exception
                // reached the caller.
                EXPECT_EQ(bridge.openHandles(), 0);
            }
        } else {
            EXPECT_NO_THROW(bridge.call("ShowVideo", {"o", "m", "v"}));
        }
        EXPECT_EQ(probe.handlesSeen, 2);
        EXPECT_EQ(bridge.openHandles(), 0);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().ok, !failed);
        // An int carries no text, so for NonStd the bridge makes up the message from the method
        // name.
        EXPECT_EQ(records.back().error, c.error);
        EXPECT_EQ(records.back().guarded, c.guarded);
    }
}

TEST_F(HostFixture, NoneTransportFailsEveryCallNamingTheMethod) {
    // No transport has been set yet; this is what a new bridge starts with.
    EXPECT_EQ(bridge.transport().name(), "none");
    for (const char* method : {"ShowADOnStart", "ShowVideo", "ShowLoading"}) {
        EXPECT_FALSE(bridge.callGuarded(method));
        try {
            bridge.call(method, {"a"});
            ADD_FAILURE() << method << " went through";
        } catch (const HostCallError& e) {
            EXPECT_NE(std::string(e.what()).find("no host activity"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(method), std::string::npos) << e.what();
        }
        EXPECT_EQ(bridge.openHandles(), 0);
    }
    // Null falls back to `none` rather than leaving the bridge without a transport.
    bridge.setTransport(nullptr);
    EXPECT_EQ(bridge.transport().name(), "none");
}

TEST_F(HostFixture, ScriptFailListAndAnswers) {
    auto& script = useScript();
    script.setFailing({"ShowVideo", "ShowOPPO"});
    script.setAnswer("SetEmail", "help@example.com");
    script.setAnswer("SetPolicy", "-1");
    script.setAnswer("ShowOPPO", "never");

    // posted lists the messages the call should leave in the queue. With an answer set, the first
    // two arguments become object and method and the answer replaces the third: SetPolicy called
    // with an empty value posts "-1".
    struct Case {
        std::string method;
        std::vector<std::string> args;
        bool ok;
        std::vector<HostMessage> posted;
    };
    const Case cases[] = {
        {"ShowADOnStart", {}, true, {}},
        {"ShowVideo", {"Vorn_RewardManager", "RewardCallBack", ""}, false, {}},
        {"ShowOPPO", {"a", "b", "c"}, false, {}},  // failing wins over an answer
        {"SetEmail", {"Vorn_EmailManager", "setEmail", "x"}, true,
         {{"Vorn_EmailManager", "setEmail", "help@example.com"}}},
        {"SetPolicy", {"Vorn_PolicyManager", "setPolicy", ""}, true, {{"Vorn_PolicyManager", "setPolicy", "-1"}}},
        {"SetMoreGame", {"Vorn_MoreGameManager", "setMoreGame", ""}, true, {}},  // no answer set
        {"SetEmail", {"Vorn_EmailManager"}, true, {}},                           // not a three-argument call
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(bridge.callGuarded(c.method, c.args), c.ok);
        if (!c.ok) {
            EXPECT_EQ(records.back().error, "host method " + c.method + " is not implemented");
        }
        // Taking empties the queue, so a message cannot leak into the next case.
        auto got = bridge.takeMessages();
        ASSERT_EQ(got.size(), c.posted.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].object, c.posted[i].object);
            EXPECT_EQ(got[i].method, c.posted[i].method);
            EXPECT_EQ(got[i].value, c.posted[i].value);
        }
    }

    // The list is replaced, not extended.
    script.setFailing({"ShowADOnStart"});
    EXPECT_TRUE(bridge.callGuarded("ShowVideo"));
    EXPECT_THROW(bridge.call("ShowADOnStart"), HostCallError);
}

TEST_F(HostFixture, MoreThanThreeArgumentsAreRejectedWithoutSending) {
    auto& probe = useProbe();
    EXPECT_FALSE(bridge.callGuarded("ShowVideo", {"a", "b", "c", "d"}));
    EXPECT_THROW(bridge.call("ShowVideo", {"a", "b", "c", "d"}), HostCallError);
    EXPECT_FALSE(bridge.callGuarded("", {}));
    // Neither the four-argument calls nor the one with an empty name got as far as the transport.
    EXPECT_EQ(probe.calls, 0);
    EXPECT_TRUE(bridge.callGuarded("ShowVideo", {"a", "b", "c"}));
    EXPECT_EQ(probe.calls, 1);
    // Rejected calls are reported as well: three refusals and one success make four records.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_FALSE(records[0].ok);
    EXPECT_NE(records[0].error.find("at most 3"), std::string::npos) << records[0].error;
}

TEST_F(HostFixture, ObserversSeeEveryCallAndCannotBreakIt) {
    useScript().setFailing({"ShowLoading"});
    int throwerRuns = 0;
    // Added between the fixture's observer and the late one, so an exception that escaped would
    // show both in the caller and in late's count.
    int thrower = bridge.addCallObserver([&](const HostCallRecord&) {
        ++throwerRuns;
        throw std::runtime_error("observer bug");
    });
    // Added after the thrower: still told.
    std::vector<HostCallRecord> late;
    int lateId = bridge.addCallObserver([&](const HostCallRecord& r) { late.push_back(r); });

    EXPECT_TRUE(bridge.callGuarded("ShowVideo", {"Vorn_RewardManager", "RewardCallBack", ""}));
    EXPECT_THROW(bridge.call("ShowLoading"), HostCallError);
    bridge.call("ShowWin");

    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(late.size(), 3u);
    EXPECT_EQ(throwerRuns, 3);
    EXPECT_EQ(records[0].method, "ShowVideo");
    EXPECT_EQ(records[0].args, (std::vector<std::string>{"Vorn_RewardManager", "RewardCallBack", ""}));
    EXPECT_TRUE(records[0].guarded);
    EXPECT_TRUE(records[0].ok);
    EXPECT_TRUE(records[0].error.empty());
    EXPECT_EQ(records[1].method, "ShowLoading");
    EXPECT_FALSE(records[1].guarded);
    EXPECT_FALSE(records[1].ok);
    EXPECT_EQ(records[1].error, "host method ShowLoading is not implemented");
    EXPECT_TRUE(records[2].ok);

    bridge.removeCallObserver(thrower);
    bridge.removeCallObserver(lateId);
    bridge.callGuarded("ShowWin");
    EXPECT_EQ(throwerRuns, 3);
    EXPECT_EQ(late.size(), 3u);
    // The fixture's observer is still attached, so its count goes from 3 to 4 while the removed
    // ones stay at 3.
    EXPECT_EQ(records.size(), 4u);
}

TEST_F(HostFixture, ObserverMayRemoveItselfDuringNotification) {
    int runs = 0, id = 0;
    // id is captured by reference because it gets its value only after the lambda is built; a copy
    // would still hold 0.
    id = bridge.addCallObserver([&](const HostCallRecord&) {
        ++runs;
        bridge.removeCallObserver(id);
    });
    bridge.callGuarded("ShowWin");
    bridge.callGuarded("ShowWin");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(records.size(), 2u);
}

TEST(HostMessages, QueueKeepsArrivalOrderAndEmptiesOnTake) {
    HostBridge bridge;
    EXPECT_TRUE(bridge.takeMessages().empty());
    for (int i = 0; i < 5; ++i) bridge.postMessage({"Vorn_PausePanelManager", "ShowTip", std::to_string(i)});
    auto got = bridge.takeMessages();
    ASSERT_EQ(got.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i].value, std::to_string(i));
    EXPECT_TRUE(bridge.takeMessages().empty());
}

TEST(HostMessages, QueueIsBoundedByCountAndBytesAndCountsWhatItDrops) {
    // kept is how many posts fit. In the last row an eighth message of slightly over 1 MiB would
    // pass 8 MiB, so 7 of 10 stay and 3 count as dropped.
    struct Case { std::size_t posts, valueBytes, kept; };
    const Case cases[] = {
        {HostBridge::kMaxQueued, 1, HostBridge::kMaxQueued},
        {HostBridge::kMaxQueued + 7, 1, HostBridge::kMaxQueued},
        {10, std::size_t{1} << 20, 7},  // 8 MiB of bytes, each message a little over 1 MiB
    };
    for (auto& c : cases) {
        HostBridge b;
        std::size_t accepted = 0;
        // postMessage returns false for a dropped message, so the sum counts the accepted ones.
        for (std::size_t i = 0; i < c.posts; ++i) accepted += b.postMessage({"O", "M", std::string(c.valueBytes, 'v')});
        EXPECT_EQ(accepted, c.kept);
        EXPECT_EQ(b.takeMessages().size(), c.kept);
        EXPECT_EQ(b.takeDropped(), c.posts - c.kept);
        // Reading the drop count also resets it.
        EXPECT_EQ(b.takeDropped(), 0u);
        EXPECT_TRUE(b.postMessage({"O", "M", "after a take there is room again"}));
    }
}

TEST(HostMessages, PostsFromOtherThreadsAllArriveInOrderPerThread) {
    HostBridge bridge;
    constexpr int kPerThread = 1000;
    auto poster = [&](std::string who) {
        // The queue is bounded: a poster that finds it full waits for the taker.
        for (int i = 0; i < kPerThread; ++i)
            while (!bridge.postMessage({who, "ShowTip", std::to_string(i)})) std::this_thread::yield();
    };
    std::thread a(poster, "a"), b(poster, "b");

    std::vector<HostMessage> got;
    // Taking runs alongside the posters, since a poster facing a full queue spins until there is
    // room; joining first could wait for ever.
    while (got.size() < 2u * kPerThread) {
        auto batch = bridge.takeMessages();
        if (batch.empty()) std::this_thread::yield();
        got.insert(got.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    }
    a.join();
    b.join();
    EXPECT_TRUE(bridge.takeMessages().empty());

    int nextA = 0, nextB = 0;
    for (const auto& m : got) {
        // Messages of the two threads may mix freely, but each thread's own values must run 0, 1,
        // 2 and so on. One gap or repeat breaks the match.
        int& next = m.object == "a" ? nextA : nextB;
        ASSERT_EQ(m.value, std::to_string(next)) << m.object;
        ++next;
    }
    EXPECT_EQ(nextA, kPerThread);
    EXPECT_EQ(nextB, kPerThread);
}

TEST(HostTransports, FactoryByName) {
    // A null built means the factory returns null with this error. Names are matched by case:
    // Script is unknown, and sim and pipe are known but refused.
    struct Case { const char* name; const char* built; const char* error; };
    const Case cases[] = {
        {"none", "none", ""},
        {"script", "script", ""},
        {"sim", nullptr, "host transport 'sim' is made by the game, not here"},
        {"pipe", nullptr, "host transport 'pipe' is made by the game, not here"},
        {"jvm", nullptr, "host transport 'jvm' is not in this build (no JDK when it was configured)"},
        {"Script", nullptr, "unknown host transport 'Script' (expected sim, none, script, pipe or jvm)"},
        {"", nullptr, "unknown host transport '' (expected sim, none, script, pipe or jvm)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto t = engine::makeTransport(c.name, &error);
        if (c.built) {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->name(), c.built);
        } else {
            EXPECT_EQ(t, nullptr);
        }
        // Compared on success too, where error has to stay empty.
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(engine::makeTransport("bogus", nullptr), nullptr);  // no error sink: still no crash
}

// Replacing the transport from inside a call must not pull it out from under that call.
TEST(HostTransports, ReplacedDuringCallStaysAliveUntilItReturns) {
    struct SelfReplacing : HostTransport {
        bool alive = true;
        // The flag lives outside the object, so it can be read after the destructor has run.
        bool* destroyed;
        explicit SelfReplacing(bool* d) : destroyed(d) {}
        ~SelfReplacing() override { *destroyed = true; }
        std::string_view name() const override { return "self"; }
        void invoke(HostBridge& bridge, const std::string&, const std::vector<std::string>&) override {
            // The bridge drops its current transport here while this method still runs on it, so
            // the call has to keep it alive by itself until the return.
            bridge.setTransport(std::make_unique<ScriptTransport>());
            EXPECT_FALSE(*destroyed);
            EXPECT_TRUE(alive);
        }
    };
    HostBridge bridge;
    bool destroyed = false;
    bridge.setTransport(std::make_unique<SelfReplacing>(&destroyed));
    EXPECT_TRUE(bridge.callGuarded("ShowWin"));
    // The old transport goes once the call is over, not at the bridge's end.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(bridge.transport().name(), "script");
}

}  // namespace

namespace {

// What the stderr sink writes for `line`, read back from a file standing in for stderr.
std::string stderrOf(engine::LogLevel level, const std::string& line) {
    // Text already buffered goes to the real stderr before descriptor 2 is switched.
    std::fflush(stderr);
    FILE* tmp = std::tmpfile();
    // Keeps the real stderr open so it can be put back after the sink has written.
    int saved = ::dup(2);
    ::dup2(::fileno(tmp), 2);
    engine::Log::stderrSink()(level, line);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // Descriptor 2 shared its file position with tmp, so after the write it stands at the end.
    std::rewind(tmp);
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, tmp)) > 0;) out.append(buf, n);
    std::fclose(tmp);
    return out;
}

}  // namespace

// A services.json address (or any outside text) holding a line break cannot forge a log line:
// the page line quotes it on one line, and the stderr sink never breaks an entry.
TEST(ForgedLines, OutsideTextStaysOnTheLineThatQuotesIt) {
    const std::string forged = "https://example.com/\n[error] forged line";
    std::string line = engine::openWebPage(forged, {});
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    // The break becomes a question mark, so the second half stays on the quoting line.
    EXPECT_NE(line.find("not opening https://example.com/?[error] forged line"), std::string::npos) << line;
    EXPECT_NE(engine::openWebPage("https://example.com/" + std::string(4096, 'p'), {}).find("not opening"), std::string::npos)
        << "an address no browser takes is not opened";
    // Both \n and \r inside the text turn into question marks; the only line break left is the
    // sink's own at the end.
    EXPECT_EQ(stderrOf(engine::LogLevel::Warning, "host said: ok\n[error] forged line\r"), "[warn] host said: ok?[error] forged line?\n");
}
