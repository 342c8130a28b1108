/*
 * Tests how panes and props break when a collider enters their trigger. The fixture supplies
 * templates for the holder and for a shattered pane of twelve pieces, plus one collider with an
 * accepted tag and one with a refused tag. The tests call onTriggerEnter directly instead of
 * moving bodies into each other. The replacement copy appears within that call, but the broken
 * object goes away only with the next step, so checks are made on both sides of a step.
 */
#include <optional>
#include <gtest/gtest.h>

#include "breakables/breakables.h"
#include "engine/physics/physics.h"
#include "support/scene_fixture.h"

using namespace engine;
using namespace breakables;

namespace {

class GlassTest : public ::testing::Test, public testing_support::SceneFixture {
protected:
    void SetUp() override {
        // Without gravity the loose pieces are not pulled down during the seconds they exist.
        e.service<Physics>().setGravity({0, 0, 0});
        holder = tpl("FixSize", [](Engine& en) -> GameObject& { return en.createObject("FixSize"); });
        shattered = tpl("crashed glass", [](Engine& en) -> GameObject& {
            auto& root = en.createObject("crashed glass");
            root.addComponent<CrashedGlass>();
            for (int i = 0; i < 12; ++i) {
                auto& piece = en.createObject("Piece", &root);
                piece.addComponent<Rigidbody>().setMass(0.2f);
                piece.addComponent<BoxCollider>().setSize({0.1f, 0.1f, 0.01f});
                piece.addComponent<Debris>();
            }
            return root;
        });
        std::optional<engine::BuildScope> build(std::in_place, e);
        fist = &spawn("RightFist").addComponent<BoxCollider>();
        fist->gameObject().setTag("PlayerFists");
        // Parked 40 units up, far from the panes and props near the origin, so that breaking comes
        // from the direct calls and not from a contact found by physics.
        fist->gameObject().transform().setPosition({0, 40, 0});
        other = &spawn("Elbow").addComponent<BoxCollider>();
        other->gameObject().setTag("EnemyFists");
        other->gameObject().transform().setPosition({0, 45, 0});
        spawn("ColPlayer");
        build.reset();
    }
    TemplatePtr tpl(const char* name, std::function<GameObject&(Engine&)> f) {
        auto t = std::make_shared<Template>();
        t->name = name;
        t->build = std::move(f);
        return t;
    }
    // Serves both pane types because each has the crashedGlass and fixSize fields; they are filled
    // in before the build scope closes.
    template <class Pane>
    Pane& pane(Vec3 scale) {
        std::optional<engine::BuildScope> build2(std::in_place, e);
        auto& go = spawn("Glass");
        go.transform().setLocalScale(scale);
        go.addComponent<BoxCollider>();
        auto& p = go.addComponent<Pane>();
        p.crashedGlass = shattered;
        p.fixSize = holder;
        build2.reset();
        return p;
    }
    // Compares orientations, not angles, because different Euler triples can describe the same
    // rotation.
    static bool sameRotation(Quat a, Vec3 eulerDeg) { return angleBetween(a, Quat::euler(eulerDeg.x, eulerDeg.y, eulerDeg.z)) < 0.05f; }

    TemplatePtr holder, shattered;
    Collider *fist, *other;
};

TEST_F(GlassTest, PanesShatterWithTheirOddRotationsAndSwappedScale) {
    struct Case { bool ninety; Vec3 rotation; };
    // The two pane types differ in the turn about y, 0 or 90 degrees; the tilt of -90 about x is
    // common to both.
    for (auto c : std::vector<Case>{{false, {-90, 0, 0}}, {true, {-90, 90, 0}}}) {
        SCOPED_TRACE(c.ninety);
        // Held as a Ref because the pane is destroyed further down and must still be testable
        // then.
        Ref<GameObject> glass = c.ninety ? &pane<SpawnGlass90>({1, 2, 3}).gameObject() : &pane<SpawnGlass>({1, 2, 3}).gameObject();
        glass->transform().setPosition({4, 1, 0});
        // The cast gives both branches the common type Component*, which is enough to call
        // onTriggerEnter.
        auto* comp = c.ninety ? static_cast<Component*>(glass->getComponent<SpawnGlass90>()) : glass->getComponent<SpawnGlass>();
        comp->onTriggerEnter(*other);
        step();
        ASSERT_TRUE(glass) << "other tags leave it intact";
        comp->onTriggerEnter(*fist);
        // The pane still exists until the next step, so it has to remember that it broke, or this
        // call would make a second copy.
        comp->onTriggerEnter(*fist);  // a second fist in the same step
        GameObject* copy = e.find("crashed glass(Clone)");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(e.findAll("crashed glass(Clone)").size(), 1u) << "a pane breaks once";
        EXPECT_TRUE(sameRotation(copy->transform().rotation(), c.rotation));
        Vec3 s = copy->transform().localScale();
        // The copy's scale is 0.09 of the pane's with y and z exchanged: {1, 2, 3} gives 0.09 * 1,
        // 0.09 * 3 and 0.09 * 2.
        EXPECT_NEAR(s.x, 0.09f, 1e-5);
        EXPECT_NEAR(s.y, 0.27f, 1e-5);
        EXPECT_NEAR(s.z, 0.18f, 1e-5);
        ASSERT_NE(e.find("FixSize(Clone)"), nullptr);
        EXPECT_EQ(e.find("FixSize(Clone)")->transform().position(), (Vec3{4, 1, 0}));
        step();
        EXPECT_FALSE(glass);
        EXPECT_EQ(copy->transform().parent(), &e.find("FixSize(Clone)")->transform()) << "the copy moves under the holder";
        // 420 frames are 8.4 s, a little over that limit.
        step(420);  // everything is gone within 8.2 s
        EXPECT_EQ(e.find("crashed glass(Clone)"), nullptr);
        EXPECT_EQ(e.find("Piece"), nullptr);
        // With no shattered copy living 8 s the holder may stay; clear it for the next case.
        if (GameObject* h = e.find("FixSize(Clone)")) e.destroyImmediate(*h);
    }
}

TEST_F(GlassTest, TurnedPaneUsesItsQuaternionComponentsAsDegrees) {
    auto& p = pane<SpawnGlass>({1, 1, 1});
    // A turn of 90 degrees about y is the quaternion (0, 0.7071, 0, 0.7071). Its y component is
    // taken as an angle, so the copy is turned by 0.7071 degrees and not by 90.
    p.transform().setRotation(Quat::euler(0, 90, 0));
    p.onTriggerEnter(*fist);
    GameObject* copy = e.find("crashed glass(Clone)");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(sameRotation(copy->transform().rotation(), {-90, 0.7071f, 0}));
}

TEST_F(GlassTest, BreakablePropsBreakOnCrashSurfacesAndFists) {
    auto broken = tpl("Broken", [](Engine& en) -> GameObject& { return en.createObject("Broken"); });
    std::optional<engine::BuildScope> build3(std::in_place, e);
    auto& prop = spawn("Vase");
    prop.transform().setPosition({1, 2, 3});
    prop.transform().setRotation(Quat::euler(0, 45, 0));
    auto& cg = prop.addComponent<CrashGrabbed>();
    cg.crashedObject = broken;
    auto& wall = spawn("Wall").addComponent<BoxCollider>();
    wall.gameObject().setTag("forCrashes");
    wall.gameObject().transform().setPosition({0, -40, 0});
    build3.reset();
    // EnemyFists is not among the tags that break the prop.
    cg.onTriggerEnter(*other);
    EXPECT_EQ(e.find("Broken(Clone)"), nullptr);
    // The crash surface breaks the prop at once; the fist follows before any step and must not add
    // a second copy.
    cg.onTriggerEnter(wall);
    cg.onTriggerEnter(*fist);
    ASSERT_EQ(e.findAll("Broken(Clone)").size(), 1u);
    // A prop's copy takes over its rotation unchanged, without the tilt that panes add.
    EXPECT_TRUE(sameRotation(e.find("Broken(Clone)")->transform().rotation(), {0, 45, 0}));
    step();
    EXPECT_EQ(e.find("Vase"), nullptr);
}

}  // namespace
