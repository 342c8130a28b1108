// A host process for the pipe transport's tests; what it does is chosen by its arguments.
//
//   --fail METHOD TEXT    answer METHOD with ok:false and TEXT
//   --silent METHOD       leave METHOD unanswered until the next call comes (then answer it, late)
//   --exit-after N        leave after answering N calls (0: at once)
//   --emit LINE           write LINE as it is at start-up (in the order given)
//   --report-argv         at start-up send ("argv", i, argv[i]) for every argument
//   --echo-calls          before each reply send ("call", method, the call's line as read)
//   --close-stdin         close stdin, send ("stdin", "closed", ""), leave 200 ms later
//   --no-read             never read stdin; leave after 2 s
//   --linger              at EOF, keep stdout open in a grandchild for 3 s and stay 3 s too
//
// Every other call is answered ok:true; "ShowVideo" with three arguments first sends them back
// as object, method and value, as a real host does when the video ends.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

void writeLine(const std::string& line) {
    std::string out = line + "\n";
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::write(STDOUT_FILENO, out.data() + done, out.size() - done);
        if (n <= 0) std::exit(1);
        done += static_cast<std::size_t>(n);
    }
}

void send(const std::string& object, const std::string& method, const std::string& value) {
    writeLine(nlohmann::json{{"send", object}, {"method", method}, {"value", value}}.dump());
}

void answer(std::uint64_t id, const std::string* error) {
    nlohmann::json reply{{"id", id}, {"ok", error == nullptr}};
    if (error) reply["error"] = *error;
    writeLine(reply.dump());
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> failing;
    std::set<std::string> silent;
    std::vector<std::string> emit;
    long exitAfter = -1;
    bool reportArgv = false, echoCalls = false, closeStdin = false, noRead = false, linger = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto more = [&](int n) { return i + n < argc; };
        if (a == "--fail" && more(2)) {
            failing[argv[i + 1]] = argv[i + 2];
            i += 2;
        } else if (a == "--silent" && more(1)) {
            silent.insert(argv[++i]);
        } else if (a == "--exit-after" && more(1)) {
            exitAfter = std::atol(argv[++i]);
        } else if (a == "--emit" && more(1)) {
            emit.push_back(argv[++i]);
        } else if (a == "--report-argv") {
            reportArgv = true;
        } else if (a == "--echo-calls") {
            echoCalls = true;
        } else if (a == "--close-stdin") {
            closeStdin = true;
        } else if (a == "--no-read") {
            noRead = true;
        } else if (a == "--linger") {
            linger = true;
        }
    }

    for (const auto& line : emit) writeLine(line);
    if (reportArgv)
        for (int i = 1; i < argc; ++i) send("argv", std::to_string(i), argv[i]);
    if (exitAfter == 0) return 0;
    if (closeStdin) {
        ::close(STDIN_FILENO);
        send("stdin", "closed", "");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return 0;
    }
    if (noRead) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return 0;
    }

    long answered = 0;
    std::optional<std::uint64_t> owed;  // a silent call's id, answered late
    std::string line;
    while (std::getline(std::cin, line)) {
        auto call = nlohmann::json::parse(line, nullptr, false);
        if (!call.is_object() || !call.contains("id")) continue;
        const auto id = call["id"].get<std::uint64_t>();
        const auto method = call.value("call", std::string());
        const auto args = call.value("args", std::vector<std::string>());
        if (owed) {
            answer(*owed, nullptr);
            owed.reset();
        }
        if (silent.count(method)) {
            owed = id;
            continue;
        }
        if (echoCalls) send("call", method, line);
        if (method == "ShowVideo" && args.size() == 3) send(args[0], args[1], args[2]);
        auto f = failing.find(method);
        answer(id, f == failing.end() ? nullptr : &f->second);
        if (exitAfter > 0 && ++answered >= exitAfter) return 0;
    }
    if (linger) {
        ::signal(SIGTERM, SIG_IGN);
        if (::fork() == 0) {
            ::close(STDERR_FILENO);  // only stdout is the point; the test runner waits on stderr
            std::this_thread::sleep_for(std::chrono::seconds(3));
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
    }
    return 0;
}
