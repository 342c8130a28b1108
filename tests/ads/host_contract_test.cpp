// The host contract in one table: the Java host activity and the sim host serve exactly the
// methods the table marks served, with the same arguments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "ads/placements.h"

namespace {

std::string readJavaHost() {
    const char* s = std::getenv("RAGBRAWL_SOURCE_DIR");
    std::filesystem::path p = std::filesystem::path(s ? s : ".") / "java" / "ragbrawl" / "host" / "HostActivity.java";
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The activity's host methods: its public instance methods taking only Strings, by name, with
// how many they take (as the jvm transport finds them).
std::map<std::string, int> javaHostMethods(const std::string& java) {
    std::map<std::string, int> out;
    static const std::regex method(R"(public\s+(static\s+)?void\s+(\w+)\s*\(([^)]*)\))");
    for (std::sregex_iterator it(java.begin(), java.end(), method), end; it != end; ++it) {
        if ((*it)[1].matched) continue;
        std::string params = (*it)[3];
        int n = 0;
        bool onlyStrings = true;
        std::stringstream list(params);
        for (std::string p; std::getline(list, p, ',');) {
            if (p.find_first_not_of(" \t\n") == std::string::npos) continue;
            ++n;
            if (!std::regex_search(p, std::regex(R"(^\s*String\s+\w+\s*$)"))) onlyStrings = false;
        }
        if (onlyStrings) out[(*it)[2]] = n;
    }
    return out;
}

// What differs between the table's served methods and the Java host's, one line each.
template <class Rows>
std::vector<std::string> differences(const Rows& rows, const std::map<std::string, int>& java) {
    std::vector<std::string> out;
    std::map<std::string, int> table;
    for (const auto& r : rows)
        if (r.served) table[std::string(r.name)] = r.arguments;
    for (const auto& [name, n] : table) {
        auto it = java.find(name);
        if (it == java.end()) out.push_back(name + ": in the table, not in the Java host");
        else if (it->second != n)
            out.push_back(name + ": " + std::to_string(n) + " arguments in the table, " + std::to_string(it->second) + " in the Java host");
    }
    for (const auto& [name, n] : java)
        if (!table.count(name)) out.push_back(name + ": in the Java host, not in the table");
    return out;
}

TEST(HostContract, TheJavaHostServesWhatTheTableSays) {
    std::string java = readJavaHost();
    ASSERT_FALSE(java.empty()) << "HostActivity.java not found (RAGBRAWL_SOURCE_DIR)";
    auto methods = javaHostMethods(java);
    EXPECT_EQ(differences(ads::kHostMethods, methods), std::vector<std::string>{});

    // The check catches a placement added on one side only, and a changed argument list.
    std::vector<ads::HostMethodRow> more(ads::kHostMethods.begin(), ads::kHostMethods.end());
    more.push_back({ads::HostMethod::ShowWin, "ShowADOnLevelUp", 0, ads::HostDoes::Card, true});
    EXPECT_EQ(differences(more, methods), std::vector<std::string>{"ShowADOnLevelUp: in the table, not in the Java host"});
    auto fewer = methods;
    fewer.erase("ShowWin");
    fewer["SetEmail"] = 2;
    EXPECT_EQ(differences(ads::kHostMethods, fewer),
              (std::vector<std::string>{"SetEmail: 3 arguments in the table, 2 in the Java host", "ShowWin: in the table, not in the Java host"}));
    // What the game does not call by name stays out of the comparison.
    EXPECT_FALSE(methods.count("create")) << "static";
    EXPECT_FALSE(methods.count("card")) << "private";
}

TEST(HostContract, TheSimHostServesWhatTheTableSaysAndNothingElse) {
    engine::SimHostConfig cfg;
    cfg.methods = ads::simHostMethods();
    engine::SimTransport sim(cfg, {});
    for (const auto& row : ads::kHostMethods) {
        EXPECT_EQ(sim.serves(std::string(row.name)), row.served) << row.name;
        EXPECT_EQ(ads::hostMethodNamed(row.name)->method, row.method) << row.name;
    }
    EXPECT_FALSE(sim.serves("Bogus"));
    EXPECT_FALSE(ads::hostMethodNamed("Bogus"));
    // A method's arguments follow what the host does with it.
    for (const auto& row : ads::kHostMethods) {
        bool threeStrings = row.does == ads::HostDoes::Video || row.does == ads::HostDoes::Answer;
        EXPECT_EQ(row.arguments, threeStrings ? 3 : 0) << row.name;
    }
}

}  // namespace
