/*
 * Feeds JSON texts to the level reader and checks the values it fills in, the limits it sets and
 * the wording and position of the faults it reports. Several tests edit a copy of one good level
 * by replacing text, so that level's lines and columns are part of the expected messages; others
 * build a whole text around the one thing they examine. The kind tables and the documentation page
 * are checked against the reader's own tables, so a new row there is covered without a new
 * expectation here. No test needs another to have run first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "scenes/level_data.h"

using scenes::parseLevel;

namespace {

const char* kGood = R"({
  "name": "Level 1",
  "targetScore": 2,
  "fighter": {"hp": 10, "spawn": [0, 0, -4]},
  "tip": "按 F 出拳",
  "crowd": {"swingersAtOnce": 2},
  "arena": [{"kind": "floor", "center": [0, -0.5, 0], "size": [16, 1, 16]}],
  "enemies": [{"spawn": [0, 0, 4], "hp": 2, "hitIndex": 2}, {"spawn": [2, 0, 4]}],
  "props": [{"kind": "crate", "position": [3, 0.25, 0]}],
  "panes": [{"kind": "glass90", "position": [-3, 0, 0]}],
  "zones": [{"kind": "fall", "center": [0, -10, 0], "size": [100, 2, 100]},
            {"kind": "tutorial", "center": [0, 1, -4], "size": [3, 2, 3]}]
})";

TEST(LevelData, ReadsAGoodLevelWithDefaults) {
    auto r = parseLevel(kGood, "level1.json");
    ASSERT_TRUE(r.level) << r.error;
    auto& L = *r.level;
    EXPECT_EQ(L.targetScore, 2);
    // The outer parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(L.fighterSpawn, (engine::Vec3{0, 0, -4}));
    EXPECT_EQ(L.tip, "按 F 出拳");
    ASSERT_EQ(L.enemies.size(), 2u);
    EXPECT_EQ(L.enemies[0].hp, 2);
    EXPECT_FLOAT_EQ(L.enemies[0].hitIndex, 2.0f);
    EXPECT_EQ(L.enemies[1].hp, 3) << "defaults fill what a level leaves out";
    EXPECT_EQ(L.panes[0].kind, scenes::PaneKind::Glass90);
    EXPECT_EQ(L.enemies[0].kind, scenes::EnemyKind::Standard) << "an enemy without a kind is a standard one";
    EXPECT_EQ(L.zones.size(), 2u);
    ASSERT_TRUE(L.crowd);
    EXPECT_EQ(L.crowd->swingersAtOnce, 2);
    EXPECT_FLOAT_EQ(L.crowd->riseGrace, 1.2f) << "a crowd that leaves the moment out gets the default one";

    std::string plain = kGood;
    // Cuts the whole crowd line: the length of its text plus 1 for the line break. The lines
    // around it still form valid JSON, so the missing block is the only difference.
    plain.erase(plain.find(R"(  "crowd")"), std::string(R"(  "crowd": {"swingersAtOnce": 2},)").size() + 1);
    auto noTurns = parseLevel(plain, "level1.json");
    ASSERT_TRUE(noTurns.level) << noTurns.error;
    EXPECT_FALSE(noTurns.level->crowd) << "a level takes turns only when its file says so";
}

// A designer fixes a file in one go: every fault is its own line, in the file's order, and
// what the level as a whole lacks comes after them.
TEST(LevelData, EveryFaultOfAFileIsReportedInTheFilesOrder) {
    // Each edit changes the first match in the text. `"hp": 2,` skips the fighter, whose hp is 10,
    // and lands on enemies[0]. The edits are on separate lines, so none shifts the column of
    // another's fault.
    std::string text = kGood;
    for (auto [from, to] : std::vector<std::pair<std::string, std::string>>{
             {R"("targetScore": 2)", R"("targetScore": 9)"},
             {R"("tip")", R"("tipp")"},
             {R"("hp": 2,)", R"("hp": 0,)"},
             {R"("kind": "crate")", R"("kind": "dragon")"},
         }) {
        auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    auto r = parseLevel(text, "level1.json");
    EXPECT_FALSE(r.level);
    const std::vector<std::string> expected = {
        "level1.json:5:11: tipp: unknown field 'tipp'",
        "level1.json:8:42: enemies[0].hp: must be between 1 and 1000",
        "level1.json:9:22: props[0].kind: unknown kind 'dragon' (expected barrel, breakable, crate)",
        "level1.json:3:18: targetScore: cannot be reached by the level's enemies and has no finish zone",
    };
    EXPECT_EQ(r.errors, expected);
    ASSERT_FALSE(r.errors.empty());
    // `error` is the first entry of `errors`, for callers that show a single fault. The list must
    // be known to have an entry before front() is called.
    EXPECT_EQ(r.error, r.errors.front());
}

TEST(LevelData, BadFilesSayFilePositionAndProblem) {
    // `error` is looked for as a part of the message, so a case may leave out the file and
    // position.
    struct Case { std::string from, to; const char* error; };
    std::vector<Case> cases = {
        {R"("kind": "crate")", R"("kind": "dragon")", "level1.json:9:22: props[0].kind: unknown kind 'dragon' (expected barrel, breakable, crate)"},
        {R"({"spawn": [2, 0, 4]})", R"({"kind": "giant", "spawn": [2, 0, 4]})",
         "level1.json:8:70: enemies[1].kind: unknown kind 'giant' (expected heavy, jabber, standard)"},
        {R"("kind": "tutorial")", R"("kind": "Tutorial")", "zones[1].kind: unknown kind 'Tutorial' (expected fall, finish, tutorial)"},
        {R"("targetScore": 2)", R"("targetScore": "two")", "level1.json:3:18: targetScore: expected an integer, not string"},
        {R"("hp": 2,)", R"("hp": 0,)", "level1.json:8:42: enemies[0].hp: must be between 1 and 1000"},
        {R"("tip")", R"("tipp")", "level1.json:5:11: tipp: unknown field 'tipp'"},
        {R"("size": [16, 1, 16])", R"("size": [16, 1])", "level1.json:7:63: arena[0].size: expected [x, y, z]"},
        {R"({"kind": "fall", "center": [0, -10, 0], "size": [100, 2, 100]},)", "", "zones: a level needs a 'fall' zone"},
        {R"("targetScore": 2)", R"("targetScore": 5)", "targetScore: cannot be reached"},
        {R"("swingersAtOnce": 2)", R"("swingersAtOnce": 0)", "level1.json:6:31: crowd.swingersAtOnce: must be between 1 and 6"},
        {R"("swingersAtOnce": 2)", R"("swingersAtOnce": 2, "riseGrace": -1)", "crowd.riseGrace: must be between 0 and 10"},
        {R"("swingersAtOnce": 2)", R"("swingers": 2)", "crowd.swingers: unknown field 'swingers'"},
        {R"("name": "Level 1",)", R"("name": "Level 1")", "level1.json:3:3: expected ',' or '}' in an object"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.error);
        std::string text = kGood;
        auto at = text.find(c.from);
        // Fails here if the good level no longer holds the text to replace; replace() at npos
        // would throw instead.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        auto r = parseLevel(text, "level1.json");
        EXPECT_FALSE(r.level);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
    // Whole files: what the reader is left with when a field it checks against is absent.
    struct Whole { const char* text; const char* error; };
    // A target that is not in the file has no position of its own, so its fault points at 1:1.
    // 1e39 fits a double but not a float, and 1e999 fits neither; both must be refused as out of
    // range, at the start of the array and not at the number. Each control character in a quoted
    // name becomes one '?', so "\r\n" gives two.
    for (auto& w : std::vector<Whole>{
             {R"({"arena":[{"kind":"floor"}],"zones":[{"kind":"fall"}]})", "level1.json:1:1: targetScore: cannot be reached"},
             {R"({"arena":[{"kind":"floor","center":[1e39,0,0]}]})", "level1.json:1:36: arena[0].center: is out of the arena's range"},
             {R"({"arena":[{"kind":"floor","size":[1,1e999,1]}]})", "level1.json:1:34: arena[0].size: is out of the arena's range"},
             // Names from the file are quoted on one line (found by fuzzing).
             {R"({"arena":[{"kind":"\nfloor"}]})", "arena[0].kind: unknown kind '?floor'"},
             {R"({"arena":[{"kind":"floor","\r\nx":1}]})", "arena[0].??x: unknown field '??x'"},
         }) {
        SCOPED_TRACE(w.text);
        auto r = parseLevel(w.text, "level1.json");
        EXPECT_FALSE(r.level);
        EXPECT_NE(r.error.find(w.error), std::string::npos) << r.error;
    }
    // The limits that keep every level the reader takes quick to load, and its texts fit for a label.
    auto floors = [](int n, double side) {
        // Stacks n square floors 3 m apart, one below the other. The finish zone makes the target
        // reachable without enemies. The object's closing brace is left off so that a case can
        // append another field first.
        std::string a;
        for (int i = 0; i < n; ++i)
            a += (i ? "," : "") + std::string(R"({"kind":"floor","center":[0,)") + std::to_string(-3 * i) + R"(,0],"size":[)" +
                 std::to_string(side) + ",1," + std::to_string(side) + "]}";
        return R"({"targetScore":1,"zones":[{"kind":"fall"},{"kind":"finish"}],"arena":[)" + a + "]";
    };
    struct Limit { std::string text; const char* error; };
    // Each text sits close to one limit. 64 floors of 5.5 m cover 1936 m² and two of 31.6 m cover
    // 1997 m², both under 2000; three of 25.9 m cover 2012.43 m², reported as 2013. The floors lie
    // under one another, so areas add up even where they overlap from above. A tip of 300 bytes
    // passes the byte limit and fails on width; one more byte is refused for its length.
    for (auto& l : std::vector<Limit>{
             {floors(64, 5.5) + "}", nullptr},
             {floors(65, 1) + "}", "arena: at most 64 entries"},
             {floors(2, 31.6) + "}", nullptr},
             {floors(2, 31.6) + R"(,"name":")" + std::string(100, 'n') + "\"}", nullptr},
             {floors(2, 31.6) + R"(,"tip":")" + std::string(300, 't') + "\"}",
              "tip: is 4320 units wide in its bar's font, 10 lines; its bar shows 2 lines of 476"},
             {floors(2, 31.6) + R"(,"tip":")" + std::string(301, 't') + "\"}", "tip: is 301 bytes, at most 300"},
             {floors(2, 31.6) + R"(,"name":")" + std::string(101, 'n') + "\"}", "name: is 101 bytes, at most 100"},
             {floors(3, 25.9) + "}", "arena: the pieces cover 2013 m² seen from above, at most 2000"},
         }) {
        auto r = parseLevel(l.text, "level1.json");
        SCOPED_TRACE(l.text.substr(0, 120));
        // A null error marks a text the reader must take.
        if (!l.error) {
            EXPECT_TRUE(r.level) << r.error;
        } else {
            EXPECT_FALSE(r.level);
            EXPECT_NE(r.error.find(l.error), std::string::npos) << r.error;
        }
    }
    // A file that cannot be opened comes back as a result without a level, its name in the error,
    // like any other fault.
    auto missing = scenes::loadLevel("/nonexistent/level9.json");
    EXPECT_FALSE(missing.level);
    EXPECT_NE(missing.error.find("level9.json"), std::string::npos);
}

// A tip is wrapped in its bar and shown whole: the reader takes what fits the bar's lines, by
// one rule (tipFit) that a check of the level files can ask too.
TEST(LevelData, ATipFitsItsBarOrTheReaderRefusesItWithItsWidth) {
    // Each character is one em wide but three bytes in UTF-8. The longest tip here, 38 of them, is
    // 114 bytes, far below the byte limit, so only the fit can refuse it.
    auto cjk = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "击";
        return s;
    };
    struct Case {
        std::string tip;
        bool tutorial;  // shown on the level's tutorial card, not the tip bar
        int lines;
    };
    // 37 em over 18.8 em per line is just under 2 lines, 38 em just over. An empty line between
    // two breaks counts as a line, which makes the last case three lines high.
    const Case cases[] = {
        {cjk(18), false, 1},          // 18 em of the bar's 18.8 per line
        {cjk(19), false, 2},
        {cjk(37), false, 2},
        {cjk(38), false, 3},          // too long for the bar
        {cjk(27), true, 2},           // the tutorial card is narrower
        {cjk(30), true, 3},
        {"Punch with F", false, 1},   // ASCII is narrower
        {cjk(5) + "\n" + cjk(5), false, 2},
        {cjk(5) + "\n\n" + cjk(5), false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        scenes::TipFit fit = scenes::tipFit(c.tip, c.tutorial ? scenes::kTutorialTip : scenes::kTipBar);
        EXPECT_EQ(fit.lines, c.lines);
        EXPECT_EQ(fit.fits(), c.lines <= 2);
        // The tutorial zone is what makes the reader measure against the narrower card: 30 em need
        // three lines there, but would take two in the tip bar.
        std::string zones = c.tutorial ? R"([{"kind":"fall"},{"kind":"tutorial"}])" : R"([{"kind":"fall"}])";
        std::string tip;
        // JSON strings cannot hold a raw line break, so it is written as a backslash and an n. The
        // other bytes are copied one by one, which leaves multi-byte characters whole.
        for (char ch : c.tip) tip += ch == '\n' ? std::string("\\n") : std::string(1, ch);
        // The one enemy, all defaults, keeps the target reachable, so the tip is the only thing
        // that can be refused.
        auto r = parseLevel(R"({"tip":")" + tip + R"(","enemies":[{}],"zones":)" + zones + R"(,"arena":[{"kind":"floor"}]})",
                            "level3.json");
        EXPECT_EQ(r.level.has_value(), fit.fits()) << r.error;
        if (!fit.fits()) {
            // The message gives the width rounded up to whole units; column 8 is where the tip's
            // value starts.
            EXPECT_NE(r.error.find("level3.json:1:8: tip: is " + std::to_string(static_cast<int>(std::ceil(fit.width))) + " units wide"),
                      std::string::npos)
                << r.error;
        }
    }
}

// A level listing each name of K's table once in `list` reads back as the table's kinds, in order.
template <class K, class Kinds>
void eachNameReadsAsItsKind(const std::string& list, Kinds kindsOf) {
    // The text is made from the table, so a new row is tested as soon as it exists.
    const auto& table = scenes::Kinds<K>::table;
    std::string items;
    for (const auto& row : table) items += (items.empty() ? "{\"kind\": \"" : ", {\"kind\": \"") + std::string(row.name) + "\"}";
    std::string text = "{\"" + list + "\": [" + items + "]";
    // Adds the parts a level cannot do without, unless they are the list under test. The zone
    // table holds "fall" and "finish" itself; elsewhere the finish zone makes the target reachable
    // without enemies.
    if (list != "arena") text += R"(, "arena": [{"kind": "floor"}])";
    if (list != "zones") text += R"(, "zones": [{"kind": "fall"}, {"kind": "finish"}])";
    auto r = parseLevel(text + "}", "kinds.json");
    ASSERT_TRUE(r.level) << r.error;
    std::vector<K> got = kindsOf(*r.level);
    // Both are indexed together below, so a difference in length has to stop here.
    ASSERT_EQ(got.size(), std::size(table)) << list;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i], table[i].kind) << table[i].name;
        EXPECT_EQ(scenes::kindRow(got[i]).name, table[i].name) << "the builders find the row of " << table[i].name;
    }
}

TEST(LevelData, EveryNameOfEveryKindTableReadsAsItsKind) {
    using namespace scenes;
    // decltype of a member access gives the member's declared type, so the vector holds plain
    // kinds although the items are const.
    auto kinds = [](const auto& items) {
        std::vector<decltype(items.front().kind)> v;
        for (auto& x : items) v.push_back(x.kind);
        return v;
    };
    // The list name must be the JSON field that fills the member read here. Another kind table
    // needs a line of its own.
    eachNameReadsAsItsKind<PieceKind>("arena", [&](const LevelData& L) { return kinds(L.arena); });
    eachNameReadsAsItsKind<EnemyKind>("enemies", [&](const LevelData& L) { return kinds(L.enemies); });
    eachNameReadsAsItsKind<PropKind>("props", [&](const LevelData& L) { return kinds(L.props); });
    eachNameReadsAsItsKind<PaneKind>("panes", [&](const LevelData& L) { return kinds(L.panes); });
    eachNameReadsAsItsKind<ZoneKind>("zones", [&](const LevelData& L) { return kinds(L.zones); });
}

}  // namespace

namespace {

// docs/levels.md lists every field the reader takes, as the reader's own table has it: a
// field added, renamed or given another default or range shows here until the page says so.
TEST(LevelDoc, ThePageListsEveryFieldAsTheReaderTakesIt) {
    const char* src = std::getenv("RAGBRAWL_SOURCE_DIR");
    const std::filesystem::path page = std::filesystem::path(src ? src : ".") / "docs" / "levels.md";
    std::ifstream in(page);
    ASSERT_TRUE(in) << page;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The opening marker includes its line break, and the table is compared with a line break in
    // front, so the page needs an empty line below that marker.
    const std::string begin = "<!-- fields: the reader's table (scenes::levelFieldsMarkdown) -->\n", end = "<!-- end of fields -->";
    auto from = text.find(begin), to = text.find(end);
    ASSERT_NE(from, std::string::npos) << "no '" << begin << "' in " << page;
    ASSERT_NE(to, std::string::npos);
    const std::string shown = text.substr(from + begin.size(), to - from - begin.size());
    const std::string table = "\n" + scenes::levelFieldsMarkdown() + "\n";
    // Written to the working directory only on a difference. The temporary stream closes at the
    // end of the statement, so the file is complete before the failure message names it.
    if (shown != table) std::ofstream("levels-fields.md") << table;
    EXPECT_EQ(shown, table) << "docs/levels.md differs from the reader's table; the table as it is was written to "
                            << std::filesystem::absolute("levels-fields.md").string();
    // Each field of the table is one row, so every name the reader knows is on the page.
    for (const auto& f : scenes::levelFields())
        EXPECT_NE(shown.find("| `" + std::string(f.name) + "` |"), std::string::npos) << f.name;
}

}  // namespace
