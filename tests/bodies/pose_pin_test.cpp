// The hips' pin to the guide's heading and the rest after a fall-out, each on a bare rig: the
// guide, the hips with their pin, a head and its frame, a few tagged parts.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "bodies/fall_out_rest.h"
#include "bodies/pose_pin.h"
#include "bodies/tuning.h"
#include "enemies/enemy_controller.h"
#include "engine/physics/physics.h"
#include "bodies/player_fix_coords.h"
#include "support/scene_fixture.h"

namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;
namespace T = bodies::tuning;

// Turns the forward axis by q and measures it in the ground plane: 0 along +z, 90 along +x, within
// -180 to 180. The y part is ignored, so pitch does not count, but a forward pointing straight up
// or down has no usable heading.
float yawDeg(Quat q) {
    Vec3 f = q * Vec3::forward();
    return std::atan2(f.x, f.z) * engine::kRad2Deg;
}
/// 0 for the same rotation, growing with the angle between them.
float apart(Quat a, Quat b) { return 1 - std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w); }

TEST(YawOf, KeepsOnlyTheHeadingOfATiltedRotation) {
    struct Case {
        Quat q;
        float heading;
    };
    // Roll turns about the forward axis and pitch only raises or lowers it, so each expected
    // heading is simply the middle angle: (-40, 10, -60) gives 10.
    const Case cases[] = {
        {Quat::euler(0, 70, 0), 70},  {Quat::euler(30, 70, 0), 70}, {Quat::euler(0, -120, 25), -120},
        {Quat::euler(-40, 10, -60), 10},
    };
    for (const auto& c : cases) {
        Quat y = bodies::yawOf(c.q);
        EXPECT_NEAR(yawDeg(y), c.heading, 0.01f);
        Vec3 up = y * Vec3::up();
        // The up axis of a level rotation has y = 1. A tolerance of 1e-5 leaves room for a tilt of
        // about a quarter of a degree.
        EXPECT_NEAR(up.y, 1, 1e-5f) << "level: no pitch or roll left";
    }
}

// The rig stands at first, because the pin is enabled. Tests make it fall by disabling the pin,
// and make it thrown by changing the chest's tag.
struct PinRig : testing_support::SceneFixture {
    GameObject *guide, *hips, *frame, *head;
    std::vector<GameObject*> parts;
    bodies::PlayerFixCoords* pin;
    bodies::PosePin* pose;
    enemies::EnemyController* ctl;

    PinRig() {
        // The scope closes when the constructor ends, so the references below are all set before a
        // test takes its first step.
        std::optional<engine::BuildScope> build(std::in_place, e);
        guide = &spawn("Guide");
        hips = &spawn("Hips");
        hips->transform().setPosition({0, 0.9f, 0});
        frame = &spawn("HeadFrame");
        head = &spawn("Head", frame);
        // Off the vertical axis on purpose: a 140 degree turn about the origin would carry the
        // head some 10 cm sideways, which the position check would catch.
        head->transform().setPosition({0.05f, 1.6f, 0.02f});
        // One object for each part index, so that parts[T::kChest] is the part whose tag PosePin
        // reads.
        for (int i = 0; i < T::kPartCount; ++i) parts.push_back(&spawn("Part", hips));
        pin = &hips->addComponent<bodies::PlayerFixCoords>();
        pin->hips = hips;
        ctl = &guide->addComponent<enemies::EnemyController>();
        pose = &hips->addComponent<bodies::PosePin>();
        pose->guide = guide;
        pose->headFrame = frame;
        pose->head = head;
        pose->controller = ctl;
        for (auto* p : parts) {
            p->setLayer(T::kEnemyBody);
            pose->parts.push_back(p);
        }
    }
};

TEST(PosePin, StandingTheHipsAndTheHeadsFrameTakeTheGuidesHeadingAndTheGuideIsLevelledAgain) {
    PinRig r;
    // Pitch 25 and roll -10 must go while the heading of 140 stays, and the hips and head frame
    // must take that same heading within a single step.
    r.guide->transform().setRotation(Quat::euler(25, 140, -10));  // tipped over in a flight
    r.head->transform().setLocalRotation(Quat::euler(0, 50, 0));
    const Vec3 headAt = r.head->transform().position();
    r.step();
    // apart is 1 minus the cosine of half the angle between the rotations, so 1e-5 allows about
    // half a degree.
    EXPECT_LT(apart(r.guide->transform().rotation(), Quat::euler(0, 140, 0)), 1e-5f) << "the guide stands level";
    EXPECT_LT(apart(r.hips->transform().rotation(), Quat::euler(0, 140, 0)), 1e-5f);
    EXPECT_LT(apart(r.frame->transform().rotation(), Quat::euler(0, 140, 0)), 1e-5f);
    EXPECT_LT(apart(r.head->transform().localRotation(), Quat::identity()), 1e-6f) << "the head faces the way it walks";
    EXPECT_LT(engine::distance(r.head->transform().position(), headAt), 1e-5f) << "turning its frame does not move the head";
}

TEST(PosePin, FallenAThrownEnemysGuideTurnsWithItsHipsButALimpOneWithoutItsControllerIsLeftAlone) {
    for (bool controllerOn : {true, false}) {
        SCOPED_TRACE(controllerOn ? "thrown" : "controller off");
        PinRig r;
        // One step while standing comes first, so the fall is a change from a running pose and not
        // the starting state.
        r.step();
        r.pin->setEnabled(false);
        r.ctl->setEnabled(controllerOn);
        r.guide->transform().setRotation(Quat::euler(0, 10, 0));
        r.hips->transform().setRotation(Quat::euler(60, -80, 0));
        r.step();
        // A thrown enemy's guide takes the hips' whole rotation, the 60 degree pitch included, not
        // just the heading. With the controller off it keeps its own 10 degrees.
        Quat want = controllerOn ? Quat::euler(60, -80, 0) : Quat::euler(0, 10, 0);
        EXPECT_LT(apart(r.guide->transform().rotation(), want), 1e-5f);
        EXPECT_LT(apart(r.hips->transform().rotation(), Quat::euler(60, -80, 0)), 1e-5f) << "a fallen body's hips are its own";
    }
}

TEST(PosePin, PartsGoToTheThrownLayerWhileTheChestCarriesTheFistsTagAndBackOnceItRises) {
    PinRig r;
    r.step();
    for (auto* p : r.parts) EXPECT_EQ(p->layer(), T::kEnemyBody);
    // The chest's tag alone decides the layer for the whole body, so this one change must move the
    // other parts as well.
    r.parts[T::kChest]->setTag("PlayerFists");  // thrown
    r.step();
    for (auto* p : r.parts) EXPECT_EQ(p->layer(), T::kThrownBody) << "every part, not the chest alone";
    r.parts[T::kChest]->setTag("Untagged");  // it rose
    r.step();
    for (auto* p : r.parts) EXPECT_EQ(p->layer(), T::kEnemyBody);
}

TEST(FallOutRest, ABodyWhoseGuideIsGoneLeavesThePhysicsAfterItsSecondsAndNotBefore) {
    testing_support::SceneFixture f;
    std::optional<engine::BuildScope> build(std::in_place, f.e);
    auto& guide = f.spawn("Guide");
    auto& hips = f.spawn("Hips");
    auto& arm = f.spawn("Arm", &hips);
    arm.addComponent<engine::SphereCollider>();
    auto& rb = arm.addComponent<engine::Rigidbody>();
    auto& hand = f.spawn("Hand", &arm);
    auto& handBox = hand.addComponent<engine::BoxCollider>();
    auto& pin = hips.addComponent<bodies::PlayerFixCoords>();
    pin.hips = &hips;
    // The guide is what the rest watches through the pin: its destruction below starts the wait.
    pin.PlayerFix = &guide;
    auto& rest = hips.addComponent<bodies::FallOutRest>();
    // Only the arm is listed. The hand is left out so that its collider can be switched off only
    // by way of the arm's children.
    rest.parts = {&arm};
    build.reset();
    f.step(300);  // on its guide: it stays in the physics however long
    EXPECT_TRUE(rb.enabled());
    f.e.destroy(guide);  // dropped out of the arena
    // Fifty steps make a second, so the two checks fall 5 steps before and 5 steps after the set
    // time. For a wait of 4 s that would be steps 195 and 205.
    f.step(static_cast<int>(rest.after * 50) - 5);
    EXPECT_TRUE(rb.enabled()) << "still falling";
    EXPECT_TRUE(handBox.enabled());
    f.step(10);
    EXPECT_FALSE(rb.enabled());
    EXPECT_FALSE(arm.getComponent<engine::SphereCollider>()->enabled());
    EXPECT_FALSE(handBox.enabled()) << "the part's children's colliders too";
    EXPECT_FALSE(rest.enabled()) << "done once";
}

}  // namespace
