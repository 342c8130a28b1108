#include <gtest/gtest.h>

#include <fstream>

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
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    std::filesystem::path dir;
};

TEST_F(ResourcesTest, TextsAndListsComeFromFilesOrCode) {
    write("BadWord.txt", "坏词\nbad\n");
    write("btnManager.json", R"({"buttons":[{"name":"Play","type":1}]})");
    Log log;
    MemoryLogSink logs(log);
    Resources r(dir, &log);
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
    std::filesystem::remove(dir.parent_path() / ("outside-" + std::to_string(::getpid()) + ".txt"));
}

TEST_F(ResourcesTest, TemplatesSpawnByName) {
    Engine e;
    e.resources().addTemplate("DamageNum", [](Engine& eng) -> GameObject& { return eng.createObject("DamageNum"); });
    GameObject* go = e.instantiate("DamageNum", {0, 1, 0});
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name(), "DamageNum(Clone)");
    MemoryLogSink logs(e.log());
    EXPECT_EQ(e.instantiate("Nope", {}), nullptr);
    EXPECT_EQ(logs.count("Nope"), 1);
}

}  // namespace
