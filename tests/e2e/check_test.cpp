// `ragbrawl --check` reads a data folder as a designer leaves it: every mistake on its own
// line with its file:line:column, and nothing at all for the shipped data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "automation_client.h"
#include "support/one_level_more.h"

namespace {

namespace fs = std::filesystem;

e2e::RunResult checkOn(const fs::path& dir, const std::vector<std::string>& args) {
    setenv("RAGBRAWL_DATA", dir.c_str(), 1);
    e2e::RunResult r = e2e::run(args);
    unsetenv("RAGBRAWL_DATA");
    return r;
}

void edit(const fs::path& file, const std::string& from, const std::string& to) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << ": " << from;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(Check, TheShippedDataHasNothingToSay) {
    auto r = e2e::run({"--check"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
}

// One mistake of each kind, in every designers' file: each is a line of its own naming the
// file, line and column, and the check fails.
TEST(Check, EveryMistakeOfEveryFileIsALineWithItsPosition) {
    auto more = testing_support::oneLevelMore("check");
    const fs::path levels = more.dir / "levels", res = more.dir / "resources";
    const std::string last = "level" + std::to_string(more.levels) + ".json";
    struct Mistake {
        fs::path file;
        std::string from, to;
        std::string said;  // after "FILE:"
    };
    const std::vector<Mistake> mistakes = {
        // Three in one level file, all reported.
        {levels / last, "\"kind\": \"jabber\"", "\"kind\": \"ninja\"", "16:14: enemies[1].kind: unknown kind 'ninja'"},
        {levels / last, "\"hp\": 3,", "\"hp\": 0,", "17:63: enemies[2].hp: must be between 1 and 1000"},
        {levels / last, "\"position\": [4.5", "\"postion\": [4.5", "20:35: props[0].postion: unknown field 'postion'"},
        // Two enemies off the mesh: each at its spawn.
        {levels / "level1.json", "\"spawn\": [-2, 0, 3]", "\"spawn\": [-2, 0, 30]", "16:15: enemies[0]: spawn (-2, 0, 30) is not on the navigation mesh"},
        {levels / "level1.json", "\"spawn\": [2.5, 0, 4]", "\"spawn\": [2.5, 0, 40]", "17:15: enemies[1]: spawn (2.5, 0, 40) is not on the navigation mesh"},
        {levels / "level2.json", "\"tip\": \"把敌人扔向别的敌人，可以一下撞倒两个！\"",
         "\"tip\": \"把敌人扔向别的敌人，可以一下撞倒两个！再抓起一个，扔出场外，看它飞得多远，然后回来继续打下一个敌人，直到全部倒下为止。\"",
         "4:10: tip: is 1416 units wide in its bar's font, 4 lines; its bar shows 2 lines of 476"},
        {levels / "level3.json", "\"targetScore\": 4,", "\"targetScore\": 4", "4:3: expected ',' or '}' in an object"},
        {res / "btnManager.json", "\"HelpButton\"", "\"HelpButon\"", "12:56: warning: \"HelpButon\" is the name of no control of any screen"},
        {res / "btnManager.json", "{\"name\": \"OV都弹广告按钮\", \"按钮列表\": []}", "{\"name\": \"OV都弹广告按钮\", \"按钮列表\": [5]}",
         "6:55: \"按钮列表\" position 0, name 0: expected a string, not int"},
        {res / "BadWord.txt", "垃圾游戏", "垃圾\xff游戏", "2:3: not UTF-8"},
        {res / "services.json", "\"policyUrl\": \"https://www.example.com/ragbrawl/privacy\"", "\"policyUrl\": 5, \"polcyUrl\": \"x\"",
         "4:16: \"policyUrl\" must be a string, not int"},
        {res / "services.json", "", "", "4:31: unknown setting 'polcyUrl' (expected mailSuffix, moreGamesUrl, policyUrl)"},
    };
    for (const Mistake& m : mistakes)
        if (!m.from.empty()) edit(m.file, m.from, m.to);

    auto r = checkOn(more.dir, {"--check"});
    EXPECT_EQ(r.status, 1) << r.err;
    auto out = lines(r.out);
    for (const Mistake& m : mistakes) {
        const std::string line = m.file.string() + ":" + m.said;
        EXPECT_EQ(std::count_if(out.begin(), out.end(), [&](const std::string& l) { return l.rfind(line, 0) == 0; }), 1)
            << line << "\n" << r.out;
    }
    // Nothing else is said, and each line names its place.
    EXPECT_EQ(out.size(), mistakes.size()) << r.out;
    const std::regex placed(R"(^/\S+:\d+:\d+: .+)");
    for (auto& l : out) EXPECT_TRUE(std::regex_match(l, placed)) << l;
    fs::remove_all(more.dir);
}

// The button report: each screen's controls and what a tap on each asks for.
TEST(Check, ButtonsSaysWhereEachControlLanded) {
    auto r = e2e::run({"--check", "--buttons"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* said : {"Menu\n", "  Canvas/StartButton: 不接广告的按钮: no placement\n", "Level1\n",
                             "  Canvas/Controls/PunchButton: 游戏操作的按钮: ShowADOnPlay\n",
                             "  Canvas/Controls/HelpButton: 激励广告的按钮: no placement (its rewarded video is its own)\n",
                             "  Canvas/WinPanel/Card/MenuButton: 默认广告: ShowADOnAnyWhere\n", "Level2: the controls of Level1\n"})
        EXPECT_NE(r.out.find(said), std::string::npos) << said << "\n" << r.out;
    EXPECT_EQ(e2e::run({"--buttons"}).status, 2) << "only with --check";
}

}  // namespace
