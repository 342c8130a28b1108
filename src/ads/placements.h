// Every host method the game calls, in one table, and the request functions: the one way
// each kind of caller asks the host activity for something.
//
// Three ways, one error style each:
// - through VornADManager (its placements, ShowAD, ShowVideo): guarded, a failure leaves the
//   note "接口：" + method + parameter list + "没有实现" in the log;
// - askGuarded: guarded, the failure comes back as false and the caller logs its own note
//   or nothing (ClickAD, OV_ClickAD, the pause panel, the log-out button);
// - askUnguarded: the failure (engine::HostCallError) stops the caller; a call that went
//   through logs "这里有个广告接口，" + method (the level controller, the loading picture).
//
// The stand-in hosts serve what this table says they serve: the sim host takes its list from
// it (simHostMethods), and the Java host's methods are checked against it by a test.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/email_manager.h"
#include "engine/host/sim_transport.h"

namespace engine {
class Engine;
}

namespace ads {

/// A host method the game calls.
enum class HostMethod : int {
    // placements: the host shows an ad
    ShowADOnPlay, ShowADOnAnyWhere, ShowTestNative, ShowTestChaPing, ShowOPPO, ShowVIVO,
    ShowADOnStart, ShowADOnPause, ShowADOnFinish, ShowADOnSetting, ShowADOnBack, Show233, ShowSanXing,
    ShowTestTable, ShowOV, ShowLoading, ShowStart, ShowADOnMusic, ShowADOnRestart, ShowWin,
    // the rewarded video: (object, method, value) to call back once watched
    ShowVideo,
    // service entries: (object, method, value) the host answers to
    SetEmail, SetMoreGame, SetPolicy,
    // pages, exit and data clearing
    MoreGame, Policy, VelmoExit, CleanPackageData,
};

/// What the host does for a method.
enum class HostDoes { Card, Video, Answer, Page, Exit, ClearData };

struct HostMethodRow {
    HostMethod method;
    std::string_view name;  ///< as the host spells it
    int arguments;          ///< strings passed, in order
    HostDoes does;
    /// The host activity we ship serves it; an unserved one fails as a missing method does
    /// (VornADManager's placements that nothing in this game asks for).
    bool served;
};

// clang-format off
inline constexpr std::array<HostMethodRow, 28> kHostMethods{{
    {HostMethod::ShowADOnPlay,     "ShowADOnPlay",     0, HostDoes::Card, true},
    {HostMethod::ShowADOnAnyWhere, "ShowADOnAnyWhere", 0, HostDoes::Card, true},
    {HostMethod::ShowTestNative,   "ShowTestNative",   0, HostDoes::Card, true},
    {HostMethod::ShowTestChaPing,  "ShowTestChaPing",  0, HostDoes::Card, true},
    {HostMethod::ShowOPPO,         "ShowOPPO",         0, HostDoes::Card, true},
    {HostMethod::ShowVIVO,         "ShowVIVO",         0, HostDoes::Card, true},
    {HostMethod::ShowADOnStart,    "ShowADOnStart",    0, HostDoes::Card, true},
    {HostMethod::ShowADOnPause,    "ShowADOnPause",    0, HostDoes::Card, true},
    {HostMethod::ShowADOnFinish,   "ShowADOnFinish",   0, HostDoes::Card, true},
    {HostMethod::ShowADOnSetting,  "ShowADOnSetting",  0, HostDoes::Card, false},
    {HostMethod::ShowADOnBack,     "ShowADOnBack",     0, HostDoes::Card, false},
    {HostMethod::Show233,          "Show233",          0, HostDoes::Card, false},
    {HostMethod::ShowSanXing,      "ShowSanXing",      0, HostDoes::Card, false},
    // ClickAD's enumerator names go to the host as they are.
    {HostMethod::ShowTestTable,    "ShowTestTable",    0, HostDoes::Card, true},
    {HostMethod::ShowOV,           "ShowOV",           0, HostDoes::Card, true},
    {HostMethod::ShowLoading,      "ShowLoading",      0, HostDoes::Card, true},
    {HostMethod::ShowStart,        "ShowStart",        0, HostDoes::Card, true},
    {HostMethod::ShowADOnMusic,    "ShowADOnMusic",    0, HostDoes::Card, true},
    {HostMethod::ShowADOnRestart,  "ShowADOnRestart",  0, HostDoes::Card, true},
    {HostMethod::ShowWin,          "ShowWin",          0, HostDoes::Card, true},
    {HostMethod::ShowVideo,        "ShowVideo",        3, HostDoes::Video, true},
    {HostMethod::SetEmail,         "SetEmail",         3, HostDoes::Answer, true},
    {HostMethod::SetMoreGame,      "SetMoreGame",      3, HostDoes::Answer, true},
    {HostMethod::SetPolicy,        "SetPolicy",        3, HostDoes::Answer, true},
    {HostMethod::MoreGame,         "MoreGame",         0, HostDoes::Page, true},
    {HostMethod::Policy,           "Policy",           0, HostDoes::Page, true},
    {HostMethod::VelmoExit,        "VelmoExit",        0, HostDoes::Exit, true},
    {HostMethod::CleanPackageData, "CleanPackageData", 0, HostDoes::ClearData, true},
}};
// clang-format on

/// The name the host knows `m` by.
constexpr std::string_view hostName(HostMethod m) { return kHostMethods[static_cast<std::size_t>(m)].name; }
/// The row of the method the host knows as `name`; nothing for a name the game never calls.
std::optional<HostMethodRow> hostMethodNamed(std::string_view name);

/// Guarded call: never throws; false when the host could not do it (no activity, no such
/// method, a bridge error). The caller logs its own note, or nothing.
bool askGuarded(engine::Engine& e, std::string_view method, std::vector<std::string> args = {});
inline bool askGuarded(engine::Engine& e, HostMethod m, std::vector<std::string> args = {}) {
    return askGuarded(e, hostName(m), std::move(args));
}
/// Unguarded call, no arguments: a failure throws engine::HostCallError, so the caller's later
/// steps do not run; after success logs "这里有个广告接口，" + the method.
void askUnguarded(engine::Engine& e, HostMethod m);

/// What the stand-in host answers the service entries with and which pages it opens.
struct SimHostAnswers {
    std::string email = "ragbrawl.support";  ///< mailbox sent to "SetEmail"
    std::string moreGame = "1";              ///< "-1" hides the more-games entry
    std::string policy = "1";
    std::string moreGamesUrl = std::string(kDefaultMoreGamesUrl);
    std::string policyUrl = std::string(kDefaultPolicyUrl);
};
/// The sim host's list: every method the table marks served, each doing what the table says.
std::vector<engine::SimHostMethod> simHostMethods(const SimHostAnswers& answers = {});

}  // namespace ads
