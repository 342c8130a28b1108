/*
 * Checks the small helpers around the fighter's body: the pin that holds the hips over a guide
 * object, the reaction to falling out of the level, the jump sensor and the steady push on the
 * head. Trigger handlers are called directly with a collider of the right name, so no object has
 * to travel into a zone. Forces and pinning show up only after step(), which runs one frame of
 * 0.02 s.
 */
#include <gtest/gtest.h>

#include "bodies/player_fix_coords.h"
#include "engine/physics/physics.h"
#include "fighter/fighter.h"
#include "match/menu.h"
#include "support/scene_fixture.h"

using namespace engine;
using namespace fighter;
using bodies::PlayerFixCoords;

namespace {

class FighterAidsTest : public ::testing::Test, public testing_support::SceneFixture {};

TEST_F(FighterAidsTest, HipsHangAboveTheGuideEveryFrameWhileEnabled) {
    auto& guide = spawn("Guide");
    auto& hips = spawn("Hips");
    auto& pin = hips.addComponent<PlayerFixCoords>();
    pin.hips = &hips;
    pin.PlayerFix = &guide;
    // The guide stands at height 0, so the 0.447 expected below is the pin's own offset above it,
    // while x is copied from the guide.
    guide.transform().setPosition({2, 0, 5});
    step();
    EXPECT_NEAR(hips.transform().position().y, 0.447f, 1e-5);
    EXPECT_NEAR(hips.transform().position().x, 2, 1e-5);
    pin.setEnabled(false);
    guide.transform().setPosition({9, 0, 9});
    step();
    EXPECT_NEAR(hips.transform().position().x, 2, 1e-5) << "no pinning while disabled";
}

// The two colliders are built alike and differ in name, so it is the name FallTrigger that makes a
// fall. What a fall does depends on the wiring: MenuSc earns a point, losePan shows the loss.
TEST_F(FighterAidsTest, FallOutScoresOnceAndTheFightersOwnWiringScoresNothing) {
    auto& canvas = spawn("Canvas");
    auto& menu = canvas.addComponent<match::Menu>();
    auto& losePan = spawn("LosePanel");
    losePan.setActive(false);
    auto& zone = spawn("FallTrigger").addComponent<BoxCollider>();
    auto& other = spawn("Floor").addComponent<BoxCollider>();

    struct Case { bool fighter; int score; bool panel; };
    for (auto c : std::vector<Case>{{false, 1, false}, {true, 0, true}}) {
        menu.Score = 0;
        losePan.setActive(false);
        auto& guide = spawn("Guide");
        // The Ref turns false once its object is destroyed, which the plain reference beside it
        // could not show.
        Ref<GameObject> guideRef(guide);
        auto& hips = spawn("Hips");
        auto& pin = hips.addComponent<PlayerFixCoords>();
        pin.hips = &hips;
        pin.PlayerFix = &guide;
        // Enemies score and leave the loss panel alone; the fighter shows it and scores nothing.
        if (c.fighter) pin.losePan = &losePan;
        else pin.MenuSc = &canvas;
        pin.setEnabled(false);  // reacts while disabled too
        pin.onTriggerEnter(other);
        EXPECT_EQ(menu.Score, 0);
        pin.onTriggerEnter(zone);
        // Entering twice before any step must still score 1 and not 2, so the handler cannot rely
        // on the guide's destruction to stop a repeat.
        pin.onTriggerEnter(zone);
        step();
        EXPECT_EQ(menu.Score, c.score);
        EXPECT_EQ(losePan.activeSelf(), c.panel);
        EXPECT_FALSE(guideRef) << "the guide is destroyed";
        EXPECT_EQ(pin.a, 0);
        EXPECT_EQ(pin.b, 1);
        pin.setEnabled(true);
        step();  // no guide: pinning does nothing, and does not complain every frame
    }
}

TEST_F(FighterAidsTest, JumpNeedsGroundAndGivesAnUpwardImpulse) {
    auto& body = spawn("Guide");
    auto& rb = body.addComponent<Rigidbody>();
    rb.setMass(1);
    // Without gravity, any vertical speed comes from the jump alone, and at mass 1 the impulse of
    // 6.3 reads directly as a speed of 6.3.
    rb.setUseGravity(false);
    auto& sensor = spawn("Jump").addComponent<Jump>();
    sensor.PlayerFix = &body;
    auto& ground = spawn("Floor").addComponent<BoxCollider>();
    MemoryLogSink logs(e.log());
    sensor.jump();
    // The log line is written even when the jump is refused, so it tells of the call and not of a
    // leap.
    EXPECT_EQ(logs.count("玩家跳跃"), 1);
    step();
    EXPECT_NEAR(rb.velocity().y, 0, 1e-4) << "no ground, no jump";

    sensor.onTriggerStay(ground);
    sensor.onTriggerStay(ground);
    sensor.onTriggerExit(ground);  // one leaving clears it although another may still be inside
    EXPECT_FALSE(sensor.jumpInd);
    // Contact must be reported again after the exit, or the key press below would find no ground.
    sensor.onTriggerStay(ground);
    e.input().queueKeyPress(Key::Space);
    step();
    EXPECT_NEAR(rb.velocity().y, 6.3f, 1e-3);
}

// The push is applied after the frame's physics step and so reaches the velocity one frame late.
// By the second reading one push has acted, 45 * 0.02 / 1 = 0.9; pushing twice a frame would give
// 1.8.
TEST_F(FighterAidsTest, ForcePlayerPushesOncePerFrame) {
    auto& head = spawn("Head");
    auto& rb = head.addComponent<Rigidbody>();
    rb.setUseGravity(false);
    auto& push = head.addComponent<ForcePlayer>();
    push.forcePower = 0.5f;
    step();
    EXPECT_NEAR(rb.velocity().y, 0, 1e-6) << "the force waits for the next physics step";
    step();
    // One frame's force of 45 N on 1 kg over one 0.02 s step.
    EXPECT_NEAR(rb.velocity().y, 0.9f, 1e-3);
}

}  // namespace
