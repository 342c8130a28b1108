// The stand-in host activity for desktop play: ad cards, a rewarded "video" with a countdown,
// service answers, exit and data clearing, all without Android.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/host/host.h"
#include "engine/host/web_page.h"

namespace engine {

/// One method the stand-in activity serves, and what it does when called. The game gives the
/// list: the stand-in knows no method by name.
struct SimHostMethod {
    enum class Does {
        Card,       ///< no arguments: an ad card (paced, see adInterval)
        Video,      ///< (object, method, value): a rewarded video calling back once watched
        Answer,     ///< (object, method, value): answers (object, method) with `value` at once
        Page,       ///< no arguments: opens the page `value`
        Quit,       ///< no arguments: the hooks' quit
        ClearData,  ///< no arguments: the hooks' clearData, then `callback`
    };
    std::string name;
    Does does = Does::Card;
    std::string value;
    HostMessage callback;
};

/// What the stand-in activity answers and how its videos end.
struct SimHostConfig {
    enum class Video { Watch, Skip, Fail };
    Video video = Video::Watch;          ///< watch: plays to the end; skip: closed early; fail: the call fails
    double videoSeconds = 5.0;           ///< real-time countdown of a rewarded video
    double cardSeconds = 1.5;            ///< how long a placement card stays up
    /// As an ad network paces interstitials: a card at most once per this many real seconds,
    /// never over a video or another card; a placement asked meanwhile succeeds without one.
    double adInterval = 45.0;
    bool showEveryAd = false;            ///< QA (--sim-ads all): a card for every placement
    SystemBrowser browser;               ///< where pages open; none: they are only logged
    /// What it serves; any other method fails as a missing one does.
    std::vector<SimHostMethod> methods;
    /// The served method `name`, to change what it does; null when not served.
    SimHostMethod* method(std::string_view name);
};

/// A video mode's name as options, replays and the jvm host's settings spell it: "watch",
/// "skip" or "fail".
std::string_view videoModeName(SimHostConfig::Video v);
/// The mode `name` spells; nothing for any other text.
std::optional<SimHostConfig::Video> videoModeNamed(std::string_view name);
/// Every mode's name, for a message: "watch, skip, fail".
std::string videoModeNames();

/// Hooks the stand-in needs from the game around it.
struct SimHostHooks {
    std::function<void(const std::string&)> log;  ///< one line
    std::function<void()> quit;                   ///< a Quit method
    std::function<void()> clearData;              ///< a ClearData method: delete the preferences
    /// A card or the video covers the game (true), or the last of them went (false): on a
    /// phone these are other activities, and the game goes to the background meanwhile.
    std::function<void(bool)> away;
};

class SimTransport : public HostTransport {
public:
    SimTransport(SimHostConfig config, SimHostHooks hooks);
    std::string_view name() const override { return "sim"; }
    void invoke(HostBridge& bridge, const std::string& method, const std::vector<std::string>& args) override;

    /// Advances cards and the video by real time; a video that ends sends its callback.
    void tick(HostBridge& bridge, double realDt);
    /// The player closed the video before its end: no reward.
    void closeVideo();
    /// The player closed the ad cards up (an interstitial's close button).
    void closeCards();
    /// A card or the video is up.
    bool covering() const { return current.playing || !shown.empty(); }

    struct Card { std::string placement; double remaining; };
    struct Video {
        bool playing = false;
        double remaining = 0;
        HostMessage callback;
    };
    const std::vector<Card>& cards() const { return shown; }
    /// Cards shown since the start, and placements that succeeded without one.
    int cardsShown() const { return cardCount; }
    int placementsPaced() const { return pacedCount; }
    const Video& video() const { return current; }
    SimHostConfig& config() { return cfg; }
    /// Whether this stand-in serves `method` (the rest fail as a missing method does).
    bool serves(const std::string& method) const { return served(method) != nullptr; }

private:
    void updateAway();
    bool awayNow = false;
    void openPage(const std::string& url);
    SimHostConfig cfg;
    SimHostHooks hooks;
    const SimHostMethod* served(const std::string& method) const;
    void placement(const std::string& method);
    std::vector<Card> shown;
    Video current;
    double clock = 0;          // real seconds ticked
    double lastCard = -1;      // when the last card went up; < 0: none yet
    int cardCount = 0, pacedCount = 0;
};

}  // namespace engine
