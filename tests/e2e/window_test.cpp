// The windowed game under a virtual X server, clicked as a player clicks: the consent card's
// privacy link reaches SDL's opener (xdg-open on the desktop), whatever the host; headless the
// address is only logged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "automation_client.h"
#include "scenes/paths.h"
#include "startup_steps.h"

namespace {

namespace fs = std::filesystem;

/// Starts a program with some variables of its own; stdout and stderr go to `log`.
pid_t start(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env, const fs::path& log,
            int keepFd = -1) {
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        int in = open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        for (auto& [k, v] : env) {
            if (v.empty()) unsetenv(k.c_str());
            else setenv(k.c_str(), v.c_str(), 1);
        }
        if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid, int sig) {
    if (pid <= 0) return;
    kill(pid, sig);
    waitpid(pid, nullptr, 0);
}

/// A virtual X server of its own; its display name once it is ready, "" when it cannot start.
struct VirtualDisplay {
    pid_t pid = -1;
    std::string name;
    explicit VirtualDisplay(const fs::path& log) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        // -displayfd: the server picks a free display and writes its number once it takes clients.
        pid = start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x720x24", "-nolisten", "tcp"}, {}, log, fds[1]);
        close(fds[1]);
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name = ":" + number;
    }
    ~VirtualDisplay() { stop(pid, SIGTERM); }
};

e2e::RunResult onDisplay(const std::string& display, std::vector<std::string> args) {
    args.insert(args.begin(), {"env", "DISPLAY=" + display});
    return e2e::runProgram(args);
}

TEST(Window, TheConsentsPrivacyLinkOpensThePageThroughSdlsOpener) {
    if (!e2e::onPath("Xvfb") || !e2e::onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (make deps)";
    const fs::path dir = fs::temp_directory_path() / ("rb-window-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");

    // Headless: the link's place on the card, and the address it only logs there.
    std::string url;
    e2e::Box link;
    {
        e2e::AutomationClient c({"--scene", "0"});
        c.request(R"({"cmd":"step","frames":2})");
        link = e2e::rectOf(c, scenes::paths::kConsentPrivacyButton);
        e2e::fingerTap(c, scenes::paths::kConsentPrivacyButton);
        for (auto& e : c.eventsOf("log")) {
            const std::string& t = e.find("text")->asString();
            if (auto at = t.find(" in the browser"); t.rfind("would open ", 0) == 0 && at != std::string::npos) url = t.substr(11, at - 11);
        }
        ASSERT_EQ(url.rfind("https://", 0), 0u) << "a headless run logs the page it would open";
    }

    // The stand-in opener hands what it is given to a FIFO the test reads.
    const fs::path fifo = dir / "opened";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        std::ofstream s(dir / "bin" / "xdg-open");
        s << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << fifo.string() << "'\n";
    }
    fs::permissions(dir / "bin" / "xdg-open", fs::perms::owner_all);
    int opened = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(opened, 0);

    VirtualDisplay x(dir / "xvfb.log");
    ASSERT_FALSE(x.name.empty()) << "Xvfb did not start";
    const char* path = std::getenv("PATH");
    pid_t game = start({e2e::binaryPath(), "--data-dir", (dir / "data").string()},
                       {{"DISPLAY", x.name}, {"PATH", (dir / "bin").string() + ":" + (path ? path : "")}, {"SDL_AUDIODRIVER", "dummy"},
                        {"RAGBRAWL_BROWSER", ""}},
                       dir / "game.log");
    std::string got, window;
    // The window comes and the card is drawn in its first frames: a click is tried again until
    // the page opens (each wait is for the opener's line, not a fixed time).
    for (int attempt = 0; attempt < 60 && got.empty(); ++attempt) {
        if (window.empty()) {
            auto found = e2e::runProgram({"timeout", "30", "env", "DISPLAY=" + x.name, "xdotool", "search", "--sync", "--onlyvisible",
                                          "--name", "ragbrawl"});
            if (found.status != 0) break;  // no window in 30 s
            if (found.status == 0) window = found.out.substr(0, found.out.find('\n'));
            continue;
        }
        onDisplay(x.name, {"xdotool", "mousemove", "--window", window, std::to_string(static_cast<int>(link.cx())),
                           std::to_string(static_cast<int>(link.cy())), "click", "1"});
        pollfd p{opened, POLLIN, 0};
        if (poll(&p, 1, 1000) > 0) {
            char b[4096];
            ssize_t n = read(opened, b, sizeof b);
            if (n > 0) got.assign(b, static_cast<std::size_t>(n));
        }
    }
    stop(game, SIGKILL);
    close(opened);
    EXPECT_EQ(got.substr(0, got.find('\n')), url) << "the click reached xdg-open through SDL";
    fs::remove_all(dir);
}

// A window recording into a pipe whose reader stopped reading: its frame waits in a write, and a
// stop signal still ends the run (not a close queued behind the write's 10 s), saying why.
TEST(Window, AStopSignalEndsARunHeldInAWriteToAStalledReader) {
    if (!e2e::onPath("Xvfb") || !e2e::onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (make deps)";
    const fs::path dir = fs::temp_directory_path() / ("rb-window-stop-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path fifo = dir / "run.replay";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    fcntl(reader, F_SETPIPE_SZ, 4096);

    VirtualDisplay x(dir / "xvfb.log");
    ASSERT_FALSE(x.name.empty()) << "Xvfb did not start";
    pid_t game = start({e2e::binaryPath(), "--data-dir", (dir / "data").string(), "--record", fifo.string()},
                       {{"DISPLAY", x.name}, {"SDL_AUDIODRIVER", "dummy"}}, dir / "game.log");
    auto found = e2e::runProgram({"timeout", "30", "env", "DISPLAY=" + x.name, "xdotool", "search", "--sync", "--onlyvisible",
                                  "--name", "ragbrawl"});
    ASSERT_EQ(found.status, 0) << "no window in 30 s";
    // The window shows before the recording starts: wait for its first line in the pipe, or a
    // pipe already filled here would be refused at its open instead.
    pollfd first{reader, POLLIN, 0};
    ASSERT_EQ(poll(&first, 1, 30000), 1) << "nothing recorded in 30 s";
    // The window is up and recording: the pipe filled to its last byte here, the game's next
    // line (a frame's, or the last ones after the signal) waits for room that never comes.
    int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    while (write(writer, "x", 1) == 1) {
    }
    kill(game, SIGTERM);
    int st = 0;
    ASSERT_EQ(waitpid(game, &st, 0), game);
    close(writer);
    close(reader);
    std::ifstream in(dir / "game.log");
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(WIFEXITED(st)) << log;
    EXPECT_EQ(WEXITSTATUS(st), 128 + SIGTERM) << log;
    EXPECT_NE(log.find("ragbrawl: stopped by SIGTERM after "), std::string::npos) << log;
    EXPECT_NE(log.find("; preferences saved; cannot write the replay file " + fifo.string() + ": its reader stopped reading"),
              std::string::npos)
        << log;
    fs::remove_all(dir);
}

}  // namespace
