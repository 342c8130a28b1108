/*
 * Drives the real game binary end to end, either as a live session over the automation protocol or
 * as a one-shot run judged by exit status, stdout and stderr. In a session, a request goes down
 * the child's stdin and the client reads until a reply comes, setting aside the events it passes;
 * tests look at those events afterwards. An event is therefore visible only once a later reply has
 * been read, so tests send a request, often a `step`, before they check the log or scene events.
 * Sessions end in `wait`, `closeAndWait` or `signal` when the exit status matters; otherwise the
 * client's destructor kills the child. Tests that name their own data folder also remove it,
 * because the client deletes only folders it made.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "app/automation.h"
#include "automation_client.h"
#include "engine/core/utf8.h"

using e2e::AutomationClient;
using engine::Value;

namespace {

// Four lines are written before any reply is read, so this also covers requests queued in the
// pipe. Only the first carries an id; the others are matched to their replies by order alone.
TEST(Automation, AnswersEveryRequestInOrderAndQuitsCleanly) {
    AutomationClient c;
    c.sendLine(R"({"cmd":"hello","id":1})");
    c.sendLine(R"({"cmd":"step","frames":3})");
    c.sendLine(R"({"cmd":"nope"})");
    c.sendLine(R"({"cmd":"quit"})");
    // Declarators in one declaration are initialised left to right, so r1 to r4 hold the replies
    // in the order they arrived.
    Value r1 = c.nextReply(), r2 = c.nextReply(), r3 = c.nextReply(), r4 = c.nextReply();
    EXPECT_EQ(r1.find("id")->asInt(), 1);
    EXPECT_TRUE(r1.find("ok")->asBool());
    EXPECT_EQ(r1.find("protocol")->asInt(), 1);
    EXPECT_EQ(r1.find("scene")->find("index")->asInt(), 0);
    EXPECT_TRUE(r2.find("ok")->asBool());
    EXPECT_EQ(r2.find("frame")->asInt(), 3);
    // Three frames at the default step of 1/60 s give 3/60 = 0.05 s; the tolerance absorbs
    // rounding in the sum.
    EXPECT_NEAR(r2.find("time")->asNumber(), 0.05, 1e-9);
    EXPECT_FALSE(r3.find("ok")->asBool());
    EXPECT_NE(r3.find("error")->asString().find("nope"), std::string::npos);
    EXPECT_TRUE(r4.find("ok")->asBool());
    // `wait` throws away whatever is still in the pipe, so the scene event checked below has to
    // have been collected while the four replies were read.
    EXPECT_EQ(c.wait(), 0);
    ASSERT_FALSE(c.eventsOf("scene_loaded").empty());
    EXPECT_EQ(c.eventsOf("scene_loaded")[0].find("index")->asInt(), 0);
}

TEST(Automation, BadRequestsGetOneLineErrorsAndTheGameKeepsRunning) {
    // `mentions` is a fragment the error text must contain, so wording may change as long as the
    // offending field or value is still named.
    struct Case { const char* line; const char* mentions; };
    // The cases go from unparsable text, through missing and wrongly typed fields, to numbers that
    // parse but are out of bounds. The two `advance` cases near the end are about the derived
    // frame count: 36000 s at 1e-6 s a frame is 3.6e10 frames, and 1 s at 1e-300 is 1e300, so the
    // error must speak of frames although the request never gives that field.
    std::vector<Case> cases = {
        {R"(this is not json)", "not JSON"},
        {R"([1,2,3])", "JSON object"},
        {R"({"id":7})", "cmd"},
        {R"({"cmd":5,"id":7})", "cmd"},
        {R"({"cmd":"step","id":7})", "frames"},
        {R"({"cmd":"step","frames":"3","id":7})", "frames"},
        {R"({"cmd":"step","frames":0,"id":7})", "frames"},
        {R"({"cmd":"step","frames":2.5,"id":7})", "integer"},
        {R"({"cmd":"step","frames":1,"dt":-1,"id":7})", "dt"},
        {R"({"cmd":"advance","seconds":"x","id":7})", "seconds"},
        {R"({"cmd":"load_scene","index":99,"id":7})", "99"},
        {R"({"cmd":"find","id":7})", "name"},
        {R"({"cmd":"get","object":"Nobody","component":"Menu","field":"Score","id":7})", "Nobody"},
        {R"({"cmd":"get","component":"NoSuchType","field":"x","id":7})", "NoSuchType"},
        {R"({"cmd":"call","object":"Nobody","component":"Menu","method":"Next","id":7})", "Nobody"},
        {R"({"cmd":"key","key":"NoKey","id":7})", "NoKey"},
        {R"({"cmd":"key","key":"F","action":"hold","id":7})", "action"},
        {R"({"cmd":"touch","x":1,"id":7})", "y"},
        {R"({"cmd":"send_message","object":"A","method":"B","id":7})", "value"},
        {R"({"cmd":"host","fail":"ShowVideo","id":7})", "fail"},
        {R"({"cmd":"prefs_set","key":"levelmanager","value":1.5,"id":7})", "integer"},
        {R"({"cmd":"time_scale","value":-1,"id":7})", "value"},
        {R"({"cmd":"advance","seconds":36000,"dt":1e-6,"id":7})", "frames"},
        {R"({"cmd":"advance","seconds":1,"dt":1e-300,"id":7})", "frames"},
        {R"({"cmd":"touch","x":1e300,"y":0,"id":7})", "'x'"},
        {R"({"cmd":"prefs_set","key":"Music","value":1e300,"id":7})", "integer"},
    };
    // One process serves all the cases, so each reply also shows that the bad request before it
    // neither ended the game nor left an extra line behind.
    AutomationClient c;
    for (auto& k : cases) {
        SCOPED_TRACE(k.line);
        Value r = c.request(k.line);
        EXPECT_FALSE(r.find("ok")->asBool());
        // Fatal, because the next line dereferences the error.
        ASSERT_TRUE(r.find("error") && r.find("error")->isString());
        const std::string& err = r.find("error")->asString();
        EXPECT_EQ(err.find('\n'), std::string::npos);
        EXPECT_NE(err.find(k.mentions), std::string::npos) << err;
        // The id is expected back only where the line holds one; the first two cases, plain text
        // and an array, have none to return.
        if (std::string(k.line).find("\"id\":7") != std::string::npos) {
            ASSERT_TRUE(r.find("id"));
            EXPECT_EQ(r.find("id")->asInt(), 7);
        }
    }
    // A string id comes back as a string, and a valid request still succeeds after all the
    // refusals.
    Value ok = c.request(R"({"cmd":"step","frames":1,"id":"after"})");
    EXPECT_TRUE(ok.find("ok")->asBool());
    EXPECT_EQ(ok.find("id")->asString(), "after");
    EXPECT_EQ(c.closeAndWait(), 0);
}

TEST(Automation, RepliesSayWhatFailedWithoutEchoingTheRequest) {
    // Scene 1 is the menu, whose `Canvas` object carries the `Menu` component that the calls below
    // need.
    AutomationClient c({"--scene", "1"});
    // An operation that throws (an unguarded host call the host fails) is a failed call.
    EXPECT_TRUE(c.request(R"({"cmd":"host","fail":["MoreGame"]})").find("ok")->asBool());
    // The failure inside the called method must come back as an error reply naming component and
    // method, with the process still alive to answer the next request.
    Value r = c.request(R"({"cmd":"call","object":"Canvas","component":"Menu","method":"MoreGames"})");
    EXPECT_FALSE(r.find("ok")->asBool());
    EXPECT_NE(r.find("error")->asString().find("Menu.MoreGames failed"), std::string::npos) << r.dump();
    // An empty list replaces the earlier one, so the same call that failed above now succeeds.
    EXPECT_TRUE(c.request(R"({"cmd":"host","fail":[]})").find("ok")->asBool());
    EXPECT_TRUE(c.request(R"({"cmd":"call","object":"Canvas","component":"Menu","method":"MoreGames"})").find("ok")->asBool());

    // An int field takes no number it cannot hold, and keeps its value.
    for (const char* v : {"2147483648", "-2147483649", "1e999", "1e300"}) {
        // The first two values lie one past either end of a 32-bit int; 1e999 is too large even
        // for a double, while 1e300 fits a double but no int. The value is spliced in as raw text
        // so that the game's own parser meets it.
        Value set = c.request(std::string(R"({"cmd":"set","object":"Canvas","component":"Menu","field":"Score","value":)") + v + "}");
        EXPECT_FALSE(set.find("ok")->asBool()) << v;
        EXPECT_NE(set.find("error")->asString().find("range"), std::string::npos) << set.dump();
    }
    // Score still holds its starting 0, so none of the four refused values was clamped or partly
    // stored.
    EXPECT_EQ(c.request(R"({"cmd":"get","object":"Canvas","component":"Menu","field":"Score"})").find("value")->asInt(), 0);

    // 1 << 20 is 1,048,576 characters. The loop puts them in turn in the command name, a field
    // name, an object name and a key name, the places an error message might quote.
    const std::string huge(1 << 20, 'x');
    for (std::string line : {R"({"cmd":")" + huge + R"("})", R"({"cmd":"find","name":5,")" + huge + R"(":1})",
                             R"({"cmd":"get","object":")" + huge + R"(","component":"Menu","field":"Score"})",
                             R"({"cmd":"key","key":")" + huge + R"("})"}) {
        Value bad = c.request(line);
        EXPECT_FALSE(bad.find("ok")->asBool());
        // The whole reply, not just its error text, stays under 600 bytes for a request of over a
        // million.
        EXPECT_LT(bad.dump().size(), 600u);
    }
    EXPECT_EQ(c.closeAndWait(), 0);
}

TEST(Automation, ScenesTimeScaleAndInputCommands) {
    AutomationClient c({"--scene", "1"});
    EXPECT_EQ(c.request(R"({"cmd":"scene"})").find("name")->asString(), "Menu");
    EXPECT_TRUE(c.request(R"({"cmd":"load_scene","index":2})").find("ok")->asBool());
    EXPECT_EQ(c.request(R"({"cmd":"scene"})").find("index")->asInt(), 1) << "a load happens at the next frame";
    // One frame is enough to carry out the pending load; the reply to this step or the next
    // request brings the event counted below.
    c.request(R"({"cmd":"step","frames":1})");
    Value s = c.request(R"({"cmd":"scene"})");
    EXPECT_EQ(s.find("index")->asInt(), 2);
    EXPECT_EQ(s.find("name")->asString(), "Level1");
    auto loads = c.eventsOf("scene_loaded");
    // Two loads: the menu the game started in, then Level1. Fatal, since `loads[1]` is read next.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1].find("name")->asString(), "Level1");

    EXPECT_EQ(c.request(R"({"cmd":"time_scale","value":0})").find("time_scale")->asNumber(), 0.0);
    Value a = c.request(R"({"cmd":"advance","seconds":0.5,"dt":0.1})");
    // The count goes on from the single step above: 1 + 0.5 / 0.1 = 6.
    EXPECT_EQ(a.find("frame")->asInt(), 6);
    // The earlier step lasted 1/60 s and the advance 0.5 s, about 0.5167 s in all, although the
    // time scale is 0.
    EXPECT_NEAR(a.find("time")->asNumber(), 0.5 + 1.0 / 60, 1e-9) << "real time runs while the game is paused";

    for (const char* line : {R"({"cmd":"key","key":"F"})", R"({"cmd":"key","key":"Space","action":"down"})",
                             R"({"cmd":"touch","x":640,"y":360})"})
        EXPECT_TRUE(c.request(line).find("ok")->asBool()) << line;
    // An unknown name is a normal answer with `found` false, and a message to an unknown object
    // likewise reports 0 deliveries.
    Value f = c.request(R"({"cmd":"find","name":"Nobody"})");
    EXPECT_FALSE(f.find("found")->asBool());
    EXPECT_EQ(c.request(R"({"cmd":"send_message","object":"Nobody","method":"X","value":""})").find("delivered")->asInt(), 0);
    EXPECT_EQ(c.closeAndWait(), 0);
}

TEST(Automation, PreferencesAreSavedOnQuitAndReadAgain) {
    // The process id keeps parallel runs apart, and the folder is cleared first because a reused
    // id could find leftovers from an aborted run.
    auto dir = std::filesystem::temp_directory_path() / ("ragbrawl-prefs-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    {
        // The folder is passed in, so it outlives this client, and the inner scope ends the first
        // game before the second opens the same folder.
        AutomationClient c({}, dir);
        EXPECT_TRUE(c.request(R"({"cmd":"prefs_set","key":"levelmanager","value":3})").find("ok")->asBool());
        EXPECT_TRUE(c.request(R"({"cmd":"prefs_set","key":"Music","value":0})").find("ok")->asBool());
        c.request(R"({"cmd":"quit"})");
        // Waiting for the exit matters: reading the preferences back before the first process is
        // gone could miss what it saves while quitting.
        EXPECT_EQ(c.wait(), 0);
    }
    {
        AutomationClient c({}, dir);
        Value v = c.request(R"({"cmd":"prefs"})").find("values")->asObject();
        EXPECT_EQ(v.find("levelmanager")->asInt(), 3);
        EXPECT_EQ(v.find("Music")->asInt(), 0);
        EXPECT_EQ(c.closeAndWait(), 0);
    }
    std::filesystem::remove_all(dir);
}

// SIGTERM (a session ending, a test runner's timeout) is a quit: what was set is saved.
TEST(Automation, SigtermSavesThePreferencesAndExitsWithTheSignalsStatus) {
    auto dir = std::filesystem::temp_directory_path() / ("ragbrawl-sigterm-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    {
        AutomationClient c({}, dir);
        EXPECT_TRUE(c.request(R"({"cmd":"prefs_set","key":"Music","value":0})").find("ok")->asBool());
        // 128 + 15 = 143. `wait` gives this number both for a process killed by the signal and for
        // one that exits with 143 itself, so the saved value read back below is what shows an
        // orderly quit.
        EXPECT_EQ(c.signal(SIGTERM), 128 + SIGTERM);
    }
    AutomationClient again({}, dir);
    Value v = again.request(R"({"cmd":"prefs"})").find("values")->asObject();
    // A preference that was never saved would be a null pointer here, so this stops the test
    // before the dereference.
    ASSERT_NE(v.find("Music"), nullptr);
    EXPECT_EQ(v.find("Music")->asInt(), 0);
    EXPECT_EQ(again.closeAndWait(), 0);
    std::filesystem::remove_all(dir);
}

// What went wrong before the client was there (a broken prefs.json set aside) is its first event.
TEST(Automation, StartUpWarningsReachTheClientAsItsFirstLogEvents) {
    auto dir = std::filesystem::temp_directory_path() / ("ragbrawl-startlog-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The closing brace is left out on purpose. The stream is a temporary, closed at the end of
    // this statement, so the file is complete before the game starts.
    std::ofstream(dir / "prefs.json") << R"({"levelmanager": 3)";
    AutomationClient c({}, dir);
    // The reply itself is not needed; reading up to it collects the events the game sent before
    // it.
    c.request(R"({"cmd":"hello"})");
    auto logs = c.eventsOf("log");
    ASSERT_FALSE(logs.empty());
    EXPECT_NE(logs.front().find("text")->asString().find("prefs.json does not parse"), std::string::npos) << logs.front().dump();
    EXPECT_NE(logs.front().find("text")->asString().find("set aside as prefs.json.bad"), std::string::npos);
    EXPECT_EQ(c.closeAndWait(), 0);
    std::filesystem::remove_all(dir);
}

// stdout is the protocol's alone: what else the process writes to its fd 1 (here a host
// writing there behind the game's back, as a JVM's System.out does) goes to stderr, and an
// over-long request is refused without being read whole.
TEST(Automation, StdoutCarriesProtocolLinesOnlyAndAHugeRequestIsRefused) {
    // `$PPID` is the process that started the shell, here the game, so the printf writes a fake
    // reply straight to the game's own fd 1.
    const std::string forge = R"(printf '{"id":"forged","ok":true}\n' >/proc/$PPID/fd/1; )";
    // After the forgery, sed plays a well-behaved host, turning a line such as `{"id":12,...}`
    // into `{"id":12,"ok":true}`. `-u` keeps it from holding answers back in a buffer, and `exec`
    // lets it take the shell's place.
    AutomationClient c({"--host", "pipe", "--", "sh", "-c", forge + R"(exec sed -u 's/^{"id":\([0-9]*\).*/{"id":\1,"ok":true}/')"});
    for (int i = 0; i < 3; ++i) {
        Value r = c.request(R"({"id":)" + std::to_string(i) + R"(,"cmd":"step","frames":10})");
        ASSERT_NE(r.find("id"), nullptr);
        // Real replies here carry integer ids and the forged one a string, so the type alone tells
        // them apart.
        EXPECT_TRUE(r.find("id")->isInt()) << r.dump();
    }
    // The line is 11 characters over the limit before its newline; it is mostly blanks, so its
    // length and not its content decides the error.
    c.sendLine(std::string(app::AutomationServer::kMaxRequestLine + 10, ' ') + "x");
    Value refused = c.nextReply();
    EXPECT_FALSE(refused.find("ok")->asBool());
    EXPECT_NE(refused.find("error")->asString().find("request line longer than"), std::string::npos);
    Value r = c.request(R"({"id":9,"cmd":"hello"})");
    EXPECT_EQ(r.find("id")->asInt(), 9) << "the next request is read as it comes";
    EXPECT_EQ(c.closeAndWait(), 0);
}

TEST(Automation, HostCommandNeedsTheScriptTransport) {
    // No host option is given, so this half also pins down that the default transport accepts the
    // command. Neither client is waited for; their destructors end both games.
    AutomationClient script;
    EXPECT_TRUE(script.request(R"({"cmd":"host","fail":["ShowVideo"],"answer":{"SetEmail":"a@b.c"}})").find("ok")->asBool());
    AutomationClient none({"--host", "none"});
    Value r = none.request(R"({"cmd":"host","fail":[]})");
    EXPECT_FALSE(r.find("ok")->asBool());
    EXPECT_NE(r.find("error")->asString().find("none"), std::string::npos);
}

TEST(Options, BadOptionsPrintOneLineAndExitTwo) {
    struct Case { std::vector<std::string> args; int status; std::string mentions; };
    // Scene 0 comes first, the menu is 1 and Level1 is 2, so with N levels the last index is N + 1
    // and N + 2 is the first invalid one: 10 levels would end at 11, and 12 is tried.
    const std::string pastTheLast = std::to_string(e2e::levelCount() + 2);
    // In the two cases with a line break inside an argument, the message must show `?` in its
    // place, or the one-line check below would count two.
    std::vector<Case> cases = {
        {{"--bogus"}, 2, "--bogus"},
        {{"--scene"}, 2, "--scene"},
        {{"--scene", "x"}, 2, "'x'"},
        {{"--headless", "--scene", "42"}, 2, "42"},
        {{"--host", "carrier-pigeon"}, 2, "carrier-pigeon"},
        {{"--seed", "-3"}, 2, "--seed"},
        {{"--frames", "many"}, 2, "--frames"},
        {{"--host", "pipe"}, 2, "pipe"},
        {{"--host", "sim\nnone"}, 2, "sim?none"},
        {{"--scene\n", "1"}, 2, "--scene?"},
        // One past the last level; without --headless: the no-display notice must not come first.
        {{"--scene", pastTheLast}, 2, pastTheLast},
        {{"--levels=all"}, 2, "--levels"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        auto r = e2e::run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        // Exactly one newline means one finished line: neither usage text after it nor a second
        // warning.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    auto help = e2e::run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--automation"), std::string::npos);
}

TEST(Options, ALongChineseValueIsQuotedOnOneLineAsValidUtf8) {
    std::string value;
    for (int i = 0; i < 40; ++i) value += "关卡";  // 240 bytes, three a character
    for (const char* option : {"--scene", "--seed", "--frames", "--host", "--sim-video"}) {
        SCOPED_TRACE(option);
        auto r = e2e::run({option, value});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Walks the message one character at a time by its encoded length. A length of 0 marks an
        // invalid sequence, such as a character cut in half by shortening; the fatal check also
        // keeps the loop from standing still on it.
        for (std::size_t i = 0; i < r.err.size();) {
            std::size_t len = engine::utf8SequenceAt(r.err, i);
            ASSERT_NE(len, 0u) << "invalid UTF-8 at byte " << i << " of " << r.err;
            i += len;
        }
        EXPECT_NE(r.err.find("关卡关卡关卡"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("..."), std::string::npos) << "a long value is cut: " << r.err;
        // The value alone is 240 bytes, so a line under 200 can't contain it whole.
        EXPECT_LT(r.err.size(), 200u);
    }
}

TEST(Options, ABrokenPreferencesFileIsSetAsideAndSaidOnStderr) {
    auto dir = std::filesystem::temp_directory_path() / ("ragbrawl-badprefs-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "prefs.json") << R"({"Music":1e999})"; }
    // `--frames 2` makes the game end by itself, which it must, since `runProgram` waits for the
    // child without a time limit.
    auto r = e2e::run({"--headless", "--frames", "2", "--data-dir", dir.string()});
    // Broken preferences cost only a warning; the run itself still counts as a success.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("prefs.json does not parse"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.json.bad"));
    std::filesystem::remove_all(dir);
}

TEST(Options, HeadlessRunStopsAfterItsFrames) {
    auto dir = std::filesystem::temp_directory_path() / ("ragbrawl-headless-" + std::to_string(getpid()));
    auto r = e2e::run({"--headless", "--frames", "30", "--data-dir", dir.string(), "--seed", "7"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Without `--automation`, stdout is free for a plain summary, and the frame count in it shows
    // the run went its full length.
    EXPECT_NE(r.out.find("30 frames"), std::string::npos) << r.out;
    std::filesystem::remove_all(dir);
}

}  // namespace

#ifdef FAKE_HOST
namespace {

TEST(PipeHost, MessagesFromAnExternalHostAreDeliveredAndBadLinesLogged) {
    AutomationClient c({"--host", "pipe", "--", FAKE_HOST, "--emit",
                        R"({"send":"Vorn_RewardManager","method":"RewardCallBack","value":""})", "--emit", "not json"});
    // The host writes on its own schedule: step until both lines have come through.
    auto seen = [&] {
        bool message = false, garbage = false;
        for (auto& e : c.eventsOf("log")) {
            const std::string& t = e.find("text")->asString();
            message |= t.find("RewardCallBack") != std::string::npos && t.find("no receiver") != std::string::npos;
            garbage |= t.find("not json") != std::string::npos;
        }
        return message && garbage;
    };
    // Each step also pulls in waiting events, and the limit of 200 turns a host that never
    // delivers into a failed check instead of an endless loop.
    for (int i = 0; i < 200 && !seen(); ++i) c.request(R"({"cmd":"step","frames":1})");
    EXPECT_TRUE(seen());
    Value r = c.request(R"({"cmd":"host","fail":[]})");
    EXPECT_FALSE(r.find("ok")->asBool()) << "the host command belongs to the script transport";
    c.request(R"({"cmd":"quit"})");
    EXPECT_EQ(c.wait(), 0);
}

TEST(PipeHost, AHostThatCannotStartIsABadOption) {
    // Where the variable is set, the failed start can't be seen by the game, so the expected
    // status 2 would not appear.
    if (std::getenv("RAGBRAWL_EMULATED"))
        GTEST_SKIP() << "qemu-user runs posix_spawn's vfork as a fork, so a failed start is not reported back (a device reports it)";
    auto r = e2e::run({"--headless", "--host", "pipe", "--", "/nonexistent/host-program"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("host-program"), std::string::npos) << r.err;
}

}  // namespace
#endif

namespace {

TEST(Window, TheWindowedGameRunsAFewFramesOfALevelUnderAVirtualDisplay) {
    ASSERT_TRUE(e2e::onPath("xvfb-run")) << "xvfb-run is needed: install the xvfb package (scripts/deps.sh does)";
    auto dir = std::filesystem::temp_directory_path() / ("ragbrawl-window-" + std::to_string(getpid()));
    // `-a` lets xvfb-run pick a free display number, so parallel runs don't collide, and it passes
    // on the exit status of the game it wraps.
    auto r = e2e::runProgram({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", e2e::binaryPath(), "--scene", "2", "--frames", "30",
                              "--data-dir", dir.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

TEST(Automation, ClassWideFieldsWorkFromTheTitleAndALevelLoadResetsThemOnce) {
    AutomationClient c({"--scene", "1"});
    // No object is named: the component type alone addresses a class-wide field, which is why this
    // works in the menu, before a level has been loaded.
    Value got = c.request({{"cmd", "get"}, {"component", "EnemyFall"}, {"field", "PlayerDamage"}});
    ASSERT_TRUE(got.find("ok")->asBool()) << got.dump();
    EXPECT_EQ(got.find("value")->asInt(), 1);
    EXPECT_TRUE(c.request({{"cmd", "set"}, {"component", "EnemyFall"}, {"field", "PlayerDamage"}, {"value", 4}}).find("ok")->asBool());
    EXPECT_EQ(c.request({{"cmd", "get"}, {"component", "EnemyFall"}, {"field", "PlayerDamage"}}).find("value")->asInt(), 4);

    c.request({{"cmd", "load_scene"}, {"index", 2}});
    // The load waits for the next frame, so the field must not be read before stepping; the frames
    // after it give late resets a chance to show up in the log.
    c.request({{"cmd", "step"}, {"frames", 3}});
    EXPECT_EQ(c.request({{"cmd", "get"}, {"component", "EnemyFall"}, {"field", "PlayerDamage"}}).find("value")->asInt(), 1);
    int resets = 0;
    // The log text says that the player's current attack power is 4, the value set above, so it
    // can only come from a reset that found that value still in place.
    for (auto& ev : c.eventsOf("log"))
        if (ev.find("text")->asString().find("玩家目前的攻击力为 4") != std::string::npos) ++resets;
    EXPECT_EQ(resets, 1) << "one log line for the whole level, not one per enemy";
    EXPECT_EQ(c.closeAndWait(), 0);
}

}  // namespace

namespace {

TEST(Automation, AnArrowKeySteersTheFighterAsAKeyboardDoes) {
    AutomationClient c({"--scene", "2"});
    // A few frames let the level set itself up before the first position is taken.
    c.request({{"cmd", "step"}, {"frames", 5}});
    // Finds the fighter by component, not by name, and returns its current position. The position
    // is read even after a failed expectation, so a missing fighter needs attention here first.
    auto guide = [&] {
        Value r = c.request({{"cmd", "find"}, {"component", "CharacterMover"}});
        EXPECT_TRUE(r.find("found") && r.find("found")->asBool()) << r.dump();
        return r.find("position")->asVec3();
    };
    engine::Vec3 before = guide();
    ASSERT_TRUE(c.request({{"cmd", "key"}, {"key", "Up"}, {"action", "down"}}).find("ok")->asBool());
    // The key is sent once as down and stays held through the whole second, until the matching up.
    c.request({{"cmd", "advance"}, {"seconds", 1.0}});
    engine::Vec3 held = guide();
    EXPECT_GT((held - before).length(), 0.5f) << "the guide walks while Up is held";
    c.request({{"cmd", "key"}, {"key", "Up"}, {"action", "up"}});
    c.request({{"cmd", "advance"}, {"seconds", 0.5}});
    // Measured half a second after release, which leaves time to slow down; only movement after
    // this point counts against the 0.1 limit.
    engine::Vec3 stopped = guide();
    c.request({{"cmd", "advance"}, {"seconds", 0.5}});
    EXPECT_LT((guide() - stopped).length(), 0.1f) << "and stops once it is let go";
    EXPECT_EQ(c.closeAndWait(), 0);
}

}  // namespace

namespace {

// Fields the scene editor fills are reachable like any other: the mail label and the pop-out curves.
TEST(Automation, EditorFilledFieldsCanBeRead) {
    AutomationClient c({"--scene", "1", "--host", "script"});
    ASSERT_TRUE(c.request(R"({"cmd":"host","answer":{"SetEmail":"help@x.cn"}})").find("ok")->asBool());
    // The menu was already loaded at start, before the host had its answer, so it is loaded again
    // for the label to be filled with the address given above.
    c.request(R"({"cmd":"load_scene","index":1})");
    c.request(R"({"cmd":"step","frames":3})");
    Value label = c.request(R"({"cmd":"get","object":"Canvas/Vorn_EmailManager","component":"EmailManager","field":"EmailNum"})");
    ASSERT_TRUE(label.find("ok")->asBool()) << label.dump();
    // A field that refers to an object reads as that object's path, which can be passed straight
    // back as `object` in the next request.
    std::string path = label.find("value")->asString();
    Value text = c.request(Value::Object{{"cmd", "get"}, {"object", path}, {"component", "Text"}, {"field", "text"}});
    // The label is a fixed Chinese prefix, the host's answer and a fixed suffix, joined without
    // changing the answer even though it already holds an @.
    EXPECT_EQ(text.find("value")->asString(), "客服邮箱：help@x.cn@ragbrawl.example.com");
    Value curve = c.request(R"({"cmd":"get","object":"Canvas/PopOutPanel","component":"PopOutController","field":"OpenCurve"})");
    ASSERT_TRUE(curve.find("ok")->asBool()) << curve.dump();
    // Fatal, because the first key is indexed next.
    ASSERT_GE(curve.find("value")->asArray().size(), 2u);
    EXPECT_EQ(curve.find("value")->asArray()[0].asArray().size(), 4u) << "keys as [time, value, in, out]";
    // And written back, a bad key is refused in one line.
    Value bad = c.request(R"({"cmd":"set","object":"Canvas/PopOutPanel","component":"PopOutController","field":"OpenCurve","value":[[0,1]]})");
    EXPECT_FALSE(bad.find("ok")->asBool());
    EXPECT_NE(bad.find("error")->asString().find("[time, value, inTangent, outTangent]"), std::string::npos);
    EXPECT_EQ(c.closeAndWait(), 0);
}

}  // namespace
