#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/framework_reset.h"
#include "uikit/bad_word_test.h"

using namespace engine;
using uikit::BadWordTest;

namespace {

class WordFilterTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::resetFrameworkStatics(); }
    void TearDown() override { testing_support::resetFrameworkStatics(); }
};

TEST_F(WordFilterTest, FileCasesWithEmptyEntriesAndCarriageReturnsDropped) {
    struct Check {
        std::string text;
        bool have, is;
    };
    struct Case {
        std::string file;
        std::vector<std::string> entries;
        std::vector<Check> checks;
    };
    std::vector<Case> cases = {
        // A trailing line end no longer makes an empty entry that blocks every text.
        {"ab、cd,ef\n", {"ab", "cd", "ef"}, {{"ef", true, true}, {"e", false, false}, {"hello", false, false}}},
        {"ab、cd,ef", {"ab", "cd", "ef"}, {{"xxcdxx", true, false}, {"c", false, false}, {"cd", true, true}}},
        // Saved with CRLF: every entry matches without its carriage return.
        {"ab\r\ncd\r\nef\r\n", {"ab", "cd", "ef"}, {{"ab", true, true}, {"cd", true, true}, {"xefx", true, false}}},
        // Converted twice (CR CR LF): still no carriage return left on an entry.
        {"ab\r\r\ncd\r\r\n", {"ab", "cd"}, {{"ab", true, true}, {"cd", true, true}}},
        // A byte-order mark at the start belongs to no word.
        {"\xEF\xBB\xBF" "ab\ncd", {"ab", "cd"}, {{"ab", true, true}, {"xabx", true, false}}},
        // Empty pieces anywhere are skipped; spaces stay part of an entry.
        {",,、\n a b ,\n\n", {" a b "}, {{"x a b x", true, false}, {"ab", false, false}, {"", false, false}}},
        // Ordinal and case-sensitive.
        {"ab", {"ab"}, {{"AB", false, false}, {"xab", true, false}}},
        {"傻瓜、笨蛋\n", {"傻瓜", "笨蛋"}, {{"你这个笨蛋！", true, false}, {"笨蛋", true, true}, {"笨", false, false}}},
    };
    for (auto& c : cases) {
        testing_support::resetFrameworkStatics();
        Engine e;
        e.resources().addText("BadWord", c.file);
        for (auto& k : c.checks) {
            EXPECT_EQ(BadWordTest::HaveBadWord(e, k.text), k.have) << "[" << c.file << "] " << k.text;
            EXPECT_EQ(BadWordTest::IsBadWord(e, k.text), k.is) << "[" << c.file << "] " << k.text;
            EXPECT_EQ(BadWordTest::IsNotBadWord(e, k.text), !k.is);
        }
        EXPECT_EQ(BadWordTest::instance->BadWordList, c.entries) << c.file;
    }
}

TEST_F(WordFilterTest, PreparesOnceAndLogsItsSteps) {
    Engine e;
    e.resources().addText("BadWord", "ab");
    MemoryLogSink logs(e.log());
    EXPECT_FALSE(BadWordTest::new_BadWordTest("ab"));  // not prepared yet
    BadWordTest::CreateBadWordTestManager(e);
    EXPECT_EQ(logs.lines(), (std::vector<std::string>{"敏感词检测器不存在，创建敏感词检测器", "敏感词检测器已就绪", "没有加载屏蔽词文件",
                                                      "屏蔽词文件加载成功", "没有加载屏蔽词列表", "屏蔽词列表加载成功"}));
    logs.clear();
    EXPECT_TRUE(BadWordTest::HaveBadWord(e, "xaby"));
    EXPECT_EQ(logs.lines(), (std::vector<std::string>{"敏感词检测器已创建", "已加载屏蔽词文件", "已加载屏蔽词列表"}));
    // The file is read once per run: a changed resource changes nothing.
    e.resources().addText("BadWord", "zz");
    EXPECT_FALSE(BadWordTest::HaveBadWord(e, "zz"));
    ASSERT_EQ(e.findAll("BadWordTestManager").size(), 1u);
    EXPECT_TRUE(e.find("BadWordTestManager")->keptAcrossLoads());
    // A second checker removes itself.
    e.createObject("another").addComponent<BadWordTest>();
    e.frame(0.02);
    EXPECT_EQ(e.findObjectsOfType<BadWordTest>(true).size(), 1u);
}

TEST_F(WordFilterTest, MissingFileIsOneLineAndBlocksNothing) {
    Engine e;
    MemoryLogSink logs(e.log());
    EXPECT_FALSE(BadWordTest::HaveBadWord(e, "anything"));
    EXPECT_TRUE(BadWordTest::IsNotBadWord(e, "anything"));
    EXPECT_EQ(logs.count("BadWord.txt: cannot read the word file"), 2);
}

// /dev/zero never ends: the reader refuses it as no regular file, at once and in one line.
TEST_F(WordFilterTest, AWordFileLinkedToADeviceIsRefusedInOneLine) {
    auto dir = std::filesystem::path(::testing::TempDir()) / ("words-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::create_symlink("/dev/zero", dir / "BadWord.txt");
    EngineOptions o;
    o.resourceDir = dir;
    Engine e(o);
    MemoryLogSink logs(e.log());
    EXPECT_TRUE(BadWordTest::IsNotBadWord(e, "anything"));
    EXPECT_EQ(logs.count((dir / "BadWord.txt").string() + ": cannot read the word file (is not a regular file)"), 1);
    std::filesystem::remove_all(dir);
}

TEST_F(WordFilterTest, TheGamesWordFileLoads) {
    const char* src = std::getenv("RAGBRAWL_SOURCE_DIR");
    ASSERT_TRUE(src);
    EngineOptions o;
    o.resourceDir = std::filesystem::path(src) / "data/resources";
    Engine e(o);
    EXPECT_TRUE(BadWordTest::HaveBadWord(e, "这是垃圾游戏吧"));
    EXPECT_FALSE(BadWordTest::HaveBadWord(e, "好玩的游戏"));
    for (auto& w : BadWordTest::instance->BadWordList) {
        EXPECT_FALSE(w.empty());
        EXPECT_EQ(w.find('\r'), std::string::npos);
    }
}

}  // namespace
