/*
 * Turns the kHostMethods table into actual host calls and into the sim host's method list. Game
 * code asks through askGuarded, which reports failure as false, or askUnguarded, which lets the
 * exception through. Both sides read names from the same table, so a row edited there changes the
 * request and the simulated answer together.
 */
#include "ads/placements.h"

#include "ads/clean_package_data.h"
#include "engine/core/engine.h"

namespace ads {

namespace {
// hostName() indexes the table by enum value, so row i must hold enumerator i. A forgotten last
// row is zero-filled, reads as enumerator 0 and fails here too.
constexpr bool rowsInOrder() {
    for (std::size_t i = 0; i < kHostMethods.size(); ++i)
        if (static_cast<std::size_t>(kHostMethods[i].method) != i) return false;
    return true;
}
static_assert(rowsInOrder(), "kHostMethods: one row a HostMethod, in the enum's order");
}  // namespace

std::optional<HostMethodRow> hostMethodNamed(std::string_view name) {
    for (const auto& row : kHostMethods)
        if (row.name == name) return row;
    return std::nullopt;
}

bool askGuarded(engine::Engine& e, std::string_view method, std::vector<std::string> args) {
    return e.host().callGuarded(std::string(method), std::move(args));
}

void askUnguarded(engine::Engine& e, HostMethod m) {
    std::string method(hostName(m));
    // Throws on failure, so the log line below marks only calls that went through.
    e.host().call(method);
    e.log().info("这里有个广告接口，" + method);
}

std::vector<engine::SimHostMethod> simHostMethods(const SimHostAnswers& answers) {
    using Does = engine::SimHostMethod::Does;
    std::vector<engine::SimHostMethod> out;
    for (const auto& row : kHostMethods) {
        // Rows not served, such as Show233, get no entry here, so a call to one fails as a missing
        // method would.
        if (!row.served) continue;
        engine::SimHostMethod m;
        m.name = std::string(row.name);
        switch (row.does) {
            case HostDoes::Card: m.does = Does::Card; break;
            case HostDoes::Video: m.does = Does::Video; break;
            case HostDoes::Answer:
                m.does = Does::Answer;
                // The policy answer is the fallback: a new Answer row needs its own branch here,
                // or it is given that value.
                m.value = row.method == HostMethod::SetEmail ? answers.email
                          : row.method == HostMethod::SetMoreGame ? answers.moreGame
                                                                  : answers.policy;
                break;
            case HostDoes::Page:
                m.does = Does::Page;
                m.value = row.method == HostMethod::MoreGame ? answers.moreGamesUrl : answers.policyUrl;
                break;
            case HostDoes::Exit: m.does = Does::Quit; break;
            case HostDoes::ClearData:
                m.does = Does::ClearData;
                // The log-out button hears that the data is gone.
                m.callback = {std::string(CleanPackageData::LogOutButton_Name), "CleanPackageCallBack", ""};
                break;
        }
        out.push_back(std::move(m));
    }
    return out;
}

}  // namespace ads
