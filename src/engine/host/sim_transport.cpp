#include "engine/host/sim_transport.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <thread>

extern char** environ;

namespace engine {

namespace {
constexpr std::pair<std::string_view, SimHostConfig::Video> kVideoModes[] = {
    {"watch", SimHostConfig::Video::Watch}, {"skip", SimHostConfig::Video::Skip}, {"fail", SimHostConfig::Video::Fail}};
}  // namespace

std::string_view videoModeName(SimHostConfig::Video v) {
    for (auto& [name, mode] : kVideoModes)
        if (mode == v) return name;
    return "watch";
}

std::optional<SimHostConfig::Video> videoModeNamed(std::string_view name) {
    for (auto& [n, mode] : kVideoModes)
        if (n == name) return mode;
    return std::nullopt;
}

std::string videoModeNames() {
    std::string out;
    for (auto& [name, mode] : kVideoModes) out += (out.empty() ? "" : ", ") + std::string(name);
    return out;
}

namespace {
// Placements show a card; the service entries answer; the rest have their own handling.
constexpr std::array kPlacements = {
    "ShowADOnPlay", "ShowADOnAnyWhere", "ShowTestNative", "ShowTestChaPing", "ShowOPPO", "ShowVIVO",
    "ShowADOnStart", "ShowADOnPause", "ShowADOnFinish", "ShowTestTable", "ShowOV", "ShowLoading",
    "ShowStart", "ShowADOnMusic", "ShowADOnRestart", "ShowWin",
};
constexpr std::array kOthers = {"ShowVideo", "VelmoExit", "MoreGame", "Policy", "CleanPackageData",
                                "SetEmail", "SetMoreGame", "SetPolicy"};

bool isPlacement(const std::string& m) {
    return std::find(kPlacements.begin(), kPlacements.end(), m) != kPlacements.end();
}
}  // namespace

SimTransport::SimTransport(SimHostConfig config, SimHostHooks h) : cfg(std::move(config)), hooks(std::move(h)) {}

bool SimTransport::serves(const std::string& method) {
    return isPlacement(method) || std::find(kOthers.begin(), kOthers.end(), method) != kOthers.end();
}

void SimTransport::invoke(HostBridge& bridge, const std::string& method, const std::vector<std::string>& args) {
    if (!serves(method)) throw HostCallError("host method " + method + " is not implemented");
    auto need = [&](std::size_t n) {
        if (args.size() != n)
            throw HostCallError("host method " + method + " takes " + std::to_string(n) + " arguments, not " +
                                std::to_string(args.size()));
    };
    if (isPlacement(method)) {
        need(0);
        placement(method);
        return;
    }
    if (method == "ShowVideo") {
        need(3);
        if (cfg.video == SimHostConfig::Video::Fail) throw HostCallError("no video could be loaded");
        current.playing = true;
        current.remaining = cfg.videoSeconds;
        current.callback = {args[0], args[1], args[2]};
        updateAway();
        if (cfg.video == SimHostConfig::Video::Skip) closeVideo();
        return;
    }
    if (method == "SetEmail" || method == "SetMoreGame" || method == "SetPolicy") {
        need(3);
        const std::string& answer = method == "SetEmail" ? cfg.emailAnswer : method == "SetMoreGame" ? cfg.moreGameAnswer : cfg.policyAnswer;
        bridge.postMessage({args[0], args[1], answer});
        return;
    }
    need(0);
    if (method == "VelmoExit") {
        if (hooks.quit) hooks.quit();
    } else if (method == "MoreGame") {
        openPage(cfg.moreGameUrl);
    } else if (method == "Policy") {
        openPage(cfg.policyUrl);
    } else if (method == "CleanPackageData") {
        if (hooks.clearData) hooks.clearData();
        bridge.postMessage({"Vorn_LogOutButton", "CleanPackageCallBack", ""});
    }
}

void SimTransport::placement(const std::string& method) {
    if (!cfg.showEveryAd) {
        bool busy = current.playing || !shown.empty();
        bool tooSoon = lastCard >= 0 && clock - lastCard < cfg.adInterval;
        if (busy || tooSoon) {
            ++pacedCount;
            return;
        }
    }
    std::erase_if(shown, [&](const Card& c) { return c.placement == method; });
    shown.push_back({method, cfg.cardSeconds});
    lastCard = clock;
    ++cardCount;
    updateAway();
}

void SimTransport::updateAway() {
    if (covering() == awayNow) return;
    awayNow = covering();
    if (hooks.away) hooks.away(awayNow);
}

void SimTransport::tick(HostBridge& bridge, double realDt) {
    if (realDt > 0) clock += realDt;
    for (auto& c : shown) c.remaining -= realDt;
    std::erase_if(shown, [](const Card& c) { return c.remaining <= 0; });
    if (current.playing) {
        current.remaining -= realDt;
        if (current.remaining <= 1e-9) {
            current.playing = false;
            current.remaining = 0;
            // Only a video watched to its end pays out.
            bridge.postMessage(current.callback);
        }
    }
    updateAway();
}

void SimTransport::closeCards() {
    shown.clear();
    updateAway();
}

void SimTransport::closeVideo() {
    current.playing = false;
    current.remaining = 0;
    updateAway();
}

void SimTransport::openPage(const std::string& url) {
    std::string line = openWebPage(url, cfg.browser);
    if (hooks.log) hooks.log(line);
}

}  // namespace engine
