/*
 * Checks which trigger events reach which objects, how often and in what order, as bodies enter,
 * cross and leave volumes or as one side is switched off. log() attaches a listener that records
 * its callbacks as text such as Zone:enter:Ball@ followed by a stamp, and count() and eventsOf()
 * pick from that record by how an entry begins. Counts are totals since the test began, so a later
 * check includes earlier events. Most bodies have gravity off, which lets the step of a contact be
 * worked out from position and speed.
 */
#include <gtest/gtest.h>

#include "physics_fixture.h"

using namespace engine;
using physics_test::PhysicsScene;

namespace {

// Takes the text between the first two colons: in Zone:enter:Ball@ they are at 4 and 10, so
// characters 5 to 9 give enter. With no colon, find() + 1 wraps to 0 and the whole text is
// returned.
std::vector<std::string> kinds(const std::vector<std::string>& evs) {
    std::vector<std::string> out;
    for (auto& s : evs) {
        auto a = s.find(':') + 1;
        auto b = s.find(':', a);
        out.push_back(s.substr(a, b - a));
    }
    return out;
}

class TriggerTest : public ::testing::Test, public PhysicsScene {
protected:
    // Without gravity the ball keeps a straight line, so its position after any step can be worked
    // out by hand. The listener carries the ball's own name, which is how its side of an event is
    // found.
    GameObject& ball(const std::string& name, Vec3 at, Vec3 v) {
        auto& go = sphere(name, at, 0.25f, 1);
        body(go).setUseGravity(false);
        body(go).setVelocity(v);
        log(go, name);
        return go;
    }
};

TEST_F(TriggerTest, BodyPassingThroughAVolumeEntersStaysEachStepAndLeavesOnce) {
    auto& zone = box("Zone", {0, 0, 0}, {1, 1, 1}, 0, true);
    log(zone, "Zone");
    ball("Ball", {-2, 0, 0}, {5, 0, 0});  // 0.1 m per step; touching while |x| < 0.75
    steps(60);
    auto z = eventsOf("Zone");
    // front(), back() and z[1] below need these events, so the test stops here if they are
    // missing.
    ASSERT_GE(z.size(), 3u);
    EXPECT_EQ(z.front().substr(0, 16), "Zone:enter:Ball@");
    EXPECT_EQ(z[1].substr(0, 15), "Zone:stay:Ball@") << "the entering step is also a stay";
    // 16 and 15 are the lengths of the two prefixes, so what is compared is the stamp after the @.
    EXPECT_EQ(z.front().substr(16), z[1].substr(15)) << "same step";
    EXPECT_EQ(z.back().substr(0, 15), "Zone:exit:Ball@");
    EXPECT_EQ(count("Zone:enter"), 1);
    EXPECT_EQ(count("Zone:exit"), 1);
    // Contact spans 1.5 m at 0.1 m per step, which is 15 steps; one more or less depends on where
    // the steps fall.
    EXPECT_NEAR(count("Zone:stay"), 15, 1);
    EXPECT_EQ(kinds(eventsOf("Ball")), kinds(z)) << "the body's side hears the same, naming the zone";
    EXPECT_EQ(eventsOf("Ball").front().substr(0, 16), "Ball:enter:Zone@");
}

TEST_F(TriggerTest, DisabledComponentStillHearsTriggers) {
    auto& zone = box("Zone", {0, 0, 0}, {1, 1, 1}, 0, true);
    // Disables the listening component and not the zone's collider, so the volume goes on
    // detecting.
    log(zone, "Zone").setEnabled(false);
    ball("Ball", {-2, 0, 0}, {5, 0, 0});
    steps(60);
    EXPECT_EQ(count("Zone:enter:Ball"), 1);
    EXPECT_EQ(count("Zone:exit:Ball"), 1);
}

TEST_F(TriggerTest, TwoBodiesInOneVolumeAreCountedApart) {
    // The balls' centres are 1 m apart with radii of 0.25, so they do not touch each other and
    // each overlaps the zone independently.
    auto& zone = box("Zone", {0, 0, 0}, {2, 1, 1}, 0, true);
    log(zone, "Zone");
    ball("Stays", {-0.5f, 0, 0}, {});
    auto& leaver = ball("Leaves", {0.5f, 0, 0}, {});
    steps(3);
    EXPECT_EQ(count("Zone:enter:Stays"), 1);
    EXPECT_EQ(count("Zone:enter:Leaves"), 1);
    body(leaver).setVelocity({10, 0, 0});
    // At 0.2 m per step the leaver is clear past x = 1.25, in its fourth step; the other ball
    // collects a stay in all 3 + 10 steps.
    steps(10);
    EXPECT_EQ(count("Zone:exit:Leaves"), 1);
    EXPECT_EQ(count("Zone:exit:Stays"), 0);
    EXPECT_EQ(count("Zone:stay:Stays"), 13);
    // Within a step: enters, then stays, then leaves.
    auto z = kinds(eventsOf("Zone"));
    auto exitAt = std::find(z.begin(), z.end(), "exit");
    ASSERT_NE(exitAt, z.end());
    EXPECT_EQ(*(exitAt - 1), "stay");
}

// A way to take one side out of the world while the two overlap and, where possible, to bring it
// back.
struct RemovalCase {
    const char* name;
    const char* target;  // "Zone" or "Ball"
    void (*off)(Engine&, GameObject&);
    void (*on)(Engine&, GameObject&);  // nullptr when it cannot come back
};

class TriggerRemovalTest : public ::testing::TestWithParam<RemovalCase>, public PhysicsScene {};

TEST_P(TriggerRemovalTest, SwitchedOffInsideEndsSilentlyAndReturnsWithAFreshEnter) {
    const auto& c = GetParam();
    auto& zone = box("Zone", {0, 0, 0}, {1, 1, 1}, 0, true);
    log(zone, "Zone");
    auto& b = sphere("Ball", {0, 0, 0}, 0.25f, 1);
    body(b).setUseGravity(false);
    log(b, "Ball");
    steps(3);
    EXPECT_EQ(count("Zone:enter"), 1);
    // The entering step counts as a stay too, hence three stays for three steps.
    EXPECT_EQ(count("Zone:stay"), 3);
    GameObject& target = std::string(c.target) == "Zone" ? zone : b;
    c.off(e, target);
    steps(3);
    EXPECT_EQ(count("Zone:exit") + count("Ball:exit"), 0) << "no leave for a collider switched off inside";
    EXPECT_EQ(count("Zone:stay"), 3) << "and no more stays";
    // Cases without a way back have destroyed the target, so its reference must not be used past
    // this point.
    if (!c.on) return;
    c.on(e, target);
    steps(2);
    // The total holds the first enter and the new one.
    EXPECT_EQ(count("Zone:enter"), 2) << "back on while overlapping: a fresh enter";
    EXPECT_EQ(count("Ball:enter"), 2);
    EXPECT_EQ(count("Zone:exit"), 0);
}

// Disabling a collider, disabling the Rigidbody and deactivating the object are separate ways out
// of the world, and each has to end and restart the overlap alike.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerRemovalTest,
    ::testing::Values(
        RemovalCase{"TriggerDisabled", "Zone", [](Engine&, GameObject& g) { g.getComponent<Collider>()->setEnabled(false); },
                    [](Engine&, GameObject& g) { g.getComponent<Collider>()->setEnabled(true); }},
        RemovalCase{"TriggerDeactivated", "Zone", [](Engine&, GameObject& g) { g.setActive(false); },
                    [](Engine&, GameObject& g) { g.setActive(true); }},
        RemovalCase{"TriggerDestroyedNow", "Zone", [](Engine& e, GameObject& g) { e.destroyImmediate(g); }, nullptr},
        RemovalCase{"BodyColliderDisabled", "Ball", [](Engine&, GameObject& g) { g.getComponent<Collider>()->setEnabled(false); },
                    [](Engine&, GameObject& g) { g.getComponent<Collider>()->setEnabled(true); }},
        RemovalCase{"BodyDeactivated", "Ball", [](Engine&, GameObject& g) { g.setActive(false); },
                    [](Engine&, GameObject& g) { g.setActive(true); }},
        RemovalCase{"RigidbodyDisabled", "Ball", [](Engine&, GameObject& g) { g.getComponent<Rigidbody>()->setEnabled(false); },
                    [](Engine&, GameObject& g) { g.getComponent<Rigidbody>()->setEnabled(true); }},
        RemovalCase{"BodyDestroyedNow", "Ball", [](Engine& e, GameObject& g) { e.destroyImmediate(g); }, nullptr}),
    [](const auto& i) { return std::string(i.param.name); });

struct PairRuleCase {
    const char* name;
    int zoneBody;   // 0 none, 1 kinematic, 2 dynamic
    int otherBody;  // same
    bool otherTrigger;
    bool events;
};

class TriggerRuleTest : public ::testing::TestWithParam<PairRuleCase>, public PhysicsScene {};

TEST_P(TriggerRuleTest, OneSideATriggerAndOneWithABody) {
    const auto& c = GetParam();
    auto make = [&](const char* name, int kind, bool trigger, Vec3 at) -> GameObject& {
        // Mass 0 makes a box without a Rigidbody, which is why body() is called only when kind is
        // not 0.
        auto& go = box(name, at, {1, 1, 1}, kind ? 1 : 0, trigger);
        if (kind) {
            body(go).setKinematic(kind == 1);
            body(go).setUseGravity(false);
        }
        log(go, name);
        return go;
    };
    make("Zone", c.zoneBody, true, {0, 0, 0});
    // Unit cubes with centres 0.3 m apart overlap by 0.7 m from the start, so a missing enter
    // comes from the rule and not from the placement.
    make("Other", c.otherBody, c.otherTrigger, {0.3f, 0, 0});
    steps(3);
    EXPECT_EQ(count("Zone:enter:Other"), c.events ? 1 : 0);
    EXPECT_EQ(count("Other:enter:Zone"), c.events ? 1 : 0);
}

// The zone is a trigger in each case, so what decides is whether either side has a body:
// KinematicZoneStaticSolid reports, StaticZoneStaticZone does not.
INSTANTIATE_TEST_SUITE_P(Rule, TriggerRuleTest,
                         ::testing::Values(PairRuleCase{"StaticZoneStaticSolid", 0, 0, false, false},
                                           PairRuleCase{"StaticZoneStaticZone", 0, 0, true, false},
                                           PairRuleCase{"StaticZoneDynamicBody", 0, 2, false, true},
                                           PairRuleCase{"StaticZoneKinematicBody", 0, 1, false, true},
                                           PairRuleCase{"KinematicZoneStaticSolid", 1, 0, false, true},
                                           PairRuleCase{"TriggerWithBodyMeetsTrigger", 2, 0, true, true},
                                           PairRuleCase{"SolidsOnly", 0, 0, false, false}),
                         [](const auto& i) { return std::string(i.param.name); });

struct TunnelCase {
    const char* name;
    bool fistKinematic;
    bool capsuleOnBody;
};

class TunnelTest : public ::testing::TestWithParam<TunnelCase>, public PhysicsScene {};

TEST_P(TunnelTest, FistAt15MetresPerSecondEntersACapsuleItCrossesWithinOneStep) {
    const auto& c = GetParam();
    // Capsule 0.16 wide, fist 0.1 wide, 0.3 m per step: before and after the crossing step
    // the two are apart, so only a sweep over the step can see the hit.
    auto& enemy = object("EnemyCol", {0, 1, 0});
    auto& cap = enemy.addComponent<CapsuleCollider>();
    cap.setRadius(0.08f);
    cap.setHeight(1.8f);
    if (c.capsuleOnBody) {
        auto& rb = enemy.addComponent<Rigidbody>();
        rb.setUseGravity(false);
        // Held in place, so the fist's path past the capsule is the same with and without a body.
        rb.setConstraints(FreezeAll);
    }
    log(enemy, "Enemy");
    // From here the steps end at x = 0.14, 0.44, 0.74 and 1.04. Contact needs |x| below 0.08 +
    // 0.05 = 0.13, so starting just over 1 cm further left would let a step end inside the
    // capsule.
    auto& fist = box("RightHitbox", {-0.16f, 1, 0}, {0.1f, 0.1f, 0.1f}, 1, true);
    fist.setTag("PlayerFists");
    auto& rb = body(fist);
    rb.setUseGravity(false);
    if (c.fistKinematic) rb.setKinematic(true);
    log(fist, "Fist");
    steps();  // everything in the world, apart
    // 15 m/s is 0.3 m per step, the distance the kinematic fist is moved by hand, so both kinds
    // cross in the first pass of the loop.
    if (!c.fistKinematic) rb.setVelocity({15, 0, 0});
    for (int i = 0; i < 4; ++i) {
        if (c.fistKinematic) fist.transform().translate({0.3f, 0, 0});
        steps();
        float x = fist.transform().position().x;
        EXPECT_GT(std::abs(x), 0.08f + 0.05f) << "never overlapping at a step's end: x=" << x;
    }
    EXPECT_EQ(count("Enemy:enter:RightHitbox"), 1);
    EXPECT_EQ(count("Fist:enter:EnemyCol"), 1);
    EXPECT_EQ(count("Enemy:exit:RightHitbox"), 1) << "and leaves at the next step";
}

INSTANTIATE_TEST_SUITE_P(Fists, TunnelTest,
                         ::testing::Values(TunnelCase{"ThrownFist", false, false}, TunnelCase{"ThrownFistRagdollCapsule", false, true},
                                           TunnelCase{"KinematicFist", true, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(TriggerTest, VolumeBelowABodyReportsToItsObjectAndToTheBodysObject) {
    auto& hand = sphere("RightHand", {-1, 1, 0}, 0.05f, 1.6f);
    body(hand).setUseGravity(false);
    log(hand, "Hand");
    // Has a collider but no Rigidbody of its own; as a child of the hand it becomes part of the
    // hand's body.
    auto& hitbox = object("RightHitbox", {-1, 1, 0}, &hand);
    // This name hides the fixture's box() for the rest of the test.
    auto& box = hitbox.addComponent<BoxCollider>();
    box.setSize({0.2f, 0.2f, 0.2f});
    box.setTrigger(true);
    log(hitbox, "Hitbox");
    auto& enemy = object("EnemyCol", {0, 1, 0});
    enemy.addComponent<CapsuleCollider>().setRadius(0.2f);
    log(enemy, "Enemy");
    steps();
    // The volume's front starts at x = -0.9 and the capsule's side is at -0.2: 0.7 m at 0.06 m per
    // step takes about 12 of the 30 steps.
    body(hand).setVelocity({3, 0, 0});
    steps(30);
    EXPECT_EQ(count("Hitbox:enter:EnemyCol"), 1);
    EXPECT_EQ(count("Hand:enter:EnemyCol"), 1) << "the rigid body's object hears its volumes too";
    EXPECT_EQ(count("Enemy:enter:RightHitbox"), 1) << "the other side is told which collider came";
    EXPECT_EQ(count("Enemy:enter:RightHand"), 0) << "the hand's solid sphere passed beside it";
    EXPECT_NEAR(hitbox.transform().position().x, hand.transform().position().x, 1e-5f) << "the volume rides on the body";
}

TEST_F(TriggerTest, FastBodyCrossingAThinZoneEntersIt) {
    auto& zone = box("FallTrigger", {0, 0, 0}, {4, 0.05f, 4}, 0, true);
    log(zone, "Zone");
    auto& b = ball("Hips", {0, 0.6f, 0}, {0, -30, 0});  // 0.6 m per step
    steps(3);
    EXPECT_EQ(count("Zone:enter:Hips"), 1);
    // y runs 0.6, 0, -0.6, -1.2: the zone reports the ball but does not slow it.
    EXPECT_LT(b.transform().position().y, -0.5f);
}

TEST_F(TriggerTest, SolidSwitchedToTriggerLetsTheBodyThroughAndReportsIt) {
    auto& slab = box("Slab", {0, -0.5f, 0}, {4, 1, 4}, 0);
    log(slab, "Slab");
    auto& b = sphere("Prop", {0, 0.3f, 0}, 0.25f, 1);
    steps(30);
    EXPECT_NEAR(b.transform().position().y, 0.25f, 0.02f) << "rests on the solid slab";
    EXPECT_EQ(count("Slab:"), 0);
    // Switched while the prop rests on it, so the standing contact has to end and the body has to
    // be reported as entering the volume it now sinks into.
    slab.getComponent<Collider>()->setTrigger(true);
    // To leave, the prop's centre has to drop 1.5 m, from 0.25 to below -1.25, which takes about
    // 0.55 s of this 0.8 s run.
    steps(40);
    EXPECT_LT(b.transform().position().y, -1.0f);
    EXPECT_EQ(count("Slab:enter:Prop"), 1);
    EXPECT_EQ(count("Slab:exit:Prop"), 1);
}

struct Destroyer : Component {
    static constexpr std::string_view typeName = "Destroyer";
    static void reflect(TypeBuilder<Destroyer>&) {}
    // The other object goes first because engine() and gameObject() still need this component
    // alive. The second call removes its own object, so nothing may follow it here.
    void onTriggerEnter(Collider& other) override {
        engine().destroyImmediate(other.gameObject());
        engine().destroyImmediate(gameObject());
    }
};

TEST_F(TriggerTest, CallbackDestroyingBothSidesIsSafe) {
    auto& zone = box("Zone", {0, 0, 0}, {1, 1, 1}, 0, true);
    zone.addComponent<Destroyer>();
    ball("A", {0.2f, 0, 0}, {});
    ball("B", {-0.2f, 0, 0}, {});
    // Both balls overlap the zone from the first step, so a second pair is waiting when the first
    // callback runs. The zone is told before the ball and removes both itself and that ball, which
    // leaves neither ball an enter to hear.
    steps(3);
    // Looked up by name, since the zone reference no longer points to a live object.
    EXPECT_EQ(e.find("Zone"), nullptr);
    EXPECT_EQ(count("A:enter") + count("B:enter"), 0) << "the first pair's callback removed the zone first";
}

}  // namespace
