#include "engine/host/web_page.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>

extern char** environ;

namespace engine {

std::string openWebPage(const std::string& url, const SystemBrowser& browser) {
    // Only web addresses, and never through a shell: a page address is no command.
    if (url.rfind("https://", 0) != 0 || url.find_first_of(" \t\r\n") != std::string::npos)
        return "not opening " + url + ": only https addresses are opened";
    if (const char* standIn = std::getenv("RAGBRAWL_BROWSER"); standIn && *standIn) {
        std::string cmd = standIn;
        char* argv[] = {cmd.data(), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, cmd.c_str(), nullptr, nullptr, argv, environ) != 0) return "could not start " + cmd + " for " + url;
        // It hands over and exits; reap it without holding up the game.
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
        return "opened " + url + " with " + cmd;
    }
    if (!browser) return "would open " + url + " in the browser";
    return browser(url) ? "opened " + url + " in the browser" : "could not open " + url + " in the browser";
}

}  // namespace engine
