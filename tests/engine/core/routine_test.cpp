/*
 * Checks coroutines and delayed calls that components run against the engine's frame clock. Waiter
 * logs how far its routines got, often with the frame number, and Counter counts fixed steps, so a
 * test can start something, advance a known number of frames and compare the result exactly. The
 * expected counts rest on 0.02 s per default step, which makes 0.5 s equal 25 frames. Time scale,
 * deactivation, destruction and explicit stops are then used to hold or end the work.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/scene_fixture.h"

using namespace engine;
using testing_support::SceneFixture;

namespace {

/// Runs routines on demand and records when each wait ended.
class Waiter : public Component {
public:
    static constexpr std::string_view typeName = "Waiter";
    // Registering the method under this name is what lets invoke find it from the string "Ring".
    static void reflect(TypeBuilder<Waiter>& t) { t.op("Ring", &Waiter::Ring); }
    std::vector<std::string> log;
    int rings = 0;

    Routine scaled(float s) {
        co_await waitSeconds(s);
        log.push_back("scaled@" + std::to_string(time().frameCount));
    }
    Routine real(float s) {
        co_await waitRealtime(s);
        log.push_back("real@" + std::to_string(time().frameCount));
    }
    Routine frames() {
        log.push_back("begin@" + std::to_string(time().frameCount));
        co_await nextFrame();
        log.push_back("next@" + std::to_string(time().frameCount));
        co_await endOfFrame();
        log.push_back("end@" + std::to_string(time().frameCount));
    }
    // Has no end of its own, so any tick after a stop shows that the stop did not work.
    Routine forever() {
        for (;;) {
            co_await nextFrame();
            log.push_back("tick");
        }
    }
    Routine child() {
        co_await waitSeconds(0.1f);
        log.push_back("child");
    }
    Routine parent() {
        co_await child();
        log.push_back("parent");
    }
    void Ring() { ++rings; }
};

struct Counter : Component {
    static constexpr std::string_view typeName = "Counter";
    static void reflect(TypeBuilder<Counter>&) {}
    int fixed = 0;
    float lastDelta = 0;
    void fixedUpdate() override { ++fixed; }
    void update() override { lastDelta = time().deltaTime; }
};

class RoutineTest : public ::testing::Test, public SceneFixture {
protected:
    Waiter& waiter() {
        auto& w = spawn("W").addComponent<Waiter>();
        return w;
    }
};

TEST_F(RoutineTest, ScaledWaitsStandStillAtTimeScaleZeroAndRealWaitsRun) {
    auto& w = waiter();
    w.startRoutine(w.scaled(0.5f));
    w.startRoutine(w.real(0.5f));
    e.setTimeScale(0);
    step(50);  // one real second
    EXPECT_EQ(w.log, (std::vector<std::string>{"real@25"}));
    // Half a second of game time passes only in the 25 frames after the scale goes back to 1,
    // hence frame 50 + 25 = 75.
    e.setTimeScale(1);
    step(25);
    EXPECT_EQ(w.log, (std::vector<std::string>{"real@25", "scaled@75"}));
}

TEST_F(RoutineTest, NextFrameAndEndOfFrame) {
    auto& w = waiter();
    step();
    w.startRoutine(w.frames());
    EXPECT_EQ(w.log, (std::vector<std::string>{"begin@1"})) << "runs at once up to its first wait";
    step();
    EXPECT_EQ(w.log, (std::vector<std::string>{"begin@1", "next@2", "end@2"}));
}

TEST_F(RoutineTest, StopsWhenObjectIsDeactivatedOrDestroyedOrStopped) {
    struct Case { const char* name; std::function<void(Waiter&, Engine&)> stop; };
    std::vector<Case> cases = {
        {"deactivate", [](Waiter& w, Engine&) { w.gameObject().setActive(false); }},
        {"stopAll", [](Waiter& w, Engine&) { w.stopAllRoutines(); }},
        {"destroy", [](Waiter& w, Engine& eng) { eng.destroyImmediate(w.gameObject()); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine eng;
        auto& w = eng.createObject("W").addComponent<Waiter>();
        Ref<Waiter> ref(w);
        w.startRoutine(w.forever());
        eng.frame(0.02);
        eng.frame(0.02);
        EXPECT_EQ(w.log.size(), 2u);
        c.stop(w, eng);
        // Checked before another frame runs: the stop must remove the routine at once and not at
        // the next update.
        EXPECT_EQ(eng.scheduler().count(), 0);
        eng.frame(0.02);
        // ref turns false once the object is destroyed, and w must not be touched then.
        if (ref) {
            EXPECT_EQ(w.log.size(), 2u);
            w.gameObject().setActive(true);
            eng.frame(0.02);
            EXPECT_EQ(w.log.size(), 2u) << "a stopped routine does not come back with the object";
        }
    }
}

TEST_F(RoutineTest, StopOneRoutineByIdAndRefuseOnInactiveObject) {
    MemoryLogSink logs(e.log());
    auto& w = waiter();
    RoutineId a = w.startRoutine(w.forever());
    w.startRoutine(w.scaled(0.04f));
    w.stopRoutine(a);
    step(3);
    EXPECT_EQ(w.log, (std::vector<std::string>{"scaled@2"}));
    w.gameObject().setActive(false);
    EXPECT_FALSE(w.startRoutine(w.forever()));
    EXPECT_EQ(logs.count("inactive"), 1);
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesWhenItEnds) {
    auto& w = waiter();
    w.startRoutine(w.parent());
    // The 0.1 s wait takes about five frames, so four are too few and seven in total leave room
    // for rounding.
    step(4);
    EXPECT_TRUE(w.log.empty());
    step(3);
    EXPECT_EQ(w.log, (std::vector<std::string>{"child", "parent"}));
}

TEST_F(RoutineTest, DelayedNamedCallsRunInGameTimeAndStopWithTheObject) {
    auto& w = waiter();
    w.invoke("Ring", 0.1f);
    w.invoke(&Waiter::Ring, 0.2f);
    EXPECT_TRUE(w.isInvoking("Ring"));
    step(5);
    EXPECT_EQ(w.rings, 1);
    e.setTimeScale(0);
    step(20);
    EXPECT_EQ(w.rings, 1) << "paused game time holds delayed calls";
    e.setTimeScale(1);
    step(5);
    EXPECT_EQ(w.rings, 2);

    // Rings first after 0.02 s and then every 0.02 s, so three frames take rings from 2 to 5.
    w.invokeRepeating("Ring", 0.02f, 0.02f);
    step(3);
    EXPECT_EQ(w.rings, 5);
    w.gameObject().setActive(false);
    w.gameObject().setActive(true);
    step(3);
    EXPECT_EQ(w.rings, 5);
    try {
        w.invoke("NoSuchOp", 0);
        ADD_FAILURE() << "a delayed call to an undeclared operation must not be accepted";
    } catch (const WiringError& err) {
        EXPECT_THAT(err.what(), testing::HasSubstr("NoSuchOp"));
        EXPECT_THAT(err.what(), testing::HasSubstr(std::string(w.type().name)));
    }
}

TEST_F(RoutineTest, FrameDeltaIsCappedAndFixedStepsFollowGameTime) {
    auto& c = spawn("C").addComponent<Counter>();
    step(1, 5.0);  // a 5 s hitch
    // The 5 s frame counts as 1/3 s. At 0.02 s per fixed step that is 16.67 steps, so 16 run and
    // about 0.013 s is left over.
    EXPECT_FLOAT_EQ(c.lastDelta, 1.0f / 3.0f);
    EXPECT_EQ(c.fixed, 16);
    e.setTimeScale(0.5f);
    c.fixed = 0;
    step(10, 0.04);
    // Ten frames of 0.04 s at half scale make 0.2 s, which is ten steps; the left-over adds less
    // than one more.
    EXPECT_EQ(c.fixed, 10);
    e.setTimeScale(0);
    step(10);
    EXPECT_EQ(c.fixed, 10);
    // Zero here also shows that update still runs while game time stands still.
    EXPECT_FLOAT_EQ(c.lastDelta, 0.0f);
}

}  // namespace
