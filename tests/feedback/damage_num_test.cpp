/*
 * Checks how damage numbers follow a body, climb, expire and are formatted, and that a second
 * manager gives way to the first. Each test starts with a new manager and a body at (1, 1, 1);
 * step then advances the engine in ticks of 0.02 s, and number() finds the spawned clone by its
 * path. Look the clone up again after stepping, since an older pointer may belong to a destroyed
 * object.
 */
#include <optional>
#include <gtest/gtest.h>

#include "feedback/feedback.h"
#include "engine/render/render.h"
#include "support/scene_fixture.h"

using namespace engine;
using feedback::DamageNumManager;

namespace {

class DamageNumTest : public ::testing::Test, public testing_support::SceneFixture {
protected:
    void SetUp() override {
        // The instance is static and outlasts a test's engine; one left over could make the new
        // manager count as the second.
        DamageNumManager::instance.reset();
        manager = &makeManager();
        body = &spawn("Hips");
        body->transform().setPosition({1, 1, 1});
    }
    DamageNumManager& makeManager() {
        std::optional<engine::BuildScope> build(std::in_place, e);
        auto& m = spawn("DamageNumManager").addComponent<DamageNumManager>();
        auto t = std::make_shared<Template>();
        t->name = "DamageNum";
        t->build = [](Engine& en) -> GameObject& {
            auto& root = en.createObject("DamageNum");
            en.createObject("Shown", &root).addComponent<TextMesh>();
            return root;
        };
        m.DamagePrefab = t;
        build.reset();
        return m;
    }
    GameObject* number() { return e.find("DamageNumManager/DamageNum(Clone)"); }
    DamageNumManager* manager = nullptr;
    GameObject* body = nullptr;
};

TEST_F(DamageNumTest, NumberRidesOnTheBodyClimbsAndVanishes) {
    manager->CreatDamageNum(2, body, 2.0f);
    GameObject* n = number();
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->activeInHierarchy());
    EXPECT_EQ(n->getComponentInChildren<TextMesh>()->text, "2");
    EXPECT_EQ(n->transform().position(), (Vec3{1, 1, 1}));
    body->transform().setPosition({3, 1, 1});
    step();  // 0.02 s
    EXPECT_EQ(n->transform().position(), (Vec3{3, 1, 1})) << "it follows from the next frame on";
    step(98);
    ASSERT_NE(number(), nullptr);
    // 99 steps of 0.02 s make 1.98 s, so the text climbs one unit per second. Two more pass the
    // lifetime of 2 s.
    EXPECT_NEAR(n->transform().child(0).localPosition().y, 1.98f, 1e-3);
    step(2);
    EXPECT_EQ(number(), nullptr) << "gone after 2 s of game time";
}

TEST_F(DamageNumTest, TextFormatsAndZeroLifetime) {
    struct Case { float v; const char* text; };
    // Seven digits still print plainly; the nine-digit value is rounded to seven and takes an
    // exponent.
    for (auto c : std::vector<Case>{{1, "1"}, {2, "2"}, {2.5f, "2.5"}, {1048576, "1048576"}, {123456789.0f, "1.234568E+08"}})
        EXPECT_EQ(DamageNumManager::format(c.v), c.text);
    manager->CreatDamageNum(1, body, 0);
    EXPECT_EQ(number(), nullptr) << "a lifetime of 0 is never seen";
    manager->CreatDamageNum(1, body, -1);
    EXPECT_EQ(number(), nullptr);
}

TEST_F(DamageNumTest, PausedTimeHoldsNumbersAndAGoneBodyTakesItsNumber) {
    manager->CreatDamageNum(1, body, 2.0f);
    e.setTimeScale(0);
    // 200 steps would be 4 s at normal scale, twice the lifetime.
    step(200);
    EXPECT_NE(number(), nullptr);
    e.setTimeScale(1);
    e.destroyImmediate(*body);
    step();
    EXPECT_EQ(number(), nullptr);
}

TEST_F(DamageNumTest, OneManagerForTheWholeRun) {
    auto& second = makeManager();
    // Taken before the step, because the plain reference dangles once the second manager's object
    // is destroyed.
    Ref<GameObject> secondObj(second.gameObject());
    step();
    EXPECT_FALSE(secondObj);
    EXPECT_EQ(DamageNumManager::instance.get(), manager);
    EXPECT_TRUE(manager->gameObject().keptAcrossLoads());
}

}  // namespace
