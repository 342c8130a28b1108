/*
 * Drives scenes of journalling components through frames and compares which callbacks ran, in what
 * order and in which frame. Journal entries read label:callback@frame, so @0 means before the
 * first step and @1 during the first frame or after it but before the second. The fixture supplies
 * the engine, the journal and the helpers; the small components at the top act from inside
 * callbacks, where activation and destruction are hardest to get right. Objects may be gone after
 * a step, so the tests take Ref handles beforehand and ask those instead of plain references. The
 * last test needs no frames and checks transform arithmetic on a bare engine.
 */
#include <optional>
#include <gtest/gtest.h>

#include "support/scene_fixture.h"

using namespace engine;
using testing_support::Probe;
using testing_support::SceneFixture;

namespace {

std::vector<std::string> steps(const std::vector<std::string>& entries) { return entries; }

// Copies hp at the moment awake runs. The -1 means awake has not run yet, which the default hp of
// 0 could not tell apart.
struct Reader : Component {
    static constexpr std::string_view typeName = "Reader";
    static void reflect(TypeBuilder<Reader>& t) { t.field("hp", &Reader::hp); }
    int hp = 0, seenInAwake = -1;
    void awake() override { seenInAwake = hp; }
};

// Asks for its victim's destruction and looks at the handle straight afterwards, within the same
// update. Once the victim has expired, the early return leaves the recorded answer alone.
struct Killer : Component {
    static constexpr std::string_view typeName = "Killer";
    static void reflect(TypeBuilder<Killer>&) {}
    Ref<GameObject> victim;
    bool sawAliveAfterDestroy = false;
    void update() override {
        if (!victim) return;
        engine().destroy(*victim);
        sawAliveAfterDestroy = static_cast<bool>(victim);
    }
};

// The handle is never assigned, so using it throws in each update.
struct Thrower : Component {
    static constexpr std::string_view typeName = "Thrower";
    static void reflect(TypeBuilder<Thrower>&) {}
    Ref<GameObject> missing;
    void update() override { missing->setActive(false); }
};

// Turns another object on as it is enabled and destroys another at once as it goes.
struct Chain : Component {
    static constexpr std::string_view typeName = "Chain";
    static void reflect(TypeBuilder<Chain>&) {}
    // Both handles are optional. Each one starts a second activation or destruction while the
    // engine is still busy with this object's own.
    Ref<GameObject> turnOn, kill;
    void onEnable() override {
        if (turnOn) turnOn->setActive(true);
    }
    void onDestroy() override {
        if (kill) engine().destroyImmediate(*kill);
    }
};

class LifecycleTest : public ::testing::Test, public SceneFixture {};

// A has children A1 and A2 and carries the Chain, so enabling A enables B partway, and destroying
// A destroys C partway. The nested operation must not cut the outer one short or run it twice,
// hence a count of exactly one for each callback.
TEST_F(LifecycleTest, ActivationAndDestructionStartedFromWithinOneFinishBoth) {
    auto& a = spawn("A");
    a.setActive(false);
    probe("A1", "a1", &a);
    probe("A2", "a2", &a);
    auto& b = spawn("B");
    b.setActive(false);
    probe("B1", "b1", &b);
    auto& c = spawn("C");
    auto& c1 = probe("C1", "c1", &c);
    auto& chain = a.addComponent<Chain>();
    chain.turnOn = b;
    chain.kill = c;
    // A and B are still inactive here; only C1 gets its first callbacks. Clearing the journal
    // afterwards leaves just what setActive causes.
    step();
    journal.clear();
    a.setActive(true);
    EXPECT_EQ(journal.of("a1:onEnable").size(), 1u);
    EXPECT_EQ(journal.of("a2:onEnable").size(), 1u);
    EXPECT_EQ(journal.of("b1:onEnable").size(), 1u);
    EXPECT_TRUE(b.activeInHierarchy());
    // Taken before the destruction, because a, c and c1 are dangling references after it.
    Ref<GameObject> ra(a), rc(c), rc1(c1.gameObject());
    journal.clear();
    e.destroyImmediate(a);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rc1);
    EXPECT_EQ(journal.of("a1:onDestroy").size(), 1u);
    EXPECT_EQ(journal.of("a2:onDestroy").size(), 1u);
    EXPECT_EQ(journal.of("c1:onDestroy").size(), 1u);
    EXPECT_NE(e.find("B1"), nullptr);
}

// awake and onEnable run while the probe is being created, so they carry @0; start waits for the
// first frame and comes ahead of that frame's other steps.
TEST_F(LifecycleTest, ActiveObjectRunsAwakeEnableStartThenFrameSteps) {
    probe("A", "a");
    step();  // dt 0.02: exactly one fixed step
    EXPECT_EQ(steps(journal.entries),
              (std::vector<std::string>{"a:awake@0", "a:onEnable@0", "a:start@1", "a:fixedUpdate@1", "a:update@1",
                                        "a:lateUpdate@1"}));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedOnFirstActivationEvenWhenComponentDisabled) {
    auto& go = spawn("Holder");
    go.setActive(false);
    // On an inactive object awake is held back, so the journal can still be attached after
    // addComponent without losing an entry.
    auto& p = go.addComponent<Probe>();
    p.journal = &journal;
    p.setEnabled(false);
    step();
    EXPECT_TRUE(journal.entries.empty()) << "nothing runs on an inactive object";

    go.setActive(true);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"p:awake@1"})) << "awake even though disabled";
    step();
    EXPECT_EQ(journal.entries.size(), 1u) << "a disabled component gets no steps";

    // onEnable runs at once, after frame 2 and so marked @2, while start waits for frame 3.
    p.setEnabled(true);
    EXPECT_EQ(journal.entries.back(), "p:onEnable@2");
    step();
    EXPECT_EQ(journal.of("p:start"), (std::vector<std::string>{"p:start@3"}));
}

// A component enabled during another's update starts at the next frame, not in this one.
class Enabler : public Component {
public:
    static constexpr std::string_view typeName = "Enabler";
    static void reflect(TypeBuilder<Enabler>&) {}
    Ref<Probe> target;
    // With step(3), frame 1 runs with the target disabled, frame 2 enables it and frame 3 shows
    // its first start and update.
    int atFrame = 2;
    void update() override {
        if (time().frameCount == atFrame && target) target->setEnabled(true);
    }
};

TEST_F(LifecycleTest, ComponentEnabledMidFrameStartsNextFrame) {
    auto& later = probe("Later", "l");
    // The probe was enabled on creation, which is why the expected list begins with l:onEnable@0
    // before the one at frame 2.
    later.setEnabled(false);
    auto& en = spawn("Enabler").addComponent<Enabler>();
    en.target = &later;
    step(3);
    EXPECT_EQ(journal.of("l:onEnable"), (std::vector<std::string>{"l:onEnable@0", "l:onEnable@2"}));
    EXPECT_EQ(journal.of("l:start"), (std::vector<std::string>{"l:start@3"}));
    EXPECT_EQ(journal.of("l:update"), (std::vector<std::string>{"l:update@3"}));
}

TEST_F(LifecycleTest, DeactivatingParentDisablesSubtreeAndReactivationEnablesWithoutSecondAwakeOrStart) {
    auto& parent = probe("Parent", "p");
    probe("Child", "c", &parent.gameObject());
    step();
    journal.clear();
    parent.gameObject().setActive(false);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"p:onDisable@1", "c:onDisable@1"}));
    EXPECT_FALSE(parent.gameObject().transform().child(0).gameObject().activeInHierarchy());
    step();
    journal.clear();
    parent.gameObject().setActive(true);
    step();
    // Reactivation happens between frames 2 and 3, so a second awake would be marked @2.
    EXPECT_EQ(journal.count("p:awake@2"), 0);
    EXPECT_EQ(journal.of("p:start").size(), 0u);
    EXPECT_EQ(journal.of("c:onEnable"), (std::vector<std::string>{"c:onEnable@2"}));
    EXPECT_EQ(journal.of("c:update"), (std::vector<std::string>{"c:update@3"}));
}

TEST_F(LifecycleTest, BuildDefersAwakeUntilFieldsAreSet) {
    // The optional lets the test close the scope at a chosen line with reset() instead of at the
    // end of the function. Awake is held until then, so it sees hp as 42 and not 0.
    std::optional<engine::BuildScope> build(std::in_place, e);
    auto& r = spawn("R").addComponent<Reader>();
    r.hp = 42;
    EXPECT_EQ(r.seenInAwake, -1);
    build.reset();
    EXPECT_EQ(r.seenInAwake, 42);
}

TEST_F(LifecycleTest, DeferredDestructionHappensAtEndOfFrameWithChildren) {
    auto& parent = probe("Victim", "v");
    auto& child = probe("Kid", "k", &parent.gameObject());
    // Handles to both objects and to a component, since all three must expire together although
    // only the parent is named for destruction.
    Ref<GameObject> parentRef(parent.gameObject()), childRef(child.gameObject());
    Ref<Probe> childProbe(child);
    auto& killer = spawn("Killer").addComponent<Killer>();
    killer.victim = parentRef;
    step();
    EXPECT_TRUE(killer.sawAliveAfterDestroy) << "destruction waits for the end of the frame";
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_FALSE(childProbe) << "component handles expire too";
    EXPECT_EQ(journal.count("v:onDisable@1"), 1);
    EXPECT_EQ(journal.count("k:onDestroy@1"), 1);
    EXPECT_EQ(e.find("Kid", true), nullptr);
    // Using an expired handle throws instead of reaching freed memory.
    EXPECT_THROW(childRef->name(), MissingReferenceError);
}

TEST_F(LifecycleTest, ImmediateAndDelayedDestruction) {
    auto& a = spawn("A");
    auto& b = spawn("B");
    Ref<GameObject> ra(a), rb(b);
    e.destroyImmediate(a);
    EXPECT_FALSE(ra);
    e.destroy(b, 0.5f);
    // At 0.02 s a step, 24 steps stop just short of the 0.5 s delay and two more reach 0.52 s.
    // Neither check sits on 0.5 itself, where rounding of summed floats could decide the result.
    step(24);  // 0.48 s
    EXPECT_TRUE(rb);
    step(2);
    EXPECT_FALSE(rb);
    EXPECT_EQ(e.objectCount(), 0u);
}

TEST_F(LifecycleTest, InstantiateNamesCloneAndRunsLifecycleAfterBuild) {
    // The builder sets journal and label after addComponent, yet the awake entry carries the label
    // "clone": awake is held until the builder has returned. The root gets the "(Clone)" suffix,
    // while the child keeps its name and is found by path below it.
    Template t{"FixSize", [this](Engine& eng) -> GameObject& {
                   auto& root = eng.createObject("FixSize");
                   auto& p = root.addComponent<Probe>();
                   p.journal = &journal;
                   p.label = "clone";
                   eng.createObject("Piece", &root);
                   return root;
               }};
    auto& go = e.instantiate(t, {1, 2, 3}, Quat::identity());
    EXPECT_EQ(go.name(), "FixSize(Clone)");
    EXPECT_EQ(go.transform().position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"clone:awake@0", "clone:onEnable@0"}));
    EXPECT_EQ(e.find("FixSize(Clone)/Piece"), &go.transform().child(0).gameObject());
}

TEST_F(LifecycleTest, ExceptionInOneUpdateIsLoggedAndOthersStillRun) {
    MemoryLogSink logs(e.log());
    spawn("Bad").addComponent<Thrower>();
    probe("Good", "g");
    step(2);
    EXPECT_EQ(journal.of("g:update").size(), 2u);
    // Two frames give two log lines, so a component that throws is neither disabled nor skipped in
    // the next frame.
    EXPECT_EQ(logs.count("Thrower.update on Bad"), 2);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    auto& p = probe("Obj", "p");
    Ref<Probe> ref(p);
    step();
    // Destroying a component is deferred like destroying an object: the handle stays valid until
    // the coming frame ends. After that p dangles, so only ref is asked.
    e.destroy(p);
    EXPECT_TRUE(ref);
    step();
    EXPECT_FALSE(ref);
    ASSERT_NE(e.find("Obj"), nullptr);
    EXPECT_EQ(e.find("Obj")->getComponent<Probe>(), nullptr);
    EXPECT_EQ(journal.of("p:onDestroy").size(), 1u);
}

TEST(Transform, WorldAndLocalPosesCompose) {
    Engine e;
    auto& parent = e.createObject("P");
    auto& child = e.createObject("C", &parent);
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setRotation(Quat::euler(0, 90, 0));
    // The parent's 90 degree turn about y carries local +z to world +x, so the child ends up at 10
    // + 1 = 11 on x and 0 on z.
    child.transform().setLocalPosition({0, 0, 1});
    Vec3 w = child.transform().position();
    EXPECT_NEAR(w.x, 11, 1e-5);
    EXPECT_NEAR(w.z, 0, 1e-5);
    // This sets a world position, which has to be converted back through the moved and turned
    // parent; reading it again checks that both conversions agree.
    child.transform().setPosition({0, 5, 0});
    Vec3 back = child.transform().position();
    EXPECT_NEAR(back.y, 5, 1e-5);
    EXPECT_NEAR(back.x, 0, 1e-5);
    child.transform().setParent(nullptr);
    EXPECT_NEAR(child.transform().position().y, 5, 1e-5) << "world pose stays";
    Vec3 f = Quat::lookRotation({1, 0, 0}) * Vec3::forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
}

}  // namespace
