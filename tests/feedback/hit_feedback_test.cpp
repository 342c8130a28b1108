/*
 * Plays blows against feedback::HitFeedback and reads back what the player would notice: time
 * scale, camera position, flash, dust and sound children. A blow is a direct call of the enemy's
 * onTriggerEnter with the rig's fist, so no bodies have to meet. The time scale reacts inside that
 * call, while the tests read the rest after step() has run frames of 20 ms real time. Clips and
 * feedback cues are reached through statics, so a scene starts by resetting them, and one step
 * runs before the first blow.
 */
#include <gtest/gtest.h>

#include "support/framework_reset.h"
#include "breakables/spawn_glass.h"
#include "enemies/enemy_rig.h"
#include "engine/render/render.h"
#include "engine/audio/audio.h"
#include "feedback/hit_feedback.h"
#include "sounds/sounds.h"

using namespace engine;

namespace {

class HitFeedbackTest : public ::testing::Test, public testing_support::SceneFixture {
protected:
    // The reset comes first, since clips registered before it could be lost with the other
    // statics. Gravity is off so that nothing drifts, and the closing step lets the component run
    // a frame with its camera set before a test strikes.
    void SetUp() override {
        testing_support::resetFrameworkStatics();
        sounds::registerClips();  // as the game's start-up does
        e.service<Physics>().setGravity({0, 0, 0});
        // With 3 hit points one punch is a plain hit and not a knock-out, so these tests see the
        // short hit-stop and no slow motion.
        rig = std::make_unique<testing_support::EnemyRig>(e, 3);
        cam = &spawn("Main Camera");
        cam->transform().setPosition({0, 6, -8});
        fb = &spawn("HitFeedback").addComponent<feedback::HitFeedback>();
        fb->camera = cam;
        step();
    }
    std::unique_ptr<testing_support::EnemyRig> rig;
    GameObject* cam = nullptr;
    feedback::HitFeedback* fb = nullptr;
};

TEST_F(HitFeedbackTest, ALandedPunchStopsTimeBrieflyAndShakesTheCamera) {
    rig->fall->onTriggerEnter(rig->fist());
    EXPECT_LT(e.time().timeScale, 0.01f) << "hit-stop";
    step();
    EXPECT_NE(cam->transform().position(), (Vec3{0, 6, -8})) << "the camera shakes";
    step(3);  // 60 ms of real time
    EXPECT_EQ(e.time().timeScale, 1.0f);
    // 24 frames, 0.48 s, have passed since the punch by now, and the camera must be back at its
    // own place and not merely still.
    step(20);
    EXPECT_NEAR(distance(cam->transform().position(), Vec3{0, 6, -8}), 0, 1e-4) << "the shake dies down";
}

TEST_F(HitFeedbackTest, APanelThatGivesBackTheHitStopsScaleDoesNotFreezeTheGame) {
    rig->fall->onTriggerEnter(rig->fist());
    // The scale recorded here is the hit-stop's own, below 0.01. Handing it back later would leave
    // the game all but frozen unless the component notices it and restores 1.
    float found = e.time().timeScale;  // a panel opens now and records what it finds
    e.setTimeScale(0);
    step(10);
    e.setTimeScale(found);  // and gives it back after the hit-stop has ended
    step();
    EXPECT_EQ(e.time().timeScale, 1.0f);
}

TEST_F(HitFeedbackTest, APauseDuringTheHitStopStaysAndShakeCanBeSwitchedOff) {
    rig->fall->onTriggerEnter(rig->fist());
    e.setTimeScale(0);  // the player pauses at once
    step(10);
    // Compared with exactly 0: the hit-stop's scale is tiny but above zero, so the two can be told
    // apart, and the end of the hit-stop must not write 1 over a pause.
    EXPECT_EQ(e.time().timeScale, 0.0f);

    e.setTimeScale(1);
    e.prefs().set("CameraShake", 0);
    // Switching the component off and on runs its enable path again with the preference now at 0,
    // before the next blow.
    fb->setEnabled(false);
    fb->setEnabled(true);
    step(200);  // the enemy stands again
    rig->fall->onTriggerEnter(rig->fist());
    step();
    EXPECT_NEAR(distance(cam->transform().position(), Vec3{0, 6, -8}), 0, 1e-4) << "no shake when switched off";
    // The cue is raised by hand with a position, so no pane of glass is needed. One cue must give
    // one dust object.
    feedback::Cues::glassBroke.raise({1, 1, 1});
    EXPECT_EQ(e.findAll("GlassDust").size(), 1u) << "breaking glass throws dust";
}

TEST_F(HitFeedbackTest, ItsTenSoundsAreTheRunsSharedClips) {
    const std::pair<const char*, std::string_view> sounds[] = {
        {"PunchSound", sounds::kPunch}, {"KnockDownSound", sounds::kKnockDown}, {"GlassSound", sounds::kShatter},
        {"SwishSound", sounds::kSwish}, {"GrabSound", sounds::kGrab},           {"ThrowSound", sounds::kWhoosh},
        {"StepSound", sounds::kStep},   {"LandSound", sounds::kLand},           {"HurtSound", sounds::kHurt},
        {"FinalBlowSound", sounds::kFinalBlow}};
    // Returns raw clip pointers in table order, so that two calls can be compared by identity. A
    // missing child or source is reported by its name and stored as null, and the remaining sounds
    // are still checked.
    auto clips = [&] {
        std::vector<const AudioClip*> out;
        for (auto& [object, clip] : sounds) {
            auto* child = fb->transform().find(object);
            auto* src = child ? child->gameObject().getComponent<AudioSource>() : nullptr;
            EXPECT_TRUE(src && src->clip) << object;
            EXPECT_EQ(src ? src->clip : nullptr, Audio::clip(clip)) << object;
            out.push_back(src ? src->clip.get() : nullptr);
        }
        return out;
    };
    auto first = clips();
    fb->setEnabled(false);
    fb->setEnabled(true);
    // Equal pointers mean that enabling again reuses the clips. The child count catches a second
    // set of sources, which find() by name would not reveal.
    EXPECT_EQ(clips(), first);
    EXPECT_EQ(fb->transform().childCount(), static_cast<int>(std::size(sounds))) << "no second set of sound objects";
}

// Graded by the blow: a hit, a knock-out, the level's last knock-out.
TEST(HitFeedbackGrades, EachBlowGetsItsOwnPaceAndTheLastOneASlowMotionAndAFlash) {
    struct Case {
        int hp, target;       // the enemy's hit points before the blow; the level's target
        int grade;            // 1 hit, 2 knock-out, 3 the last
        float scaleAfterHit;  // time scale right after the blow
        int framesToFull;     // frames of 20 ms real time until full speed again (at most)
    };
    // With 3 hit points the enemy survives the blow. With 1 it is knocked out: against a target of
    // 5 that is an ordinary knock-out, against a target of 1 it is the last.
    for (Case c : {Case{3, 5, 1, 1e-4f, 3}, Case{1, 5, 2, 1e-4f, 5}, Case{1, 1, 3, 0.25f, 46}}) {
        SCOPED_TRACE(c.grade);
        // Every case gets fresh statics and its own scene, so neither a score nor a slowed clock
        // carries over from the case before.
        testing_support::resetFrameworkStatics();
        testing_support::SceneFixture f;
        f.e.service<Physics>().setGravity({0, 0, 0});
        testing_support::EnemyRig rig(f.e, c.hp);
        rig.menu->targetScore = c.target;
        auto& cam = f.spawn("Main Camera");
        auto& fb = f.spawn("HitFeedback").addComponent<feedback::HitFeedback>();
        fb.camera = &cam;
        auto& flash = f.spawn("FinalFlash");
        flash.addComponent<Image>();
        flash.setActive(false);
        fb.finalFlash = &flash;
        f.step();
        rig.fall->onTriggerEnter(rig.fist());
        EXPECT_EQ(fb.lastGrade, c.grade);
        EXPECT_FLOAT_EQ(f.e.time().timeScale, c.scaleAfterHit);
        f.step();
        EXPECT_EQ(flash.activeSelf(), c.grade == 3) << "only the last knock-out flashes";
        // Starts at 1 because the step before the flash check already counts. The limit of 200
        // ends the loop if full speed never returns.
        int frames = 1;
        while (f.e.time().timeScale != 1.0f && frames < 200) {
            f.step();
            ++frames;
        }
        EXPECT_LE(frames, c.framesToFull);
        // Together with the upper limit this gives a window: 1 to 3 frames for a hit, 3 to 5 for a
        // knock-out, 44 to 46 for the last one, which is 0.88 to 0.92 s.
        EXPECT_GE(frames, c.framesToFull - 2);
    }
}

// Two knock-outs in one physics step: the first one's hit-stop gives way to the slow motion of
// the last, and its end does not cut the slow motion short.
TEST(HitFeedbackGrades, TheLastKnockOutsSlowMotionLastsWhenAnotherKnockOutLandsInTheSameStep) {
    testing_support::resetFrameworkStatics();
    testing_support::SceneFixture f;
    f.e.service<Physics>().setGravity({0, 0, 0});
    testing_support::EnemyRig first(f.e, 1), second(f.e, 1);
    // The target goes into both rigs' menus, so it holds whichever of them the falls share. The
    // first knock-out makes 1 of 2, the second reaches 2 and is the last.
    first.menu->targetScore = 2;
    second.menu->targetScore = 2;
    auto& fb = f.spawn("HitFeedback").addComponent<feedback::HitFeedback>();
    fb.camera = &f.spawn("Main Camera");
    f.step();
    ASSERT_EQ(first.fall->MenuSc.get(), second.fall->MenuSc.get()) << "one level, one score";
    first.fall->onTriggerEnter(first.fist());
    second.fall->onTriggerEnter(second.fist());
    EXPECT_EQ(fb.lastGrade, 3);
    int frames = 1;
    while (f.e.time().timeScale != 1.0f && frames < 200) {
        f.step();
        ++frames;
    }
    // An ordinary knock-out's stop is over within 5 frames, so a count this high shows that its
    // end left the slow motion running.
    EXPECT_GE(frames, 44) << "about 0.9 s of real time at 20 ms a frame";
}

}  // namespace
