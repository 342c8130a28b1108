#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "automation_client.h"
#include "engine/core/input.h"

// A replay header's start, as this build writes it.
#define REPLAY_HEAD "{\"replay\":1,\"version\":\"" RAGBRAWL_VERSION "\","

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The hash a recording run prints on stderr.
std::string recordedHash(const std::string& err) {
    auto at = err.find("state hash ");
    return at == std::string::npos ? "" : err.substr(at + 11, 16);
}

struct ReplayTest : ::testing::Test {
    fs::path file = fs::temp_directory_path() / ("ragbrawl-replay-" + std::to_string(getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void TearDown() override { fs::remove(file); }

    /// Records the bot demo cut at 480 frames with `extra` options, then plays it again: the same hash.
    void recordsAndReplaysTheSame(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"--headless", "--bot", "--frames", "480", "--record", file.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        auto rec = e2e::run(args);
        ASSERT_EQ(rec.status, 1) << rec.err;  // a demo cut by --frames has not won every level
        std::string hash = recordedHash(rec.err);
        auto play = e2e::run({"--replay", file.string()});
        EXPECT_EQ(play.status, 0) << play.out << play.err;
        EXPECT_NE(play.out.find("state hash " + hash + ": the same"), std::string::npos) << play.out;
    }

    /// Plays a made-up file of 120 frames in level 1 with the input `in(frame)` (a JSON list,
    /// "" for none) and returns the state hash it ends on.
    /// `more(frame)` adds members of its own to a frame's line (",\"away\":4").
    std::string hashOfReplay(const std::function<std::string(int)>& in, const std::function<std::string(int)>& more = nullptr) {
        std::string text = REPLAY_HEAD R"("seed":"7","scene":2,"bot":false,"host":"sim","sim_video":"watch","frames":-1,"prefs":{}})" "\n";
        for (int f = 1; f <= 120; ++f) {
            std::string fed = in(f);
            text += R"({"f":)" + std::to_string(f) + R"(,"t":)" + std::to_string(f / 60.0) + (fed.empty() ? "" : R"(,"in":)" + fed) +
                    (more ? more(f) : "") + "}\n";
        }
        text += R"({"end":120,"hash":"0000000000000000"})" "\n";
        { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; }
        auto r = e2e::run({"--replay", file.string()});
        EXPECT_EQ(r.status, 1) << r.out << r.err;  // the made-up hash differs
        auto at = r.out.find("state hash ");
        return at == std::string::npos ? std::string() : r.out.substr(at + 11, 16);
    }
};

// A bot run with the stand-in host takes rewarded videos; its replay ends on the same hash.
TEST_F(ReplayTest, ABotRunThatTookARewardedVideoReplaysToTheSameHash) {
    auto rec = e2e::run({"--headless", "--bot", "--seed", "5", "--frames", "1500", "--record", file.string()});
    ASSERT_EQ(rec.status, 1) << rec.err;  // a demo cut by --frames has not won every level
    std::string hash = recordedHash(rec.err);
    ASSERT_EQ(hash.size(), 16u) << rec.err;
    EXPECT_NE(readText(file).find(R"("msg":[["Vorn_RewardManager","RewardCallBack",""]])"), std::string::npos)
        << "the run took a rewarded video";

    auto play = e2e::run({"--replay", file.string()});
    EXPECT_EQ(play.status, 0) << play.out << play.err;
    EXPECT_NE(play.out.find("state hash " + hash + ", recorded 1500 frames, state hash " + hash + ": the same"), std::string::npos)
        << play.out;
    EXPECT_NE(play.out.find("level 1: won"), std::string::npos) << "the bot plays again";

    // The check is not a formality: a host call that went otherwise is another run.
    std::string text = readText(file);
    auto at = text.find(R"([true,"ShowVideo",""])");
    ASSERT_NE(at, std::string::npos);
    text.replace(at + 1, 4, "false");
    // The stand-in host is run again, so the file's outcome for it is not used: add inputs too,
    // presses of F spread over the run so that some land while the fighter is in the level.
    // (Many of them: those that land while a card or the video holds the game do nothing.)
    for (int f = 1450; f >= 100; f -= 50) {
        std::string tag = "{\"f\":" + std::to_string(f) + ",";
        auto frame = text.find(tag);
        ASSERT_NE(frame, std::string::npos) << tag;
        text.insert(frame + tag.size(), R"("in":[[0,6,true,0,0,0],[0,6,false,0,0,0]],)");  // a press of F
    }
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; }
    auto other = e2e::run({"--replay", file.string()});
    EXPECT_EQ(other.status, 1) << other.out << other.err;
    EXPECT_NE(other.out.find(": different"), std::string::npos) << other.out;
}

// Every option that changes what a run does is in the recording: a run made with each plays
// again to the same hash.
TEST_F(ReplayTest, ARunMadeWithEachOptionReplaysTheSame) {
    const fs::path data = fs::temp_directory_path() / ("ragbrawl-replay-opts-" + std::to_string(getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    { std::ofstream(data / "prefs.json") << R"({"levelmanager": 3, "Music": 0})"; }
    const std::vector<std::vector<std::string>> cases = {
        {"--sim-ads", "all"},
        {"--sim-video", "skip"},
        {"--sim-video", "fail"},
        {"--host", "none"},
        {"--seed", "11", "--scene", "3"},
        {"--data-dir", data.string()},
    };
    for (const auto& extra : cases) {
        std::string shown;
        for (auto& a : extra) shown += a + " ";
        SCOPED_TRACE(shown);
        recordsAndReplaysTheSame(extra);
    }
    fs::remove_all(data);
}

// A data folder an older run left behind: with the consent given, the title loads at once and
// its 0.75 s wait ends on a frame's edge, where times summed otherwise would end it a frame early.
// Each plays again to the same hash, whatever the file holds.
TEST_F(ReplayTest, ARunOverADataFolderAnOlderRunLeftReplaysTheSame) {
    const fs::path data = fs::temp_directory_path() / ("ragbrawl-replay-prefs-" + std::to_string(getpid()));
    const std::vector<std::string> files = {
        R"({"isFirst": 1, "levelmanager": 2})",
        R"({"isFirst": 1})",
        R"({"isFirst": 1, "Music": 0})",                          // an older build's music switch alone
        R"({"isFirst": 1, "BGM_TYPE": 0, "levelmanager": 1})",
        R"({"isFirst": 1, "Music": "1", "levelmanager": 4})",     // a bad value, dropped
        R"({"isFirst": 0, "levelmanager": 2})",
    };
    for (const auto& prefs : files) {
        SCOPED_TRACE(prefs);
        fs::remove_all(data);
        fs::create_directories(data);
        { std::ofstream(data / "prefs.json") << prefs; }
        recordsAndReplaysTheSame({"--data-dir", data.string()});
    }
    fs::remove_all(data);
}

#ifdef FAKE_HOST
// An external host is not run again: its messages and the outcome of each call come from the file.
TEST_F(ReplayTest, AnExternalHostsMessagesAndAnswersComeFromTheFile) {
    auto rec = e2e::run({"--headless", "--bot", "--seed", "9", "--frames", "600", "--record", file.string(), "--host", "pipe",
                         "--", FAKE_HOST, "--fail", "ShowADOnStart", "no ads today", "--emit",
                         R"({"send":"Vorn_PausePanelManager","method":"ShowTip","value":"休息一下"})"});
    ASSERT_EQ(rec.status, 1) << rec.err;  // a demo cut by --frames has not won every level
    std::string hash = recordedHash(rec.err);
    ASSERT_EQ(hash.size(), 16u) << rec.err;
    auto play = e2e::run({"--replay", file.string()});
    EXPECT_EQ(play.status, 0) << play.out << play.err;
    EXPECT_NE(play.out.find("state hash " + hash + ": the same"), std::string::npos) << play.out;
}
#endif

// Fingers are kept with their ids: the stick held by one while another punches plays again the
// same, and differs from the run without them.
TEST_F(ReplayTest, FingersReplayWithTheirIds) {
    auto replayOf = [&](bool fingers) {
        return hashOfReplay([fingers](int f) -> std::string {
            if (!fingers) return "";
            // [kind, key, down, x, y, source, finger]: 6 down, 7 move, 8 up.
            if (f == 10) return R"([[6,0,true,170,550,0,0]])";
            if (f == 11) return R"([[7,0,false,170,440,0,0],[6,0,true,1135,575,0,1]])";
            if (f == 14) return R"([[8,0,false,1135,575,0,1]])";
            if (f == 90) return R"([[8,0,false,170,440,0,0]])";
            return "";
        });
    };
    std::string with = replayOf(true), again = replayOf(true), without = replayOf(false);
    ASSERT_EQ(with.size(), 16u);
    EXPECT_EQ(with, again);
    EXPECT_NE(with, without) << "the fingers walked and punched";
}

// A window that lost the focus held the game for a while: the replay holds it on the same
// frames, whatever its own window does.
TEST_F(ReplayTest, AWindowsLostFocusHoldsTheReplayOnTheSameFrames) {
    auto walk = [](int f) -> std::string {
        // The arrow up held from frame 5 on: [kind 0 (a key), key number, down, x, y, source].
        return f == 5 ? "[[0," + std::to_string(static_cast<int>(engine::Key::Up)) + ",true,0,0,0]]" : "";
    };
    auto replayOf = [&](bool unfocused) {
        return hashOfReplay(walk, [unfocused](int f) -> std::string {
            if (!unfocused) return "";
            return f == 30 ? R"(,"away":4)" : f == 90 ? R"(,"away":0)" : "";
        });
    };
    std::string held = replayOf(true), again = replayOf(true), through = replayOf(false);
    ASSERT_EQ(held.size(), 16u);
    EXPECT_EQ(held, again);
    EXPECT_NE(held, through) << "a second less of walking";
}

// Key numbers in a file keep their meaning: Escape's number from files of older builds and the
// newer back button's both pause the level, and the two runs end alike.
TEST_F(ReplayTest, ABackPressPlaysAgainUnderTheOldEscapeNumberAndTheNewBackNumber) {
    auto hashWith = [&](int key) {
        return hashOfReplay([key](int f) -> std::string {
            // [kind 0 (a key), key number, down, x, y, source]
            if (key >= 0 && (f == 30 || f == 31)) return "[[0," + std::to_string(key) + (f == 30 ? ",true" : ",false") + ",0,0,0]]";
            return "";
        });
    };
    constexpr int kEscape = 39;  // as files have always stored it
    std::string escape = hashWith(kEscape), back = hashWith(static_cast<int>(engine::Key::Back)), none = hashWith(-1);
    ASSERT_EQ(escape.size(), 16u);
    EXPECT_EQ(escape, back);
    EXPECT_NE(escape, none) << "the level stood still from the press on";
}

TEST_F(ReplayTest, ABrokenReplayFileIsOneLineNamingFileAndLine) {
    struct Case { std::string text; const char* mentions; };
    const Case cases[] = {
        {"", "empty file"},
        {"not json\n", ":1: "},
        {REPLAY_HEAD R"("seed":"5","scene":1,"bot":true,"host":"sim","sim_video":"watch","frames":-1,"prefs":{}})",
         ":1: no complete header line (the file ends inside it)"},
        {REPLAY_HEAD R"("seed":"5","scene":1,"bot":true,"host":"sim","sim_video":"watch","frames":-1,"prefs":{}})" "\n"
         R"({"f":1,"t":0.016})" "\n" R"({"f":2,"t":0.03,"in":1})" "\n" R"({"f":3,"t":0.05})" "\n",
         ":3: 'in' must be an array"},
        {REPLAY_HEAD R"("seed":"5","scene":1000,"bot":true,"host":"sim","sim_video":"watch","frames":-1,"prefs":{}})" "\n"
         R"({"end":0,"hash":"0000000000000000"})" "\n",
         ":1: the header's scene 1000 is no scene of this game"},
        {REPLAY_HEAD R"("seed":"x","scene":1,"bot":true,"host":"sim","sim_video":"watch","frames":-1,"prefs":{}})" "\n", ":1: bad seed"},
        {REPLAY_HEAD R"("seed":"5","scene":1,"bot":true,"host":"sim","sim_video":"rewind","frames":-1,"prefs":{}})" "\n",
         ":1: 'sim_video' must be one of watch, skip, fail"},
        {REPLAY_HEAD R"("seed":"5","scene":1,"bot":true,"host":"sim","sim_video":"watch","frames":-1,"prefs":{}})" "\n"
         R"({"f":1,"t":0.016,"in":[[0,9999,true,0,0,0]]})" "\n",
         ":2: input 1 of the frame, field 2 (key): expected an integer"},
        {REPLAY_HEAD R"("seed":"5","scene":1,"bot":true,"host":"sim","sim_video":"watch","frames":-1,"prefs":{}})" "\n"
         R"({"f":1,"t":0.016,"in":[[0,6,true,0,0,0,3]]})" "\n",
         ":2: input 1 of the frame: a key or pointer report (kind 0) has 6 fields; this one has a 7th"},
        {REPLAY_HEAD R"("seed":"5","scene":1,"bot":true,"host":"sim","sim_video":"watch","frames":-1,"prefs":{}})" "\n"
         R"({"f":1,"t":0.016,"in":[[6,0,true,0,0,0]]})" "\n",
         ":2: input 1 of the frame: a finger's report (kind 6) has 7 fields, the 7th its finger id; this one has 6"},
        {REPLAY_HEAD R"("seed":"5","scene":1,"bot":true,"host":"sim","sim_video":"watch","frames":-1,"prefs":{}})" "\n"
         R"({"f":1,"t":0.016,"in":[[6,0,true,0,0,0,0],[8,0,false,0,0,0,5000]]})" "\n",
         ":2: input 2 of the frame, field 7 (finger id): expected an integer from -1 to 1000"},
        {REPLAY_HEAD R"("seed":"5","scene":1,"bot":true,"host":"sim","sim_video":"watch","frames":-1,"prefs":{}})" "\n"
         R"({"f":1,"t":0.016,"in":[[0,1,true,0,0,0,0,0]]})" "\n",
         ":2: input 1 of the frame has 8 fields"},
        {REPLAY_HEAD R"("seed":"5","scene":1,"bot":true,"host":"sim","sim_video":"watch","frames":-1,"prefs":{}})" "\n"
         R"({"f":1,"t":0.016,"dt":-0.016})" "\n",
         ":2: 'dt' must be from 0 to 1000000 seconds"},
        // Another build's recording would replay into something else: both versions are named.
        {R"({"replay":1,"version":"0.1","seed":"5","scene":1,"bot":true,"host":"sim","sim_video":"watch","frames":-1,"prefs":{}})" "\n",
         ":1: recorded by ragbrawl 0.1; this is ragbrawl " RAGBRAWL_VERSION ": a replay plays only on the version that made it"},
        {R"({"replay":1,"seed":"5","scene":1,"bot":true,"host":"sim","sim_video":"watch","frames":-1,"prefs":{}})" "\n",
         ":1: recorded by an older ragbrawl (no version in its header); this is ragbrawl " RAGBRAWL_VERSION},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.mentions);
        { std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text; }
        auto r = e2e::run({"--replay", file.string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // What is not a replay file at all says what it is, not that it is empty.
    struct Path { const char* path; const char* mentions; };
    for (const Path& p : {Path{"/nonexistent/bug.replay", "cannot open (No such file or directory)"},
                          Path{"/dev/null", "/dev/null: is not a regular file"}, Path{"/tmp", "/tmp: is a folder, not a file"}}) {
        auto r = e2e::run({"--replay", p.path});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(p.mentions), std::string::npos) << r.err;
    }
}

// A run killed at any moment (SIGKILL: nothing of the game runs) leaves its file cut at any
// byte: each replays to its last complete frame and says it was cut.
TEST_F(ReplayTest, ARecordingCutAnywhereReplaysToItsLastCompleteFrame) {
    auto rec = e2e::run({"--headless", "--bot", "--seed", "3", "--frames", "90", "--record", file.string()});
    ASSERT_EQ(rec.status, 1) << rec.err;  // a demo cut by --frames has not won every level
    const std::string whole = readText(file);
    const auto header = whole.find('\n') + 1;
    const auto frame40 = whole.find("{\"f\":41,");  // lines 2 to 41 are frames 1 to 40
    ASSERT_NE(frame40, std::string::npos);
    struct Cut { std::size_t at; long long frames; } cuts[] = {
        {header, 0}, {header + 5, 0}, {frame40, 40}, {frame40 + 3, 40}, {whole.rfind("{\"end\"") , 90},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE("cut at byte " + std::to_string(c.at));
        { std::ofstream(file, std::ios::binary | std::ios::trunc) << whole.substr(0, c.at); }
        auto play = e2e::run({"--replay", file.string()});
        EXPECT_EQ(play.status, 0) << play.err;
        EXPECT_NE(play.out.find("replay: the recording was cut off after frame " + std::to_string(c.frames) + " (no end line); played its " +
                                std::to_string(c.frames) + " frames"),
                  std::string::npos)
            << play.out << play.err;
    }
}

// SIGTERM without a window ends the run as its end would: the recording gets its end line
// (saying it was cut), the preferences are saved, the exit status is the signal's.
TEST_F(ReplayTest, ARunStoppedBySigtermEndsItsRecordingAndSavesThePreferences) {
    const fs::path data = file.string() + "-data";
    fs::remove_all(data);
    // The host stops the game at its first call, then answers every call.
    const std::string answer = R"(sed -u 's/^{"id":\([0-9]*\).*/{"id":\1,"ok":true}/')";
    const std::string host = "read l; kill -TERM $PPID; echo \"$l\" | " + answer + "; exec " + answer;
    auto rec = e2e::run({"--headless", "--bot", "--seed", "4", "--record", file.string(), "--data-dir", data.string(), "--host", "pipe",
                         "--", "sh", "-c", host});
    EXPECT_EQ(rec.status, 128 + SIGTERM) << rec.err;
    EXPECT_NE(rec.err.find("ragbrawl: stopped by SIGTERM after "), std::string::npos) << rec.err;
    EXPECT_TRUE(fs::exists(data / "prefs.json")) << "the preferences are saved";
    EXPECT_NE(readText(file).find(R"(,"cut":"SIGTERM"})"), std::string::npos);
    auto play = e2e::run({"--replay", file.string()});
    EXPECT_EQ(play.status, 0) << play.out << play.err;
    EXPECT_NE(play.out.find(": the same"), std::string::npos) << play.out;
    EXPECT_NE(play.out.find("the recorded run was stopped by SIGTERM before its end"), std::string::npos) << play.out;
    fs::remove_all(data);
}

// A recording that cannot be written is an error, not "recorded".
// A pipe as the replay file: nobody reading it is an error at once; a reader that stops
// reading holds the run only until a stop signal, which ends it with one line.
TEST_F(ReplayTest, ARecordingOntoAPipeNeverHoldsTheRun) {
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    auto unread = e2e::run({"--headless", "--bot", "--record", file.string()});
    EXPECT_EQ(unread.status, 2);
    EXPECT_NE(unread.err.find("cannot open the replay file " + file.string() + ": it is a pipe nobody reads"), std::string::npos) << unread.err;
    EXPECT_EQ(std::count(unread.err.begin(), unread.err.end(), '\n'), 1) << unread.err;

    // A reader that opens the pipe and never reads: a small pipe fills in a few frames.
    int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETPIPE_SZ, 4096);
    const fs::path errFile = file.string() + ".err";
    pid_t pid = fork();
    if (pid == 0) {
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(err, 1);
        ::dup2(err, 2);
        std::string bin = e2e::binaryPath();
        std::vector<std::string> args = {bin, "--headless", "--bot", "--record", file.string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    // Once the header is in the pipe the game is in its frames; soon after, it waits for room.
    pollfd p{reader, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 60000), 1) << "the game wrote nothing";
    ::kill(pid, SIGTERM);
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ::close(reader);
    std::string err = readText(errFile);
    fs::remove(errFile);
    ASSERT_TRUE(WIFEXITED(st)) << err;
    EXPECT_EQ(WEXITSTATUS(st), 128 + SIGTERM) << err;
    EXPECT_NE(err.find("ragbrawl: stopped by SIGTERM after "), std::string::npos) << err;
}

TEST_F(ReplayTest, ARecordingThatCannotBeWrittenFailsTheRun) {
    auto r = e2e::run({"--headless", "--frames", "100", "--record", "/dev/full"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("cannot write the replay file /dev/full (No space left on device)"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("recorded"), std::string::npos) << r.err;
}

}  // namespace
