/*
 * Checks how texts, lists and object templates are found by name, and which files the reader
 * accepts. Files are written to a folder made for each test, a Resources object is pointed at it,
 * and lookups are judged by their result and by what reaches the log. An absent text or list gives
 * null without a log line, while a list that is broken or refused also logs one line naming the
 * file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "engine/core/read_file.h"
#include "support/scene_fixture.h"

using namespace engine;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::path(::testing::TempDir()) / ("res-" + std::to_string(::getpid()) + "-" +
                                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the next line runs. Folders in name must already exist.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    std::filesystem::path dir;
};

TEST_F(ResourcesTest, TextsAndListsComeFromFilesOrCode) {
    write("BadWord.txt", "坏词\nbad\n");
    write("btnManager.json", R"({"buttons":[{"name":"Play","type":1}]})");
    Log log;
    MemoryLogSink logs(log);
    Resources r(dir, &log);
    // Lookups take the name without its extension: a text comes from the .txt file and a list from
    // the .json file.
    ASSERT_NE(r.text("BadWord"), nullptr);
    EXPECT_EQ(*r.text("BadWord"), "坏词\nbad\n");
    ASSERT_NE(r.list("btnManager"), nullptr);
    EXPECT_EQ(r.list("btnManager")->find("buttons")->asArray()[0].find("name")->asString(), "Play");
    EXPECT_EQ(r.text("Missing"), nullptr);
    r.addText("Inline", "x");
    EXPECT_EQ(*r.text("Inline"), "x");
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(ResourcesTest, NamesCannotLeaveTheFolderAndBrokenListsSayWhere) {
    std::filesystem::create_directories(dir / "sub");
    write("sub/secret.txt", "no");
    write("../outside-" + std::to_string(::getpid()) + ".txt", "no");
    Log log;
    MemoryLogSink logs(log);
    Resources r(dir, &log);
    for (const char* bad : {"sub/secret", "../outside", "/etc/passwd", "", ".hidden", "a\\b"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Resources::validName(bad));
        EXPECT_EQ(r.text(bad), nullptr);
    }
    EXPECT_TRUE(Resources::validName("Vorn TestCanvas-1.v2"));
    write("broken.json", "{\"a\": [1, 2,\n}");
    EXPECT_EQ(r.list("broken"), nullptr);
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_NE(logs.lines()[0].find("broken.json:2:1"), std::string::npos) << logs.lines()[0];
    // This file sits beside the test folder, so TearDown would leave it behind.
    std::filesystem::remove(dir.parent_path() / ("outside-" + std::to_string(::getpid()) + ".txt"));
}

// Outside input is read whole only when it is an ordinary file within the cap; anything else
// is one line, at once: a FIFO with no writer would block an ordinary open, /dev/zero never ends.
TEST_F(ResourcesTest, TheReaderTakesRegularFilesWithinTheCapAndRefusesTheRest) {
    // Exactly as long as the cap passed to readFile below, so 100 bytes must pass and 101 must be
    // refused.
    const std::string fill(100, 'x');
    write("exact.txt", fill);
    write("over.txt", fill + "y");
    std::filesystem::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero");
    std::filesystem::create_symlink(dir / "exact.txt", dir / "link");
    // missing separates a path that is not there from one that exists but is refused; a path
    // running through a regular file counts as not there.
    struct Case {
        const char* name;
        bool read;
        const char* why;
        bool missing;
    } cases[] = {
        {"exact.txt", true, "", false},
        {"link", true, "", false},  // a link to a file is that file
        {"over.txt", false, "is larger than 100 bytes", false},
        {"fifo", false, "is not a regular file", false},
        {"zero", false, "is not a regular file", false},
        {"folder", false, "is a folder, not a file", false},
        {"absent", false, "cannot open (No such file or directory)", true},
        {"exact.txt/inside", false, "cannot open (Not a directory)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // Starts as the opposite of the expected value, so a readFile that does not set it fails
        // the check.
        bool missing = !c.missing;
        auto text = readFile(dir / c.name, 100, &error, &missing);
        EXPECT_EQ(text.has_value(), c.read);
        EXPECT_EQ(missing, c.missing);
        if (c.read) {
            EXPECT_EQ(*text, fill);
        } else {
            EXPECT_EQ(error, (dir / c.name).string() + ": " + c.why);
        }
    }
    // The resource that is refused says why to whoever asked for it, and a list logs it once.
    Log log;
    MemoryLogSink logs(log);
    Resources r(dir, &log);
    std::filesystem::create_symlink("/dev/zero", dir / "BadWord.txt");
    std::string why;
    EXPECT_EQ(r.text("BadWord", &why), nullptr);
    // text hands back the bare reason, while readFile and the list's log line put the path in
    // front.
    EXPECT_EQ(why, "is not a regular file");
    ASSERT_EQ(::mkfifo((dir / "btnManager.json").c_str(), 0600), 0);
    EXPECT_EQ(r.list("btnManager"), nullptr);
    EXPECT_EQ(logs.lines(), std::vector<std::string>{(dir / "btnManager.json").string() + ": is not a regular file"});
    EXPECT_EQ(r.list("absent"), nullptr);
    EXPECT_EQ(logs.lines().size(), 1u) << "a list that is not there is no error";
}

TEST_F(ResourcesTest, TemplatesSpawnByName) {
    Engine e;
    e.resources().addTemplate("DamageNum", [](Engine& eng) -> GameObject& { return eng.createObject("DamageNum"); });
    GameObject* go = e.instantiate("DamageNum", {0, 1, 0});
    ASSERT_NE(go, nullptr);
    // The factory itself names the object plain DamageNum, so the suffix is added by instantiate.
    EXPECT_EQ(go->name(), "DamageNum(Clone)");
    MemoryLogSink logs(e.log());
    EXPECT_EQ(e.instantiate("Nope", {}), nullptr);
    EXPECT_EQ(logs.count("Nope"), 1);
}

}  // namespace
