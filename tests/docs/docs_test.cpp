// The docs against the code: every repository path they name exists, every test they name is
// one ctest lists, every game option they show is in `ragbrawl --help`, every automation
// command they show is one the server takes. Each failure names the doc's line and what to fix.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e/automation_client.h"

namespace {

namespace fs = std::filesystem;

struct DocLine {
    std::string where;  ///< "docs/design.md:12"
    std::string text;
    bool code = false;  ///< inside a ``` block
};

fs::path sourceDir() {
    const char* s = std::getenv("RAGBRAWL_SOURCE_DIR");
    return s ? fs::path(s) : fs::path(".");
}

/// README.md, bench/README.md and docs/*.md, line by line.
const std::vector<DocLine>& docLines() {
    static const std::vector<DocLine> lines = [] {
        std::vector<fs::path> files{"README.md", "bench/README.md"};
        std::error_code ec;
        for (auto& e : fs::directory_iterator(sourceDir() / "docs", ec))
            if (e.path().extension() == ".md") files.push_back(fs::relative(e.path(), sourceDir()));
        std::vector<DocLine> out;
        for (auto& f : files) {
            std::ifstream in(sourceDir() / f);
            std::string l;
            bool code = false;
            for (int n = 1; std::getline(in, l); ++n) {
                if (l.rfind("```", 0) == 0) {
                    code = !code;
                    continue;
                }
                out.push_back({f.string() + ":" + std::to_string(n), l, code});
            }
        }
        return out;
    }();
    return lines;
}

std::vector<std::smatch> matches(const std::string& text, const std::regex& re) {
    std::vector<std::smatch> out;
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) out.push_back(*it);
    return out;
}

std::string output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

TEST(Docs, EveryRepositoryPathNamedExists) {
    // A path from the top of the repository: one of its folders, then more of the path. One with
    // a wildcard or a placeholder (levelN.json, <name>) stands for several and is not looked up.
    static const std::regex path(R"((^|[^A-Za-z0-9_./~$-])((src|tests|docs|bench|scripts|data|cmake|java|\.ci)/[A-Za-z0-9_./+-]*[A-Za-z0-9_+-])([*{<]?))");
    for (const DocLine& l : docLines())
        for (auto& m : matches(l.text, path)) {
            std::string p = m[2];
            if (!m[4].str().empty() || std::regex_search(p, std::regex("[a-z]N\\.|/N/|XXX")) ) continue;
            std::error_code ec;
            EXPECT_TRUE(fs::exists(sourceDir() / p, ec)) << l.where << ": names " << p << ", which is not in the repository: fix the path in the doc";
        }
}

TEST(Docs, EveryTestNamedIsOneCtestLists) {
    if (std::getenv("RAGBRAWL_EMULATED")) GTEST_SKIP() << "the docs are the same for every build; checked in the native one";
    // ctest's own list: "  Test #12: Suite.Name" (instantiated ones "Levels/Suite.Name/Level1").
    std::set<std::string> names, suites;
    std::string list = output("'" CTEST_COMMAND "' -N --test-dir '" BUILD_DIR "' 2>/dev/null");
    static const std::regex entry(R"(Test +#[0-9]+: (\S+))");
    for (auto& m : matches(list, entry)) {
        std::string full = m[1];
        names.insert(full);
        std::string bare = std::regex_replace(full, std::regex(R"(^[A-Za-z0-9_]+/|/[A-Za-z0-9_]+$)"), "");
        names.insert(bare);
        if (auto dot = bare.find('.'); dot != std::string::npos) suites.insert(bare.substr(0, dot));
    }
    ASSERT_GT(names.size(), 10u) << "ctest -N listed no tests:\n" << list.substr(0, 400);
    // Suite.Name where the suite is one of ours (Java's RagbrawlPlayer.SendMessage is not).
    static const std::regex named(R"((^|[^A-Za-z0-9_/:])([A-Z][A-Za-z0-9]*)\.([A-Z][A-Za-z0-9_]*)(/[A-Za-z0-9_]+)?)");
    for (const DocLine& l : docLines())
        for (auto& m : matches(l.text, named)) {
            if (!suites.count(m[2])) continue;
            std::string name = m[2].str() + "." + m[3].str();
            EXPECT_TRUE(names.count(name) || names.count(name + m[4].str()))
                << l.where << ": names the test " << name << ", which ctest does not list: fix the doc to a name `ctest -N` prints";
        }
}

TEST(Docs, EveryGameOptionShownIsInHelp) {
    const std::string help = e2e::run({"--help"}).out;
    ASSERT_NE(help.find("--headless"), std::string::npos) << help;
    // An option in a code span that starts with it (`--bot`) or in a command of the game's
    // (`ragbrawl --levels`, `build/release/ragbrawl --font F`, `make run ARGS="--bot"`).
    static const std::regex span("`([^`]+)`");
    static const std::regex option(R"((^|[\s"=(\[])(--[a-z][a-z0-9-]*)(?![A-Za-z0-9_]))");
    static const std::regex gameCommand(R"((^|[\s/`"])ragbrawl(\s|$)|ARGS=)");
    for (const DocLine& l : docLines()) {
        std::vector<std::string> pieces;
        if (l.code && std::regex_search(l.text, gameCommand)) pieces.push_back(l.text);
        for (auto& m : matches(l.text, span)) {
            std::string s = m[1];
            if (s.rfind("--", 0) == 0 || std::regex_search(s, gameCommand)) pieces.push_back(s);
        }
        for (auto& piece : pieces) {
            // What follows a lone "--" is the host command's, not ours.
            std::string ours = piece.substr(0, piece.find(" -- "));
            // In a command line, only what follows the game's name is the game's.
            std::smatch at;
            if (std::regex_search(ours, at, std::regex(R"((^|[\s/`"])ragbrawl(\s|$))"))) ours = ours.substr(at.position(0) + at.length(0));
            for (auto& m : matches(ours, option)) {
                std::string o = m[2];
                if (o == "--") continue;
                EXPECT_NE(help.find("  " + o + " "), std::string::npos)
                    << l.where << ": shows the option " << o << ", which `ragbrawl --help` does not print: fix the doc, or add it to the usage text (src/app/options.cpp)";
            }
        }
    }
}

TEST(Docs, EveryAutomationCommandShownIsAccepted) {
    static const std::regex cmd(R"re("cmd"\s*:\s*"([^"]*)")re");
    std::set<std::string> shown;
    std::map<std::string, std::string> where;
    const auto& lines = docLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // An example of the refusal itself: the request with its reply on the line after.
        auto refusal = [&](std::size_t k) { return k < lines.size() && lines[k].text.find("unknown command") != std::string::npos; };
        if (refusal(i) || refusal(i + 1)) continue;
        for (auto& m : matches(lines[i].text, cmd))
            if (shown.insert(m[1]).second) where[m[1]] = lines[i].where;
    }
    ASSERT_FALSE(shown.empty());
    e2e::AutomationClient c;
    for (auto& name : shown) {
        if (name == "quit") continue;
        engine::Value r = c.request(engine::Value::Object{{"cmd", name}});
        const engine::Value* err = r.find("error");
        EXPECT_FALSE(err && err->isString() && err->asString().rfind("unknown command", 0) == 0)
            << where[name] << ": shows the automation command \"" << name << "\", which the server refuses as unknown: fix the doc (docs/automation.md lists the commands)";
    }
    EXPECT_EQ(c.closeAndWait(), 0);
}

}  // namespace
