/*
 * Answers host calls in-process: a call is looked up by name in the configured list and handled by
 * its kind, and a name not listed throws HostCallError. Cards and videos only begin in invoke();
 * tick() counts them down in real time and posts the video's callback at its end, so the owner
 * must keep ticking. Opening, expiry and early closing all finish in updateAway(), which tells the
 * game when it becomes covered or uncovered.
 */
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

// The pointer leads into `methods`, so adding or removing entries can leave it dangling. With
// duplicate names the first entry wins, as in served().
SimHostMethod* SimHostConfig::method(std::string_view name) {
    for (auto& m : methods)
        if (m.name == name) return &m;
    return nullptr;
}

SimTransport::SimTransport(SimHostConfig config, SimHostHooks h) : cfg(std::move(config)), hooks(std::move(h)) {}

const SimHostMethod* SimTransport::served(const std::string& method) const {
    for (const auto& m : cfg.methods)
        if (m.name == method) return &m;
    return nullptr;
}

void SimTransport::invoke(HostBridge& bridge, const std::string& method, const std::vector<std::string>& args) {
    const SimHostMethod* m = served(method);
    if (!m) throw HostCallError("host method " + method + " is not implemented");
    // Each case checks its argument count before it acts, so a wrong call throws with nothing
    // changed.
    auto need = [&](std::size_t n) {
        if (args.size() != n)
            throw HostCallError("host method " + method + " takes " + std::to_string(n) + " arguments, not " +
                                std::to_string(args.size()));
    };
    using Does = SimHostMethod::Does;
    switch (m->does) {
        case Does::Card:
            need(0);
            placement(method);
            return;
        case Does::Video:
            need(3);
            // Thrown before `current` is touched, so a video already playing keeps its countdown
            // and callback.
            if (cfg.video == SimHostConfig::Video::Fail) throw HostCallError("no video could be loaded");
            current.playing = true;
            current.remaining = cfg.videoSeconds;
            current.callback = {args[0], args[1], args[2]};
            updateAway();
            // Closing comes after updateAway(), so with no card up the hook still hears true, then
            // false, within this one call.
            if (cfg.video == SimHostConfig::Video::Skip) closeVideo();
            return;
        case Does::Answer:
            need(3);
            bridge.postMessage({args[0], args[1], m->value});
            return;
        case Does::Page:
            need(0);
            openPage(m->value);
            return;
        case Does::Quit:
            need(0);
            if (hooks.quit) hooks.quit();
            return;
        case Does::ClearData:
            need(0);
            if (hooks.clearData) hooks.clearData();
            bridge.postMessage(m->callback);
            return;
    }
}

void SimTransport::placement(const std::string& method) {
    if (!cfg.showEveryAd) {
        // With an interval of 45 and a card put up at 100, a request at 130 is only counted; one
        // at 145 shows a card, because 45 is not less than 45.
        bool busy = current.playing || !shown.empty();
        bool tooSoon = lastCard >= 0 && clock - lastCard < cfg.adInterval;
        if (busy || tooSoon) {
            ++pacedCount;
            return;
        }
    }
    // With showEveryAd the same placement may still be up; its old card goes, so a placement has
    // one card with a full countdown.
    std::erase_if(shown, [&](const Card& c) { return c.placement == method; });
    shown.push_back({method, cfg.cardSeconds});
    lastCard = clock;
    ++cardCount;
    updateAway();
}

void SimTransport::updateAway() {
    // The hook hears changes only: a second card over the first reports nothing.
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
        // The small tolerance absorbs rounding from repeated subtraction, which could otherwise
        // cost one more tick.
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
    // The callback is left unposted: tick() posts it only while `playing` is set.
    current.playing = false;
    current.remaining = 0;
    updateAway();
}

void SimTransport::openPage(const std::string& url) {
    std::string line = openWebPage(url, cfg.browser);
    if (hooks.log) hooks.log(line);
}

}  // namespace engine
