/*
 * Runs scene loads on a real engine and checks when the old scene goes, what survives, and how a
 * failed build ends. SetUp registers three scenes as builder functions under build indices 0 to 2,
 * and a test starts them through loadNow, load or loadAsync. The last two need step() to advance
 * frames before their effect can be seen, while loadNow has finished when it returns. The
 * sceneLoaded subscription fills one list of indices, from which tests read which loads completed
 * and in what order.
 */
#include <gtest/gtest.h>

#include "support/scene_fixture.h"

using namespace engine;
using testing_support::SceneFixture;

namespace {

class SceneTest : public ::testing::Test, public SceneFixture {
protected:
    // Registering runs no builder: the objects appear when a test loads that index. Tests that add
    // their own scenes start at index 3 to stay clear of these.
    void SetUp() override {
        e.scenes().add(0, "Start", [](Engine& eng) { eng.createObject("Boot"); });
        e.scenes().add(1, "Menu", [](Engine& eng) {
            auto& canvas = eng.createObject("Canvas");
            eng.createObject("Button", &canvas);
        });
        e.scenes().add(2, "Level1", [](Engine& eng) { eng.createObject("Arena"); });
        e.scenes().sceneLoaded.subscribe([this](const SceneInfo& s) { loaded.push_back(s.buildIndex); });
    }
    std::vector<int> loaded;
};

TEST_F(SceneTest, LoadReplacesSceneAtNextFrameAndKeepsPersistentObjects) {
    e.scenes().loadNow(0);
    // Spawned after the first load, so it belongs to the running scene and would go with it if it
    // were not marked on the next line.
    auto& manager = spawn("Vorn_ADManager");
    e.dontDestroyOnLoad(manager);
    // Created after its parent was marked, yet expected to be kept: a child added late shares the
    // parent's fate.
    auto& managerChild = spawn("Child", &manager);
    // A Ref turns false once its object is destroyed, so it can still be tested after the load,
    // when a plain pointer would dangle.
    Ref<GameObject> boot(e.find("Boot"));
    ASSERT_TRUE(boot);

    e.scenes().load(1);
    EXPECT_TRUE(boot) << "a load waits for the next frame";
    EXPECT_EQ(e.scenes().active().buildIndex, 0);
    step();
    EXPECT_FALSE(boot);
    EXPECT_EQ(e.scenes().active().buildIndex, 1);
    EXPECT_EQ(e.scenes().active().name, "Menu");
    EXPECT_TRUE(e.scenes().active().isLoaded);
    EXPECT_NE(e.find("Canvas/Button"), nullptr);
    EXPECT_EQ(e.find("Vorn_ADManager"), &manager);
    EXPECT_EQ(e.find("Child"), &managerChild);
    EXPECT_TRUE(managerChild.keptAcrossLoads());
    EXPECT_EQ(loaded, (std::vector<int>{0, 1}));

    // Scene objects are found before kept ones of the same name.
    spawn("Vorn_ADManager");
    // The kept manager still exists here. Two objects now share the name, and the lookup must
    // return the newer one, which belongs to the scene.
    EXPECT_NE(e.find("Vorn_ADManager"), &manager);
}

TEST_F(SceneTest, BackgroundLoadReportsProgressThenCompletes) {
    e.scenes().loadNow(0);
    e.scenes().setAsyncLoadTime(0.2);
    auto op = e.scenes().loadAsync(2);
    std::vector<float> progress;
    // With 0.05 s steps a 0.2 s load needs about four rounds. The cap of 20, one second of game
    // time, ends the loop if the load never completes.
    for (int i = 0; i < 20 && !op->isDone; ++i) {
        progress.push_back(op->progress);
        step(1, 0.05);
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(progress.front(), 0.0f);
    for (std::size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GE(progress[i], progress[i - 1]);
        // Samples are taken before each step while the operation is unfinished, so none may pass
        // 0.9. The value 1.0 appears only together with isDone.
        EXPECT_LE(progress[i], 0.9f);
    }
    EXPECT_EQ(e.scenes().active().buildIndex, 2);
    EXPECT_NE(e.find("Arena"), nullptr);
    EXPECT_EQ(loaded.back(), 2);
}

TEST_F(SceneTest, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    e.scenes().setAsyncLoadTime(0.1);
    auto op = e.scenes().loadAsync(1);
    op->allowSceneActivation = false;
    // Twenty steps of 0.05 s make 1 s, ten times the load time, so what still holds the load back
    // is the flag and not the clock.
    step(20, 0.05);
    EXPECT_FALSE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    op->allowSceneActivation = true;
    step();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(e.scenes().active().name, "Menu");
}

TEST_F(SceneTest, UnknownBuildIndexIsLoggedAndIgnored) {
    MemoryLogSink logs(e.log());
    e.scenes().loadNow(0);
    e.scenes().load(9);
    auto op = e.scenes().loadAsync(9);
    step();
    EXPECT_EQ(e.scenes().active().buildIndex, 0);
    // An unknown index still yields an operation, and it is done after the step, so code polling
    // isDone does not wait forever.
    EXPECT_TRUE(op->isDone);
    // One line from load and one from loadAsync.
    EXPECT_EQ(logs.count("build index 9"), 2);
}

}  // namespace

namespace {

// A nested template build that throws halfway, as a builder with a bad reference would.
void failingBuilder(Engine& eng) {
    eng.createObject("Floor");
    // This scope is still open when the exception leaves, so unwinding has to close it as well as
    // the build around it.
    auto inner = eng.buildScope();
    eng.createObject("HalfBuilt");
    throw std::runtime_error("no template Enemy");
}

}  // namespace

TEST_F(SceneTest, ThrowingBuilderFailsItsLoadWithOneLineAndLeavesTheNextLoadWorking) {
    e.scenes().add(3, "Broken", failingBuilder);
    MemoryLogSink logs(e.log());
    e.scenes().loadNow(3);
    ASSERT_EQ(logs.lines().size(), 1u);
    EXPECT_NE(logs.lines()[0].find("scene 3 (Broken) failed to build: no template Enemy"), std::string::npos) << logs.lines()[0];
    EXPECT_EQ(e.find("HalfBuilt", true), nullptr) << "a failed build leaves nothing half made";
    // A build left open by the throw would keep the engine in its building state when the next
    // scene loads.
    EXPECT_FALSE(e.building());

    // The next scene's components wake as usual.
    e.scenes().add(4, "Next", [this](Engine& eng) {
        auto& p = eng.createObject("P").addComponent<testing_support::Probe>();
        // The journal is set after addComponent has returned. The awake entry can be recorded
        // because waking waits until the builder is finished.
        p.journal = &journal;
    });
    e.scenes().loadNow(4);
    EXPECT_EQ(journal.of("p:awake").size(), 1u);
    step();
    EXPECT_EQ(journal.of("p:start").size(), 1u);
}

TEST_F(SceneTest, MisspeltDelayedCallFailsTheSceneBuildNamingObjectComponentAndName) {
    e.scenes().add(3, "Wired", [](Engine& eng) {
        // The test never steps, so the 1 s delay cannot run out. The name has to be checked when
        // invoke is called, inside the builder.
        eng.createObject("Canvas").addComponent<testing_support::Probe>().invoke("Hti", 1.0f);
    });
    MemoryLogSink logs(e.log());
    e.scenes().loadNow(3);
    ASSERT_EQ(logs.lines().size(), 1u);
    for (const char* part : {"scene 3 (Wired) failed to build", "Canvas", "Probe", "\"Hti\""})
        EXPECT_NE(logs.lines()[0].find(part), std::string::npos) << part << " in " << logs.lines()[0];
}
