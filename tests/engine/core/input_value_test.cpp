#include <gtest/gtest.h>

#include "engine/core/input.h"
#include "engine/core/value.h"

using namespace engine;

namespace {

TEST(Input, KeyPressIsDownOneFrameThenUp) {
    Input in;
    // One queued press plays out over three frames: down, then up, then nothing. No release has to
    // be queued.
    in.queueKeyPress(Key::F);
    in.beginFrame();
    EXPECT_TRUE(in.getKeyDown(Key::F));
    EXPECT_TRUE(in.getKey(Key::F));
    EXPECT_FALSE(in.getKeyUp(Key::F));
    in.beginFrame();
    EXPECT_FALSE(in.getKeyDown(Key::F));
    EXPECT_FALSE(in.getKey(Key::F));
    EXPECT_TRUE(in.getKeyUp(Key::F));
    in.beginFrame();
    EXPECT_FALSE(in.getKeyUp(Key::F));

    // Unlike a key press, this queues the down alone, so the key stays held over further frames
    // until an up is queued.
    in.queueKey(Key::Space, true);
    in.beginFrame();
    in.beginFrame();
    EXPECT_TRUE(in.getKey(Key::Space));
    EXPECT_FALSE(in.getKeyDown(Key::Space));
}

TEST(Input, TouchesBeginForOneFrameAndSteeringTakesTheStrongestSource) {
    Input in;
    in.queueTouch({100, 200});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touchesBegan()[0].position, (Vec2{100, 200}));
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
    ASSERT_EQ(in.touches().size(), 1u);
    // A lifted finger stays in the list for one frame with the phase Ended, though touchCount is
    // already 0.
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended) << "a tap lifts the frame after";

    in.queuePointer({5, 6}, true);
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1) << "a mouse press is a touch too";
    EXPECT_EQ(in.touchesBegan()[0].fingerId, kMouseFinger);
    EXPECT_EQ(in.touchesBegan()[0].position, (Vec2{5, 6}));
    in.queuePointer({5, 6}, false);
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);

    in.setSteering(SteerSource::Keyboard, {1, 0});
    in.setSteering(SteerSource::Automation, {0, 0.5f});
    // The longer vector wins outright: length 1 beats 0.5, and the two are not added into (1,
    // 0.5).
    EXPECT_EQ(in.steering(), (Vec2{1, 0}));
    in.setSteering(SteerSource::Keyboard, {1, 1});
    // The diagonal (1, 1) has length 1.41, and the combined steering is brought back to length 1
    // so that diagonals are no faster.
    EXPECT_NEAR(in.steering().length(), 1.0f, 1e-6);
    in.setSteering(SteerSource::Bot, {5, -5});
    // A single source is limited on each axis instead, so (5, -5) becomes (1, -1), which is longer
    // than 1.
    EXPECT_EQ(in.steering(SteerSource::Bot), (Vec2{1, -1}));
}

// Fingers as a touch screen reports them: each keeps its id, its down and up each show for a
// frame, and what it sends meanwhile waits its turn.
TEST(Input, FingersKeepTheirIdsAndTheirOrder) {
    Input in;
    auto phaseOf = [&](int id) -> std::string {
        const Touch* t = in.touch(id);
        if (!t) return "none";
        // Indexed by the numeric value of the phase, so these names must stay in the order in
        // which TouchPhase declares its values.
        static const char* names[] = {"began", "moved", "stationary", "ended"};
        return names[static_cast<int>(t->phase)];
    };
    // Finger 0 holds and drags while finger 1 taps; a down and up in one frame is a tap over two.
    in.queueFinger(0, FingerAction::Down, {100, 600});
    in.queueFinger(1, FingerAction::Down, {1100, 600});
    // Queued in the same frame as its down, this up is held back one frame. Otherwise the tap
    // would be over before a caller could see it begin.
    in.queueFinger(1, FingerAction::Up, {1100, 600});
    in.beginFrame();
    EXPECT_EQ(phaseOf(0), "began");
    EXPECT_EQ(phaseOf(1), "began");
    EXPECT_EQ(in.touchCount(), 2);
    in.queueFinger(0, FingerAction::Move, {140, 580});
    in.beginFrame();
    EXPECT_EQ(phaseOf(0), "moved");
    EXPECT_EQ(in.touch(0)->position, (Vec2{140, 580}));
    EXPECT_EQ(phaseOf(1), "ended");
    in.beginFrame();
    EXPECT_EQ(phaseOf(0), "stationary");
    EXPECT_EQ(phaseOf(1), "none");
    // Strays: a move or up of a finger that is not down does nothing; a second down only moves it.
    in.queueFinger(5, FingerAction::Move, {1, 1});
    in.queueFinger(6, FingerAction::Up, {1, 1});
    in.queueFinger(0, FingerAction::Down, {150, 570});
    in.beginFrame();
    EXPECT_EQ(phaseOf(5), "none");
    EXPECT_EQ(phaseOf(6), "none");
    EXPECT_EQ(phaseOf(0), "moved");
    // touchCount covers touches that began this frame. Finger 0 is still down but has merely
    // moved, so it adds nothing, and the repeated down did not begin it again.
    EXPECT_EQ(in.touchCount(), 0);
    // What the queue will make of a finger, for the next caller.
    in.queueFinger(0, FingerAction::Move, {160, 560});
    // Looks through the events still waiting, before a frame has applied them; once an up is
    // waiting the result is empty.
    EXPECT_EQ(in.fingerAfterQueue(0), (Vec2{160, 560}));
    in.queueFinger(0, FingerAction::Up, {160, 560});
    EXPECT_FALSE(in.fingerAfterQueue(0));
    in.beginFrame();
    EXPECT_EQ(phaseOf(0), "ended");
    // A reset lifts every finger.
    in.queueFinger(2, FingerAction::Down, {1, 1});
    in.beginFrame();
    in.reset();
    EXPECT_TRUE(in.touches().empty());
}

// The queue of finger reports is bounded: a flood of downs and ups between two frames fills it
// and the rest is refused (and not recorded); moves of a finger fold into its last move; what
// was taken plays out in order, a change a frame.
TEST(Input, AFloodOfFingerReportsFillsTheBoundAndTheRestIsRefused) {
    Input in;
    int recorded = 0;
    in.feedObserver = [&](const InputFeed&) { ++recorded; };
    int taken = 0;
    for (int i = 0; i < 64000; ++i) {
        taken += in.queueFinger(0, FingerAction::Down, {1, 1});
        taken += in.queueFinger(0, FingerAction::Up, {1, 1});
    }
    EXPECT_EQ(taken, static_cast<int>(kMaxQueuedFingerReports));
    EXPECT_EQ(recorded, taken);
    EXPECT_EQ(in.queuedFingerReports(), kMaxQueuedFingerReports);
    EXPECT_FALSE(in.queueTouch({5, 5}));
    EXPECT_FALSE(in.queuePointer({5, 5}, true));
    EXPECT_FALSE(in.fingerAfterQueue(0)) << "its last report taken is an up";

    // Each frame shows one change of the finger: all it took, then nothing waits.
    int downs = 0, ups = 0;
    for (std::size_t f = 0; f < kMaxQueuedFingerReports; ++f) {
        in.beginFrame();
        downs += static_cast<int>(in.touchesBegan().size());
        if (const Touch* t = in.touch(0); t && t->phase == TouchPhase::Ended) ++ups;
    }
    EXPECT_EQ(downs, taken / 2);
    EXPECT_EQ(ups, taken / 2);
    EXPECT_EQ(in.queuedFingerReports(), 0u);

    // A drag's moves take one place however many there are, even at the bound.
    in.queueFinger(3, FingerAction::Down, {0, 0});
    for (int i = 0; i < 100000; ++i) EXPECT_TRUE(in.queueFinger(3, FingerAction::Move, {static_cast<float>(i % 1000), 2}));
    EXPECT_EQ(in.queuedFingerReports(), 2u);
    EXPECT_EQ(in.fingerAfterQueue(3), (Vec2{999, 2}));
    in.beginFrame();
    in.beginFrame();
    ASSERT_NE(in.touch(3), nullptr);
    EXPECT_EQ(in.touch(3)->position, (Vec2{999, 2}));
    EXPECT_EQ(in.fingerAfterQueue(3), (Vec2{999, 2}));
}

TEST(Input, ArrowKeysSteerWhereverTheirPressesComeFrom) {
    Input in;
    struct Case { std::vector<Key> held; Vec2 axis; };
    for (auto c : std::vector<Case>{{{Key::Up}, {0, 1}},
                                    {{Key::Down}, {0, -1}},
                                    {{Key::Left, Key::Up}, {-1, 1}},
                                    {{Key::Left, Key::Right}, {0, 0}},
                                    {{}, {0, 0}}}) {
        // Lifts the keys held by the previous case, which would otherwise add to this one's axis.
        in.reset();
        for (Key k : c.held) in.queueKey(k, true);
        in.beginFrame();
        // A source keeps its raw axes: left and up give (-1, 1) unshortened, while left and right
        // cancel to 0.
        EXPECT_EQ(in.steering(SteerSource::Keyboard), c.axis) << c.held.size() << " keys";
    }
    in.queueKey(Key::Up, false);
    in.beginFrame();
    EXPECT_EQ(in.steering(SteerSource::Keyboard), (Vec2{0, 0})) << "letting go stops";
}

TEST(Input, KeyNames) {
    struct Case { const char* name; Key key; };
    // Lookup ignores case for names such as "space" and accepts "Enter" for Return. The way back,
    // keyName, gives one fixed spelling.
    for (auto c : std::vector<Case>{{"F", Key::F}, {"space", Key::Space}, {"Left", Key::Left}, {"1", Key::Digit1},
                                    {"Escape", Key::Escape}, {"Enter", Key::Return}, {"back", Key::Back}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(keyFromName(c.name), c.key);
    }
    EXPECT_FALSE(keyFromName("Bogus"));
    EXPECT_FALSE(keyFromName(""));
    EXPECT_EQ(keyName(Key::Space), "Space");
}

// A phone's back button and Escape are one action, for one frame per press; other keys are not it.
TEST(Input, BackAndEscapeAreTheBackAction) {
    Input in;
    for (Key k : {Key::Back, Key::Escape, Key::Backspace, Key::Return}) {
        SCOPED_TRACE(std::string(keyName(k)));
        bool isBack = k == Key::Back || k == Key::Escape;
        in.queueKeyPress(k);
        in.beginFrame();
        EXPECT_EQ(in.backDown(), isBack);
        // The second frame also takes the key from down to up, so the next key in the loop starts
        // alone.
        in.beginFrame();
        EXPECT_FALSE(in.backDown()) << "held or let go, it is not pressed again";
    }
    // Both in one frame are one press.
    in.queueKey(Key::Back, true);
    in.queueKey(Key::Escape, true);
    in.beginFrame();
    EXPECT_TRUE(in.backDown());
}

TEST(Value, ParsesDumpsAndNamesWhereTextIsBroken) {
    auto ok = parseJson(R"({"cmd":"step","frames":3,"dt":0.5,"id":[1,"x"],"s":"血量"})");
    ASSERT_TRUE(ok.value);
    EXPECT_EQ(ok.value->find("frames")->asInt(), 3);
    EXPECT_TRUE(ok.value->find("dt")->isNumber());
    EXPECT_FALSE(ok.value->find("dt")->isInt());
    // The dump equals the input byte for byte, so members keep their order, integers gain no
    // decimal point and text outside ASCII is not escaped.
    EXPECT_EQ(ok.value->dump(), R"({"cmd":"step","frames":3,"dt":0.5,"id":[1,"x"],"s":"血量"})");

    struct Bad { const char* text; int line, column; };
    for (auto b : std::vector<Bad>{{"{\"a\":1,\n  \"b\": }", 2, 8}, {"[1,2", 1, 5}, {"", 1, 1}, {"{\"a\" 1}", 1, 6}}) {
        SCOPED_TRACE(b.text);
        auto r = parseJson(b.text);
        EXPECT_FALSE(r.value);
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(r.line, b.line);
        EXPECT_EQ(r.column, b.column);
    }
    // In order: text after the value, half a surrogate pair, a raw line break in a string, a
    // leading zero, a minus without digits, a point without digits, a trailing comma, a cut-off
    // literal and an unknown escape.
    for (const char* b : {"[1] 2", "\"\\ud800\"", "\"a\nb\"", "01", "-", "1.", "{\"a\":1,}", "tru", "\"\\x\""}) {
        SCOPED_TRACE(b);
        EXPECT_FALSE(parseJson(b).value);
    }
    std::string deep(100000, '[');
    EXPECT_FALSE(parseJson(deep).value) << "deep nesting is refused, not a stack overflow";

    auto pos = parseJson("{\n  \"enemies\": [\n    {\"kind\": \"dragon\"}\n  ]\n}");
    ASSERT_TRUE(pos.value);
    // A reference into the parsed tree, so pos must outlive it. The position is that of the
    // value's opening quote, after four spaces, the brace, the key, the colon and a space: column
    // 14.
    const Value& kind = *pos.value->find("enemies")->asArray()[0].find("kind");
    EXPECT_EQ(kind.line, 3);
    EXPECT_EQ(kind.column, 14);
    auto big = parseJson("[9223372036854775808, \"\\ud83d\\ude00\", 1e3]");
    ASSERT_TRUE(big.value);
    // One more than the largest 64-bit signed integer, so it is kept as a floating-point number
    // and does not wrap round.
    EXPECT_FALSE(big.value->asArray()[0].isInt());
    // The two escapes are halves of one character and must be joined before encoding, which gives
    // four UTF-8 bytes.
    EXPECT_EQ(big.value->asArray()[1].asString(), "\xF0\x9F\x98\x80");
    EXPECT_DOUBLE_EQ(big.value->asArray()[2].asNumber(), 1000.0);
    EXPECT_TRUE(parseJson("\xEF\xBB\xBF{}").value) << "a byte-order mark is tolerated";

    Value nan(std::nan(""));
    EXPECT_EQ(nan.dump(), "null") << "non-finite numbers never make invalid JSON";
}

}  // namespace
