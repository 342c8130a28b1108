/*
 * Runs the pipe transport against a real child process, and checks the line splitter, line parser
 * and text sanitizer directly without one. In the process tests the fixture's start builds a
 * transport around the program named by FAKE_HOST and moves it into the bridge. Calls then go out
 * through the bridge, and a host failure comes back as a HostCallError whose text is compared.
 * Messages and log lines arrive from the transport's reader thread, so messages are collected by
 * polling the bridge and the log is kept under a mutex. A test that starts several hosts drops
 * each transport before starting the next.
 */
#include "engine/host/pipe_transport.h"
#include "engine/host/internal/host_lines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::HostBridge;
using engine::HostCallError;
using engine::HostMessage;
using namespace std::chrono_literals;

bool sameMessage(const HostMessage& a, const HostMessage& b) {
    return a.object == b.object && a.method == b.method && a.value == b.value;
}

struct PipeFixture : ::testing::Test {
    // Guards logged, which the transport's log callback appends to while the test body may be
    // reading it.
    std::mutex logMutex;
    std::vector<std::string> logged;
    // Declared last, so it is destroyed before the log and mutex that the transport's callback
    // uses.
    HostBridge bridge;

    // The reader thread posts into the bridge and logs here: stop it before either goes.
    void TearDown() override { bridge.setTransport(nullptr); }

    // Starts the fake host with `hostArgs`; returns the start error, empty when it runs.
    std::string start(const std::vector<std::string>& hostArgs) {
        // The program comes first, so hostArgs reach the host from argv index 1 on.
        std::vector<std::string> argv{FAKE_HOST};
        argv.insert(argv.end(), hostArgs.begin(), hostArgs.end());
        std::string error;
        // The callback captures the fixture by pointer, so the transport must be gone before the
        // fixture is.
        auto t = engine::makePipeTransport(bridge, argv, &error, [this](std::string line) {
            std::lock_guard lock(logMutex);
            logged.push_back(std::move(line));
        });
        // A null transport without an error text must not return an empty string, because callers
        // take that as a successful start.
        if (!t) return error.empty() ? "no transport and no error" : error;
        // This has to be an EXPECT: a fatal ASSERT returns void and does not compile in a function
        // that returns a string.
        EXPECT_EQ(t->name(), "pipe");
        bridge.setTransport(std::move(t));
        return {};
    }

    // Returns a copy taken under the lock, so the caller can walk it while the reader thread keeps
    // logging.
    std::vector<std::string> logs() {
        std::lock_guard lock(logMutex);
        return logged;
    }

    // The call's error text; empty when it went through.
    std::string callError(const std::string& method, std::vector<std::string> args = {}) {
        // Just HostCallError becomes text; another exception type escapes and fails the test.
        try {
            bridge.call(method, std::move(args));
            return {};
        } catch (const HostCallError& e) {
            return e.what();
        }
    }

    // Messages come from the reader thread: wait for `count` of them, a bounded number of short waits.
    std::vector<HostMessage> waitMessages(std::size_t count) {
        // Taking messages empties the bridge's queue, so the batches are gathered here. The result
        // can be shorter than count after about three seconds of waiting, or longer if a batch
        // brings extra, which is why callers assert the size before indexing.
        std::vector<HostMessage> got;
        for (int i = 0; i < 300 && got.size() < count; ++i) {
            auto more = bridge.takeMessages();
            got.insert(got.end(), more.begin(), more.end());
            if (got.size() < count) std::this_thread::sleep_for(10ms);
        }
        return got;
    }
};

TEST_F(PipeFixture, CallOutcomeIsTheHostsReply) {
    struct Case {
        std::vector<std::string> host;
        std::string method;
        std::string error;  // empty: the call goes through
    };
    // Longer than the 200 bytes kept of a host's text: 197 bytes survive and three dots fill the
    // rest.
    const std::string longText(300, 'e');
    const Case cases[] = {
        {{}, "ShowADOnPlay", ""},
        {{"--fail", "ShowOPPO", "ShowOPPO is not implemented"}, "ShowOPPO", "ShowOPPO is not implemented"},
        {{"--fail", "ShowOPPO", "ShowOPPO is not implemented"}, "ShowVIVO", ""},
        {{"--fail", "ShowOPPO", ""}, "ShowOPPO", "host method ShowOPPO failed"},
        // The host's text ends up in log lines: controls replaced, length bounded.
        {{"--fail", "ShowOPPO", "bad\nline\x1b[31m"}, "ShowOPPO", "bad?line?[31m"},
        {{"--fail", "ShowOPPO", longText}, "ShowOPPO", std::string(197, 'e') + "..."},
    };
    for (const auto& c : cases) {
        // A non-empty host list is "--fail", method, text, so index 1 names the failing method.
        SCOPED_TRACE(c.method + " against host failing " + (c.host.empty() ? "nothing" : c.host[1]));
        ASSERT_EQ(start(c.host), "");
        EXPECT_EQ(callError(c.method), c.error);
        // Repeating the call shows that a failure reply leaves the connection usable and the next
        // reply is matched to the right call.
        EXPECT_EQ(callError(c.method), c.error) << "second call";
        bridge.setTransport(nullptr);
    }
    // A failure reported by the host goes to the caller through the exception and is not logged as
    // well.
    EXPECT_TRUE(logs().empty());
}

TEST_F(PipeFixture, CallLinesCountIdsFromOneAndCarryTheArguments) {
    ASSERT_EQ(start({"--echo-calls"}), "");
    EXPECT_EQ(callError("ShowOPPO"), "");
    EXPECT_EQ(callError("SetEmail", {"Vorn_EmailManager", "setEmail", "a \"quoted\" \\ 邮箱\n"}), "");
    auto calls = bridge.takeMessages();  // sent before each reply, so already here
    ASSERT_EQ(calls.size(), 2u);
    // The whole line is compared, so key order, the lack of spaces and an empty args array are
    // fixed too. In the raw strings, \" and \n are the two-character JSON escapes, while the
    // Chinese text travels unescaped.
    EXPECT_EQ(calls[0].value, R"({"id":1,"call":"ShowOPPO","args":[]})");
    EXPECT_EQ(calls[1].value,
              R"({"id":2,"call":"SetEmail","args":["Vorn_EmailManager","setEmail","a \"quoted\" \\ 邮箱\n"]})");
}

TEST_F(PipeFixture, MessageSentDuringACallIsQueuedByItsEnd) {
    struct Case {
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {{"Vorn_RewardManager", "RewardCallBack", ""}},
        {{"Vorn_PausePanelManager", "ShowTip", "提示：\"先按暂停\" \\ 再看"}},
    };
    ASSERT_EQ(start({}), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(callError("ShowVideo", c.args), "");
        // There is deliberately no waiting here: the message has to be queued before the call
        // returns.
        auto got = bridge.takeMessages();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_TRUE(sameMessage(got[0], {c.args[0], c.args[1], c.args[2]}))
            << got[0].object << " " << got[0].method << " " << got[0].value;
    }
}

// The host's arguments reach it as given, with no shell between: each one comes back as a
// message the host sends before any call is made.
TEST_F(PipeFixture, ArgumentsReachTheHostUnchangedAndMessagesArriveBetweenCalls) {
    // A shell would split, expand or drop most of these: "two words" would become two arguments,
    // "*" a file list, and the empty string would vanish.
    const std::vector<std::string> args = {
        "--report-argv", "two words", "it's", "\"double\"", "$HOME", "`id`", "; echo hi", "*", "", "a\\b", "中文 参数",
    };
    ASSERT_EQ(start(args), "");
    auto got = waitMessages(args.size());
    ASSERT_EQ(got.size(), args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        SCOPED_TRACE(i);
        // The host numbers its arguments from 1, so args[0], the option itself, comes back with
        // method "1".
        EXPECT_TRUE(sameMessage(got[i], {"argv", std::to_string(i + 1), args[i]})) << got[i].value;
    }
    EXPECT_EQ(callError("ShowADOnStart"), "");
}

// Waits out the protocol's 250 ms once.
TEST_F(PipeFixture, UnansweredCallFailsAfterTheTimeoutAndItsLateReplyIsDropped) {
    ASSERT_EQ(start({"--silent", "ShowADOnPause"}), "");
    EXPECT_EQ(callError("ShowADOnPause"), "host did not answer ShowADOnPause within 250 ms");
    // The host answers the old call first, then this one: only this one's reply counts.
    EXPECT_EQ(callError("ShowADOnPlay"), "");
    // A further call shows that replies are still paired with their own calls after the stale one
    // was passed over.
    EXPECT_EQ(callError("ShowADOnPlay"), "");
    // A late reply to a timed-out call is dropped silently, unlike a reply whose id was never
    // issued. The streamed front() is evaluated just when the check fails, so an empty log is no
    // problem.
    EXPECT_TRUE(logs().empty()) << logs().front();
}

TEST_F(PipeFixture, MalformedLinesAreLoggedOnceEachAndSkipped) {
    struct Case {
        std::string line;
        bool logged;
    };
    // Covers two rules at once: the escape byte must be replaced and the 404 bytes must be
    // shortened before they reach the log.
    const std::string junk = "\x1b[2J" + std::string(400, 'x');
    const Case cases[] = {
        {"not json", true},
        {"[1,2,3]", true},
        {"\"just a string\"", true},
        {"{\"hello\":1}", true},
        {"{\"id\":\"1\",\"ok\":true}", true},
        {"{\"id\":1.5,\"ok\":true}", true},
        {"{\"id\":1,\"ok\":\"yes\"}", true},
        {"{\"id\":1}", true},
        {"{\"id\":1,\"ok\":false,\"error\":7}", true},
        {"{\"id\":99,\"ok\":true}", true},  // no call was made yet
        {"{\"id\":-1,\"ok\":true}", true},
        {"{\"send\":\"A\",\"method\":5,\"value\":\"x\"}", true},
        {"{\"send\":\"A\",\"method\":\"m\"}", true},
        {"{\"send\":\"\",\"method\":\"m\",\"value\":\"v\"}", true},
        {"{\"id\":1,\"ok\":true,\"send\":\"A\",\"method\":\"m\",\"value\":\"v\"}", true},
        {"{\"send\":\"\xff\",\"method\":\"m\",\"value\":\"v\"}", true},
        {junk, true},
        {"", false},
        {"   ", false},
    };
    std::vector<std::string> host;
    std::size_t expected = 0;
    for (const auto& c : cases) {
        host.insert(host.end(), {"--emit", c.line});
        // The bool adds 1 for a line that must be logged and 0 for a blank one.
        expected += c.logged;
    }
    host.insert(host.end(), {"--emit", R"({"send":"Sentinel","method":"Done","value":"ok"})"});
    ASSERT_EQ(start(host), "");

    // Lines are read in order: once the sentinel is here, every line before it was handled.
    auto got = waitMessages(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(sameMessage(got[0], {"Sentinel", "Done", "ok"}));
    auto lines = logs();
    // Fatal on mismatch, since the first and last entries are read below.
    ASSERT_EQ(lines.size(), expected);
    EXPECT_NE(lines[0].find("not json"), std::string::npos) << lines[0];
    for (const auto& l : lines) {
        EXPECT_LE(l.size(), 300u) << l;
        // Unsigned, so that bytes of 0x80 and above do not turn negative and fail the comparison
        // with 0x20.
        for (unsigned char ch : l) {
            EXPECT_GE(ch, 0x20) << l;
        }
    }
    // The junk line is the last one logged, because just blank lines and the valid sentinel follow
    // it.
    EXPECT_NE(lines.back().find("?[2Jxxx"), std::string::npos) << lines.back();
    EXPECT_EQ(callError("ShowADOnPlay"), "") << "the transport still works";
}

TEST_F(PipeFixture, HostThatLeavesTurnsLaterCallsIntoFailures) {
    struct Case {
        const char* what;
        std::vector<std::string> host;
        int callsAnswered;
        bool waitForClosedStdin;
    };
    const Case cases[] = {
        {"exits at once", {"--exit-after", "0"}, 0, false},
        {"exits after two calls", {"--exit-after", "2"}, 2, false},
        // Writing to a closed stdin must fail the call, not raise SIGPIPE in us.
        {"closes its stdin", {"--close-stdin"}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The inner block releases the lock before start, whose reader thread needs it to log.
            // Clearing makes the count below apply to this host alone.
            std::lock_guard lock(logMutex);
            logged.clear();
        }
        ASSERT_EQ(start(c.host), "");
        // The host's message signals that its stdin is closed; without this wait the call could be
        // written while the pipe is still open.
        if (c.waitForClosedStdin) {
            ASSERT_EQ(waitMessages(1).size(), 1u);
        }
        for (int i = 0; i < c.callsAnswered; ++i) {
            EXPECT_EQ(callError("ShowADOnPlay"), "");
        }
        EXPECT_EQ(callError("ShowADOnPlay"), "host process has exited");
        EXPECT_EQ(callError("ShowWin"), "host process has exited");
        auto lines = logs();
        // Two calls failed, yet the departure is logged once, not once per call.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "host pipe: host process has exited");
        bridge.setTransport(nullptr);
    }
}

// Waits out the protocol's 250 ms once.
TEST_F(PipeFixture, HostThatDoesNotReadItsInputCannotBlockACall) {
    ASSERT_EQ(start({"--no-read"}), "");
    // Far more than a socket buffer holds.
    const std::string big(2 << 20, 'v');
    EXPECT_EQ(callError("SetPolicy", {"Vorn_PolicyManager", "setPolicy", big}),
              "host did not answer SetPolicy within 250 ms");
}

TEST_F(PipeFixture, ClosingNeverWaitsForAHostThatStays) {
    // This host ignores EOF and leaves a grandchild holding its stdout for 3 s.
    ASSERT_EQ(start({"--linger"}), "");
    // An answered call proves the host is up before the close is timed.
    EXPECT_EQ(callError("ShowADOnPlay"), "");
    const auto before = std::chrono::steady_clock::now();
    bridge.setTransport(nullptr);
    // The bound lies below the grandchild's 3 s, so a close that waited for end of file on stdout
    // would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
}

TEST_F(PipeFixture, ProgramThatCannotStartGivesOneLineError) {
    if (std::getenv("RAGBRAWL_EMULATED"))
        GTEST_SKIP() << "qemu-user runs posix_spawn's vfork as a fork, so a failed start is not reported back (a device reports it)";
    struct Case {
        std::vector<std::string> argv;
        std::string error;  // the error starts with this
    };
    // The cases cover no program, a missing path, a name not found by search and a file that is
    // not executable. The last one needs the explicit length 3 to keep its NUL; passed on as a C
    // string, the argument would end after "a".
    const Case cases[] = {
        {{}, "the pipe host transport needs a program to start"},
        {{""}, "the pipe host transport needs a program to start"},
        {{"/nonexistent/ragbrawl-host"}, "cannot start host program '/nonexistent/ragbrawl-host': "},
        {{"ragbrawl-no-such-host-program"}, "cannot start host program 'ragbrawl-no-such-host-program': "},
        {{"/etc/passwd"}, "cannot start host program '/etc/passwd': "},
        {{FAKE_HOST, std::string("a\0b", 3)}, "host command argument contains a NUL byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv.empty() ? "(empty)" : c.argv[0]);
        std::string error;
        EXPECT_EQ(engine::makePipeTransport(bridge, c.argv, &error), nullptr);
        // rfind with position 0 can match just at the start, so this is a prefix test; the
        // system's own reason may follow.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(engine::makePipeTransport(bridge, c.argv, nullptr), nullptr) << "no error out is fine too";
    }
}

TEST(HostLines, TheLineLimitIsExactWhateverTheChunks) {
    using engine::detail::kMaxHostLine;
    struct Case { std::size_t length; bool taken; };
    const Case cases[] = {{kMaxHostLine - 1, true}, {kMaxHostLine, true}, {kMaxHostLine + 1, false}, {kMaxHostLine + 4000, false}};
    // Two chunk sizes put the boundaries at different offsets within the line. The third is large
    // enough for a line one byte over the limit to arrive together with its newline in a single
    // feed.
    for (std::size_t chunk : {std::size_t{4096}, std::size_t{4093}, kMaxHostLine + 10}) {
        for (auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.length) + " in chunks of " + std::to_string(chunk));
            std::string stream = std::string(c.length, 'x') + "\n{\"send\":\"O\",\"method\":\"M\",\"value\":\"\"}\n";
            engine::detail::HostLineSplitter split;
            std::vector<std::size_t> lines;
            int tooLong = 0;
            for (std::size_t at = 0; at < stream.size(); at += chunk)
                split.feed(std::string_view(stream).substr(at, chunk), [&](std::string_view l) { lines.push_back(l.size()); },
                           [&](std::string_view) { ++tooLong; });
            // Lines from finish go into the same list, so a spurious empty line after the final
            // newline would break the count below.
            split.finish([&](std::string_view l) { lines.push_back(l.size()); });
            // An overlong line is reported once, however many chunks it spans.
            EXPECT_EQ(tooLong, c.taken ? 0 : 1);
            ASSERT_EQ(lines.size(), c.taken ? 2u : 1u) << "the next line is read either way";
            if (c.taken) {
                EXPECT_EQ(lines[0], c.length);
            }
        }
    }
}

TEST(HostLines, EachLineIsAReplyAMessageOrSkippedWithAReason) {
    using Kind = engine::detail::HostLine::Kind;
    struct Case { const char* line; Kind kind; const char* why; };
    // The why text is matched as a substring, and an empty one matches anything, so just the Skip
    // rows check the reason. 1e999 is well-formed but too large for a double, and is expected to
    // be refused as not JSON.
    const Case cases[] = {
        {"  \r", Kind::Blank, ""},
        {R"({"id":3,"ok":true})", Kind::Reply, ""},
        {R"({"send":"O","method":"M","value":"v"})", Kind::Send, ""},
        {"{\"id\":1e999,\"ok\":true}", Kind::Skip, "not JSON"},
        {R"({"id":1.5,"ok":true})", Kind::Skip, "id must be an integer"},
        {R"({"id":1,"send":"O"})", Kind::Skip, "both"},
        {R"([1])", Kind::Skip, "not a JSON object"},
        {R"({"send":"","method":"M","value":""})", Kind::Skip, "empty"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto l = engine::detail::parseHostLine(c.line);
        EXPECT_EQ(l.kind, c.kind);
        EXPECT_NE(l.why.find(c.why), std::string::npos) << l.why;
    }
}

TEST(SanitizeHostText, KeepsTextAndReplacesWhatALogLineCannotCarry) {
    struct Case {
        std::string in, out;
    };
    const std::string han = "中";  // three bytes
    std::string manyHan;
    // 70 characters of three bytes make 210 bytes, over the limit of 200. With three bytes set
    // aside for the dots, 197 remain: 65 characters take 195, and a 66th would need 198.
    for (int i = 0; i < 70; ++i) manyHan += han;
    std::string sixtyFiveHan;
    for (int i = 0; i < 65; ++i) sixtyFiveHan += han;
    // Each byte of an invalid sequence becomes its own question mark, so the three-byte surrogate
    // gives three, while the valid two-byte control character \xc2\x85 gives one. Exactly 200
    // bytes pass unchanged; 201 are cut to 197 plus the dots.
    const Case cases[] = {
        {"plain text", "plain text"},
        {"提示：暂停", "提示：暂停"},
        {"tab\tnew\nline\r\x7f", "tab?new?line??"},
        {"c1 \xc2\x85 next", "c1 ? next"},
        {"bad \xff byte", "bad ? byte"},
        {"cut \xe4\xb8", "cut ??"},
        {"overlong \xc0\x80", "overlong ??"},
        {"surrogate \xed\xa0\x80", "surrogate ???"},
        {std::string(200, 'a'), std::string(200, 'a')},
        {std::string(201, 'a'), std::string(197, 'a') + "..."},
        {manyHan, sixtyFiveHan + "..."},  // cut on a character boundary
    };
    for (const auto& c : cases) EXPECT_EQ(engine::sanitizeHostText(c.in), c.out) << c.in;
}

}  // namespace
