/*
 * Exercises Prefs, a store of integer values kept in a JSON file, through real files in a folder
 * made for each test. Many tests write a file or save a store, then open a second Prefs on the
 * same path, so that what they compare has come from disk and not from memory. A memory log sink
 * beside it shows how many lines a problem causes, and quiet cases check that there are none.
 * Later tests put several stores on one file, block the staging path, and kill a saving child
 * process to check that a save either happens whole or leaves the old file.
 */
#include "engine/core/prefs.h"
#include "engine/core/internal/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::MemoryLogSink;
using engine::Prefs;

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Log lines travel on as JSON text, so they must stay UTF-8 even when the file is not.
bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 0xE9 shifted right by 4 is 0xE, so three bytes.
        // A continuation byte such as 0x9F matches none of the patterns, gives 0 and fails the
        // text.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Gives each test an empty folder, a log and a sink that collects its lines. The store's file is
// only named here; a test that wants one on disk writes it itself.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep parallel runs apart; the folder is cleared first
        // because an earlier process may have had the same id.
        dir = fs::path(::testing::TempDir()) / ("prefs_test_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "prefs.json";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Where a broken file is moved, or a partly usable one copied.
    fs::path bad() const { return dir / "prefs.json.bad"; }

    fs::path dir, file;
    Log log;
    MemoryLogSink lines{log};
};

TEST_F(PrefsTest, SavedValuesReadBack) {
    {
        Prefs p(file, &log);
        p.set("levelmanager", 3);
        p.set("Music", 0);
        p.set("音量", 7);  // keys are UTF-8
        p.set("min", INT_MIN);
        p.set("max", INT_MAX);
        p.set("gone", 1);
        p.remove("gone");
        EXPECT_TRUE(p.dirty());
        EXPECT_TRUE(p.save());
        EXPECT_FALSE(p.dirty());
    }
    EXPECT_NE(readText(file).find("\"音量\""), std::string::npos);  // written as readable UTF-8

    Prefs p(file, &log);
    EXPECT_EQ(p.values(), (std::map<std::string, int>{
                              {"levelmanager", 3}, {"Music", 0}, {"音量", 7}, {"min", INT_MIN}, {"max", INT_MAX}}));
    EXPECT_TRUE(p.has("音量"));
    EXPECT_FALSE(p.has("gone"));
    EXPECT_EQ(p.get("gone", -4), -4);
    EXPECT_EQ(p.get("gone"), 0);
    EXPECT_FALSE(p.dirty());
    EXPECT_TRUE(lines.lines().empty());
}

TEST_F(PrefsTest, OnlyRealChangesMarkDirty) {
    writeText(file, R"({"a": 1})");
    Prefs p(file, &log);
    // The steps share one store, so each starts from the values the last one left: a is 1, then 2,
    // then gone.
    struct Step { const char* what; void (*apply)(Prefs&); bool dirty; };
    const Step steps[] = {
        {"same value", [](Prefs& q) { q.set("a", 1); }, false},
        {"remove missing", [](Prefs& q) { q.remove("zz"); }, false},
        {"new value", [](Prefs& q) { q.set("a", 2); }, true},
        {"remove present", [](Prefs& q) { q.remove("a"); }, true},
        {"delete all", [](Prefs& q) { q.deleteAll(); }, true},
    };
    for (const auto& s : steps) {
        // Saving clears the flag, so each step is judged alone. By the last step the store is
        // already empty, and deleteAll still has to mark it dirty.
        ASSERT_TRUE(p.save());
        s.apply(p);
        EXPECT_EQ(p.dirty(), s.dirty) << s.what;
    }
}

TEST_F(PrefsTest, MissingFileIsAnEmptyStoreAndNothingIsWrittenUntilAChange) {
    Prefs p(dir / "sub" / "prefs.json", &log);
    EXPECT_TRUE(p.values().empty());
    EXPECT_TRUE(p.save());
    EXPECT_FALSE(fs::exists(dir / "sub"));
    EXPECT_TRUE(lines.lines().empty());
}

TEST_F(PrefsTest, SaveCreatesTheDataDir) {
    const fs::path nested = dir / "a" / "b" / "prefs.json";
    Prefs p(nested, &log);
    p.set("isFirst", 1);
    ASSERT_TRUE(p.save());
    EXPECT_EQ(Prefs(nested).get("isFirst"), 1);
}

TEST_F(PrefsTest, DeleteAllSavesAnEmptyObject) {
    writeText(file, R"({"levelmanager": 4, "Music": 1})");
    Prefs p(file, &log);
    p.deleteAll();
    EXPECT_FALSE(p.has("levelmanager"));
    ASSERT_TRUE(p.save());
    std::string text = readText(file);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    EXPECT_EQ(text, "{}");
    EXPECT_TRUE(Prefs(file).values().empty());
}

TEST_F(PrefsTest, ReadsHandWrittenFiles) {
    // text is the whole file and want the whole store. The escaped key in the third case must come
    // out as the same UTF-8 key that the save test writes literally.
    struct Case { const char* text; std::map<std::string, int> want; };
    const Case cases[] = {
        {"{}", {}},
        {"\xEF\xBB\xBF{\"a\": 1}", {{"a", 1}}},  // byte-order mark
        {"  {\n\"\\u97f3\\u91cf\" : -3 }\n", {{"音量", -3}}},
        {R"({"x": 2147483647, "y": -2147483648, "z": 0})", {{"x", INT_MAX}, {"y", INT_MIN}, {"z", 0}}},
    };
    for (const auto& c : cases) {
        writeText(file, c.text);
        Prefs p(file, &log);
        EXPECT_EQ(p.values(), c.want) << c.text;
        EXPECT_TRUE(fs::exists(file)) << c.text;
    }
    EXPECT_TRUE(lines.lines().empty());
    EXPECT_FALSE(fs::exists(bad()));
}

TEST_F(PrefsTest, BrokenFileIsSetAsideWithOneLogLine) {
    // Files that give no usable object. 1e999 belongs here because it is beyond the range of a
    // double, while 1e300 still parses and costs only its own value in the next test.
    struct Case { const char* what; std::string text; const char* problem; };
    const Case cases[] = {
        {"cut off mid-write", R"({"levelmanager": 3, "Mu)", "does not parse"},
        {"empty", "", "does not parse"},
        {"trailing junk", R"({"a": 1} x)", "does not parse"},
        {"bad UTF-8", "{\"\xC3\x28\": 1}", "does not parse"},
        {"bad UTF-8 outside strings", "{\"a\": 1 \xFF\xFE}", "does not parse"},
        {"array", "[1, 2]", "not a JSON object"},
        {"number", "5", "not a JSON object"},
        {"past double", R"({"Music": 1e999})", "does not parse"},
        {"past double, negative", R"({"Music": -1e400})", "does not parse"},
    };
    for (const auto& c : cases) {
        writeText(file, c.text);
        lines.clear();
        Prefs p(file, &log);
        EXPECT_TRUE(p.values().empty()) << c.what;
        ASSERT_EQ(lines.lines().size(), 1u) << c.what;
        EXPECT_TRUE(lines.contains(file.string())) << c.what << ": " << lines.lines()[0];
        EXPECT_TRUE(lines.contains(c.problem)) << c.what << ": " << lines.lines()[0];
        EXPECT_TRUE(validUtf8(lines.lines()[0])) << c.what;
        EXPECT_FALSE(fs::exists(file)) << c.what;
        EXPECT_EQ(readText(bad()), c.text) << c.what;  // an older .bad is replaced
    }
}

// One value that is not an integer costs that value alone: the others (the saved level among
// them) are kept, the file as it was is copied aside, and the next save writes it clean.
TEST_F(PrefsTest, OneBadValueIsDroppedAndTheOthersKept) {
    // bad is spliced in as the value of Music, between two good keys, so a reader that stopped at
    // the first problem would lose isFirst.
    struct Case { const char* bad; const char* problem; };
    const Case cases[] = {
        {R"("1")", "a string \"1\" where an integer belongs"},
        {"true", "a boolean true where an integer belongs"},
        {"null", "holds null where an integer belongs"},
        {R"({"b": 1})", "an object"},
        {"[1]", "an array"},
        {"1.5", "a non-integer value 1.5"},
        {"1e-1", "a non-integer value"},
        {"2147483648", "out of int range 2147483648"},
        {"-2147483649", "out of int range"},
        {"18446744073709551615", "out of int range"},
        {"1e10", "out of int range"},
        {"1e300", "out of int range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bad);
        const std::string text = std::string(R"({"levelmanager": 4, "Music": )") + c.bad + R"(, "isFirst": 0})";
        writeText(file, text);
        // Removed so that the copy compared below can only be this case's own.
        fs::remove(bad());
        lines.clear();
        {
            Prefs p(file, &log);
            EXPECT_EQ(p.values(), (std::map<std::string, int>{{"levelmanager", 4}, {"isFirst", 0}}));
            ASSERT_EQ(lines.lines().size(), 1u);
            EXPECT_TRUE(lines.contains("\"Music\" holds")) << lines.lines()[0];
            EXPECT_TRUE(lines.contains(c.problem)) << lines.lines()[0];
            EXPECT_TRUE(lines.contains("copied to prefs.json.bad")) << lines.lines()[0];
            EXPECT_EQ(readText(bad()), text);
            EXPECT_EQ(readText(file), text) << "the file stays until the next save";
            // The merge in save reads the file again, and the bad value is still in it at this
            // point.
            ASSERT_TRUE(p.save());
            EXPECT_EQ(lines.lines().size(), 1u) << "the save's merge does not say it again";
        }
        EXPECT_EQ(Prefs(file).values(), (std::map<std::string, int>{{"levelmanager", 4}, {"isFirst", 0}}));
        EXPECT_EQ(readText(bad()), text);
    }
}

// Integers written with a fraction point or an exponent are integers when they have no
// fraction, as automation reads them.
TEST_F(PrefsTest, WholeNumbersInAnyNotationAreIntegers) {
    // 1e2 is 100 and 2.147483647e9 is exactly INT_MAX, which a double holds without rounding.
    writeText(file, R"({"a": 1e2, "b": 4.0, "c": -3E0, "d": 2.147483647e9})");
    Prefs p(file, &log);
    EXPECT_EQ(p.values(), (std::map<std::string, int>{{"a", 100}, {"b", 4}, {"c", -3}, {"d", INT_MAX}}));
    EXPECT_TRUE(lines.lines().empty());
}

TEST_F(PrefsTest, ManyBadValuesAreOneShortLine) {
    std::string text = R"({"levelmanager": 2)";
    // Builds keys k0 to k999, each holding a string. The line names a few and counts the rest:
    // 1000 - 995 leaves 5 spelled out.
    for (int i = 0; i < 1000; ++i) text += ", \"k" + std::to_string(i) + "\": \"x\"";
    writeText(file, text + "}");
    Prefs p(file, &log);
    EXPECT_EQ(p.values(), (std::map<std::string, int>{{"levelmanager", 2}}));
    ASSERT_EQ(lines.lines().size(), 1u);
    EXPECT_TRUE(lines.contains("and 995 more")) << lines.lines()[0];
    EXPECT_LT(lines.lines()[0].size(), 1000u);
}

TEST_F(PrefsTest, BrokenFileThatCannotBeMovedStaysUntilASave) {
    const std::string broken = R"({"levelmanager": 3,)";
    writeText(file, broken);
    // A file cannot be renamed over a folder, and having content keeps the folder from going with
    // a plain remove.
    fs::create_directories(bad() / "occupied");  // a non-empty folder where the .bad would go

    Prefs p(file, &log);
    ASSERT_EQ(lines.lines().size(), 1u);
    EXPECT_TRUE(lines.contains("could not set it aside"));
    EXPECT_EQ(readText(file), broken);
    EXPECT_TRUE(p.save());  // nothing changed: the broken file is not touched
    EXPECT_EQ(readText(file), broken);

    p.set("levelmanager", 1);
    ASSERT_TRUE(p.save());
    EXPECT_EQ(Prefs(file).get("levelmanager"), 1);
}

TEST_F(PrefsTest, CrashedEarlierWriteLeavesTheOldValues) {
    {
        Prefs p(file, &log);
        p.set("levelmanager", 2);
        ASSERT_TRUE(p.save());
    }
    // An earlier save died after writing half of its temp file.
    writeText(dir / "prefs.json.tmp", R"({"levelmanager": 5, "Mu)");

    // The constructor takes its values from prefs.json and not from the staging file: the level is
    // 2, not the half-written 5.
    Prefs p(file, &log);
    EXPECT_EQ(p.get("levelmanager"), 2);
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp")) << "left-overs are cleaned at start";
    p.set("Music", 0);
    ASSERT_TRUE(p.save());
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));

    Prefs again(file, &log);
    EXPECT_EQ(again.values(), (std::map<std::string, int>{{"levelmanager", 2}, {"Music", 0}}));
    EXPECT_TRUE(lines.lines().empty());
}

TEST_F(PrefsTest, LeftOverTempLinkIsDroppedNotFollowed) {
    writeText(dir / "victim", "keep");
    // Opening or truncating the path through the link would empty victim, so the link itself has
    // to go.
    fs::create_symlink(dir / "victim", dir / "prefs.json.tmp");
    Prefs p(file, &log);
    EXPECT_FALSE(fs::is_symlink(dir / "prefs.json.tmp"));
    EXPECT_EQ(readText(dir / "victim"), "keep");
    EXPECT_TRUE(lines.lines().empty());
}

TEST_F(PrefsTest, FailedSaveKeepsTheOldFileAndStaysDirty) {
    writeText(file, R"({"levelmanager": 2})");
    const std::string before = readText(file);
    // A non-empty folder at the staging path blocks the save before it can replace prefs.json.
    fs::create_directories(engine::stagingPath(file) / "x");  // the temp file cannot be created

    Prefs p(file, &log);
    p.set("levelmanager", 5);
    EXPECT_FALSE(p.save());
    ASSERT_EQ(lines.lines().size(), 1u);
    EXPECT_TRUE(lines.contains("could not save " + file.string()));
    EXPECT_EQ(readText(file), before);
    // The store keeps the unsaved 5 and stays dirty, so the retry below needs no second set.
    EXPECT_TRUE(p.dirty());
    EXPECT_EQ(p.get("levelmanager"), 5);
    EXPECT_NE(p.saveError().find("could not save " + file.string()), std::string::npos) << p.saveError();

    fs::remove_all(engine::stagingPath(file));
    EXPECT_TRUE(p.save());
    EXPECT_EQ(p.saveError(), "");
    EXPECT_EQ(Prefs(file).get("levelmanager"), 5);
}

TEST_F(PrefsTest, UnwritableDataDirFailsCleanly) {
    // A regular file in place of the parent folder makes the creation fail even for root, whom
    // permission bits would not stop.
    writeText(dir / "blocker", "a file, not a folder");
    Prefs p(dir / "blocker" / "prefs.json", &log);
    p.set("a", 1);
    EXPECT_FALSE(p.save());
    EXPECT_EQ(lines.lines().size(), 1u);
    EXPECT_NE(p.saveError().find("cannot create " + (dir / "blocker").string()), std::string::npos) << p.saveError();
    EXPECT_EQ(readText(dir / "blocker"), "a file, not a folder");
}

TEST_F(PrefsTest, MemoryOnlyAndLoglessStoresWork) {
    Prefs mem;
    mem.set("a", 1);
    // With no path there is nothing to write, yet save succeeds and clears the dirty flag like any
    // other.
    EXPECT_TRUE(mem.save());
    EXPECT_FALSE(mem.dirty());
    EXPECT_EQ(mem.get("a"), 1);
    EXPECT_TRUE(mem.path().empty());

    writeText(file, "not json");
    Prefs quiet(file);  // no log attached: the problem is still handled
    EXPECT_TRUE(quiet.values().empty());
    EXPECT_TRUE(fs::exists(bad()));
}

// Two games on one data folder: each save keeps what the other saved and changes only its own
// keys (the progress of one survives the other's music switch).
TEST_F(PrefsTest, TwoGamesOnOneFolderNeverDiscardWhatTheOtherSaved) {
    // Both open before either saves. When b saves, its own copy knows nothing of levelmanager, so
    // the value can survive only if save merges its changes into the file's current content.
    Prefs a(file, &log), b(file, &log);
    a.set("BGM_TYPE", 1);
    a.set("levelmanager", 3);
    ASSERT_TRUE(a.save());
    b.set("Music", 0);
    ASSERT_TRUE(b.save());
    EXPECT_EQ(Prefs(file).values(), (std::map<std::string, int>{{"BGM_TYPE", 1}, {"Music", 0}, {"levelmanager", 3}}));
    EXPECT_EQ(b.get("levelmanager"), 3) << "the saving store takes on what the file holds";

    struct Step { const char* what; std::function<void(Prefs&)> change; std::map<std::string, int> after; };
    const Step steps[] = {
        {"one removes a key the other never touched", [](Prefs& p) { p.remove("BGM_TYPE"); }, {{"Music", 0}, {"levelmanager", 3}}},
        {"the same key set by both: the later save wins", [](Prefs& p) { p.set("levelmanager", 5); }, {{"Music", 0}, {"levelmanager", 5}}},
        {"clearing the data clears the other's too", [](Prefs& p) { p.deleteAll(); p.set("Music", 1); }, {{"Music", 1}}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Only the second step is b's. b still holds BGM_TYPE = 1 from its last save while a has
        // just removed it from the file; since b did not touch that key, its save must not bring
        // it back.
        Prefs& who = &s == &steps[1] ? b : a;
        s.change(who);
        ASSERT_TRUE(who.save());
        EXPECT_EQ(Prefs(file).values(), s.after);
    }
    EXPECT_TRUE(lines.lines().empty()) << lines.lines().front();
}

// A game starting up never removes a save another one has in flight; only a dead game's leftovers go.
TEST_F(PrefsTest, StartingUpRemovesOnlyLeftOverStagingFiles) {
    writeText(dir / "prefs.json.99999999.tmp", "{}");  // a game that died mid-save
    writeText(dir / "prefs.json.tmp", "{}");           // as an older build named it
    writeText(dir / "prefs.json.notes.tmp", "keep");   // not a staging file
    {
        // The lock lasts to the end of this block, so the store has to open without waiting for
        // it, and leaves the clean-up to a later start.
        engine::FolderLock busy(dir);  // another game in the middle of a save
        ASSERT_TRUE(busy.held());
        Prefs p(file, &log);
        EXPECT_TRUE(fs::exists(dir / "prefs.json.99999999.tmp")) << "under another's save nothing is removed";
    }
    Prefs p(file, &log);
    EXPECT_FALSE(fs::exists(dir / "prefs.json.99999999.tmp"));
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
    EXPECT_TRUE(fs::exists(dir / "prefs.json.notes.tmp"));
    EXPECT_NE(engine::stagingPath(file), dir / "prefs.json.tmp") << "each process stages under its own name";
}

TEST_F(PrefsTest, InvalidUtf8KeyStillSaves) {
    Prefs p(file, &log);
    p.set("ok", 1);
    // 0xFF never occurs in UTF-8, so the key cannot be written to JSON as it is; both keys must
    // still reach the file.
    p.set("bad\xFF", 2);
    ASSERT_TRUE(p.save());
    Prefs again(file, &log);
    EXPECT_EQ(again.get("ok"), 1);
    EXPECT_EQ(again.values().size(), 2u);  // the odd key comes back with a replacement character
    EXPECT_TRUE(lines.lines().empty());
}

}  // namespace

namespace {

// The game killed in the middle of its saves, again and again: each time the file parses and
// holds the last value a save finished with, or the one the killed save was writing.
TEST_F(PrefsTest, KilledDuringSavesTheFileHoldsTheLastOrTheNextValue) {
    // Each round forks a child that saves rising numbers until it is killed. The variable sets the
    // number of rounds; without it there are 40.
    const char* env = std::getenv("RAGBRAWL_PREFS_KILLS");
    const int kills = env ? std::atoi(env) : 40;
    // A fixed seed repeats the same kill counts in each run, though the exact moment of each kill
    // still varies.
    std::mt19937 rng(20261223);
    int acked = 0;  // the last value a finished save reported
    for (int k = 0; k < kills; ++k) {
        int pipeFd[2];
        ASSERT_EQ(::pipe(pipeFd), 0);
        const int start = acked;
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFd[0]);
            Prefs p(file);
            // The loop has no normal end: the child leaves by the kill or by _exit, which skips
            // the exit handlers and buffered output inherited from the test process.
            for (int v = start + 1;; ++v) {
                p.set("levelmanager", v);
                // Music is tied to the level's parity, so a file mixing two saves shows up: level
                // 8 must come with 0.
                p.set("Music", v % 2);
                if (!p.save()) ::_exit(3);
                // Sent only once save has returned, so a number read by the parent belongs to a
                // finished save. An int is far below the pipe's atomic write size and never
                // arrives in halves.
                if (::write(pipeFd[1], &v, sizeof v) != sizeof v) ::_exit(4);
            }
        }
        ::close(pipeFd[1]);
        // Killed after a random number of finished saves: by then the next one is under way.
        int wanted = 1 + static_cast<int>(rng() % 8), got = 0, v = 0;
        while (got < wanted && ::read(pipeFd[0], &v, sizeof v) == sizeof v) ++got, acked = v;
        ::kill(child, SIGKILL);
        // Waiting for the child's end means no save is still running when the file is checked, and
        // the pipe, with no writer left, gives end of file to the loop that drains it.
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_EQ(got, wanted) << "the saving child stopped by itself";
        // Saves it finished while we were not reading yet.
        while (::read(pipeFd[0], &v, sizeof v) == sizeof v) acked = v;
        ::close(pipeFd[0]);

        MemoryLogSink quiet(log);
        Prefs after(file, &log);
        EXPECT_TRUE(quiet.lines().empty()) << "kill " << k << ": " << quiet.lines()[0];
        int held = after.get("levelmanager", -1);
        // The kill may fall after the file was replaced but before the number was sent: with 7
        // reported, both 7 and 8 are right.
        EXPECT_TRUE(held == acked || held == acked + 1) << "kill " << k << ": acked " << acked << ", file holds " << held;
        EXPECT_EQ(after.get("Music", -1), held % 2) << "both keys come from the same save";
        // The next child counts on from what the file really holds.
        acked = held;
    }
}

}  // namespace
