#include "engine/host/web_page.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>

#include "engine/core/utf8.h"

extern char** environ;

namespace engine {

std::string openWebPage(const std::string& url, const SystemBrowser& browser) {
    // Only web addresses, and never through a shell: a page address is no command. The
    // address is outside text: quoted on one line wherever it is said.
    const std::string shown = oneLine(url, 200);
    if (url.rfind("https://", 0) != 0 || url.find_first_of(" \t\r\n") != std::string::npos || url.size() > kMaxPageAddress)
        return "not opening " + shown + ": only https addresses (of at most " + std::to_string(kMaxPageAddress) + " bytes) are opened";
    if (const char* standIn = std::getenv("RAGBRAWL_BROWSER"); standIn && *standIn) {
        std::string cmd = standIn;
        char* argv[] = {cmd.data(), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, cmd.c_str(), nullptr, nullptr, argv, environ) != 0) return "could not start " + oneLine(cmd, 200) + " for " + shown;
        // It hands over and exits; reap it without holding up the game.
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
        return "opened " + shown + " with " + oneLine(cmd, 200);
    }
    if (!browser) return "would open " + shown + " in the browser";
    return browser(url) ? "opened " + shown + " in the browser" : "could not open " + shown + " in the browser";
}

}  // namespace engine
