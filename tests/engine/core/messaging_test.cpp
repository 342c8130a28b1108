/*
 * Checks the routes by which text, values and calls reach components without a direct call:
 * messages sent by object name, messages queued by the host, fields set through reflection, and
 * events or actions bound to a method. Sent messages and events act at once, whereas host messages
 * wait for the next frame. Refusals matter as much as deliveries here, so many cases assert that a
 * bad input changes nothing and is reported. Type lookup goes through TypeInfo by name and needs
 * no engine, and the last test covers what happens when two classes claim one name.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/scene_fixture.h"

using namespace engine;
using testing_support::Probe;
using testing_support::SceneFixture;

namespace {

/// Class-wide state and object references, as the game's components have them.
class Holder : public Component {
public:
    static constexpr std::string_view typeName = "Holder";
    // The strings given here are the names that field() looks up, so the tests depend on them and
    // not on the C++ member names.
    static void reflect(TypeBuilder<Holder>& t) {
        t.staticField("PlayerDamage", &Holder::PlayerDamage);
        t.field("target", &Holder::target);
        t.field("probe", &Holder::probe);
        t.field("slots", &Holder::slots);
        t.field("speed", &Holder::speed);
        t.field("spawn", &Holder::spawn);
        t.field("note", &Holder::note);
        t.field("armed", &Holder::armed);
    }
    // Shared by all Holders and kept after a test ends, so a test that changes it has to put 1
    // back.
    static inline int PlayerDamage = 1;
    Ref<GameObject> target;
    Ref<Probe> probe;
    std::vector<Ref<GameObject>> slots;
    float speed = 1;
    Vec3 spawn;
    std::string note;
    bool armed = false;
};

class MessagingTest : public ::testing::Test, public SceneFixture {};

TEST_F(MessagingTest, MessagesReachOnlyDeclaredEntryPointsOfEveryComponent) {
    auto& a = probe("Vorn_RewardManager", "a");
    auto& b = a.gameObject().addComponent<Probe>();
    b.journal = &journal;
    b.label = "b";
    a.gameObject().addComponent<Holder>();
    b.setEnabled(false);  // a disabled component still receives messages

    // The result counts the components that took the message. Three sit on the object, but Holder
    // declares no Ping, so it is 2.
    EXPECT_EQ(e.sendMessage("Vorn_RewardManager", "Ping", "hello"), 2);
    EXPECT_EQ(a.lastPing, "hello");
    EXPECT_EQ(b.lastPing, "hello");
    EXPECT_EQ(e.sendMessage("Vorn_RewardManager", "Secret", "x"), 0) << "undeclared method";
    EXPECT_EQ(e.sendMessage("Vorn_RewardManager", "Hit", "x"), 0) << "operations are not message entry points";
    EXPECT_EQ(e.sendMessage("Nobody", "Ping", "x"), 0);
    // A zero return alone would not show that the method stayed uncalled; the journal and the hit
    // counter do.
    EXPECT_EQ(journal.count("a:Secret@0"), 0);
    EXPECT_EQ(a.hits, 0);

    a.gameObject().setActive(false);
    EXPECT_EQ(e.sendMessage("Vorn_RewardManager", "Ping", "y"), 0) << "inactive objects are not found";
}

TEST_F(MessagingTest, HostMessagesAreDeliveredAtTheStartOfTheNextFrame) {
    auto& a = probe("Vorn_PausePanelManager", "a");
    e.host().postMessage({"Vorn_PausePanelManager", "Ping", "提示"});
    // Posting only queues the message, so nothing has arrived before the step.
    EXPECT_EQ(a.lastPing, "");
    step();
    EXPECT_EQ(a.lastPing, "提示");
    // Delivered before the frame's updates.
    auto pings = journal.of("a:Ping");
    auto updates = journal.of("a:update");
    ASSERT_EQ(pings.size(), 1u);
    // Looks up a whole entry's place in the journal. Both entries carry the same frame number, so
    // only their places show which came first.
    auto pos = [&](const std::string& s) { return std::find(journal.entries.begin(), journal.entries.end(), s); };
    EXPECT_LT(pos(pings[0]), pos(updates[0]));
}

// Host text goes on labels: a value longer than any use of it is not delivered, and says so once.
TEST_F(MessagingTest, AHostMessageLongerThanAnyUseIsDroppedWithOneWarning) {
    auto& a = probe("Vorn_EmailManager", "a");
    MemoryLogSink log(e.log());
    // One byte over the limit of 1024, the smallest value that is refused. Further down, a value
    // of exactly 1024 bytes is delivered.
    e.host().postMessage({"Vorn_EmailManager", "Ping", std::string(HostBridge::kMaxMessageValue + 1, 'x')});
    e.host().postMessage({"Vorn_EmailManager", "Ping", std::string(1 << 20, 'y')});
    step();
    EXPECT_EQ(a.lastPing, "");
    EXPECT_EQ(log.count("its value is 1025 bytes, more than 1024; dropped"), 1);
    EXPECT_EQ(log.count("its value is 1048576 bytes"), 1);
    e.host().postMessage({"Vorn_EmailManager", "Ping", std::string(HostBridge::kMaxMessageValue, 'z')});
    step();
    EXPECT_EQ(a.lastPing, std::string(HostBridge::kMaxMessageValue, 'z'));
}

TEST_F(MessagingTest, AFloodingHostGetsAFewCountedLinesNotOneEach) {
    MemoryLogSink log(e.log());
    // Far more than the queue holds while no frame runs: the rest is dropped and counted.
    for (std::size_t i = 0; i < HostBridge::kMaxQueued + 500; ++i) e.host().postMessage({"Nobody", "Ping", "x"});
    // The queue kept kMaxQueued messages and dropped 500, reported in a single line. None of the
    // kept ones has a receiver, yet only ten lines say so.
    step();
    EXPECT_EQ(log.count("host: 500 host messages dropped"), 1) << log.lines().size();
    EXPECT_EQ(log.count("reached no receiver"), 10);
    // Two seconds of frames, each with a hundred unheard messages: a few lines a second.
    log.clear();
    for (int f = 0; f < 120; ++f) {
        for (int i = 0; i < 100; ++i) e.host().postMessage({"Nobody", "Ping", "x"});
        step();
    }
    // 120 frames post 12,000 unheard messages, and at most 33 lines may come of them.
    EXPECT_LE(log.lines().size(), 3u * 11u);
    // Messages left out of the log are still summed up in counted lines, so the flood stays
    // visible.
    EXPECT_GE(log.count("more host messages reached no receiver"), 2);
}

TEST_F(MessagingTest, ReflectedFieldsReadAndWriteThroughValues) {
    auto& h = spawn("Canvas").addComponent<Holder>();
    auto& enemy = spawn("Enemies");
    auto& e1 = spawn("E1", &enemy);
    auto& p = probe("P", "p");
    const TypeInfo& t = h.type();

    // "in" is what set() is given and "out" what get() returns afterwards. They differ where the
    // field normalises: the integer 3 reads back as 3.0, and the bare name E1 as its full path
    // Enemies/E1.
    struct Case { const char* field; Value in; Value out; };
    std::vector<Case> ok = {
        {"speed", 2.5, 2.5},
        {"speed", 3, 3.0},
        {"spawn", Value::Array{1, 2, 3}, Value::Array{1.0, 2.0, 3.0}},
        {"note", "观看视频回满血量", "观看视频回满血量"},
        {"armed", true, true},
        {"target", "Enemies/E1", "Enemies/E1"},
        {"target", "E1", "Enemies/E1"},
        {"target", nullptr, nullptr},
        {"probe", "P", "P"},
        {"slots", Value::Array{"E1", nullptr, "P"}, Value::Array{"Enemies/E1", nullptr, "P"}},
    };
    for (auto& c : ok) {
        SCOPED_TRACE(c.field);
        const FieldInfo* f = t.field(c.field);
        ASSERT_NE(f, nullptr);
        // set() returns an empty string on success and an error text otherwise.
        EXPECT_EQ(f->set(&h, c.in, e), "");
        EXPECT_EQ(f->get(&h), c.out);
    }
    // Each value has the wrong type or shape, or names something unusable: 1 is not a bool, two
    // numbers do not make a vector, and Canvas exists but has no Probe.
    std::vector<Case> bad = {
        {"speed", "fast", {}},   {"armed", 1, {}},          {"spawn", Value::Array{1, 2}, {}},
        {"target", "Nowhere", {}}, {"probe", "Canvas", {}}, {"note", 5, {}},
    };
    for (auto& c : bad) {
        SCOPED_TRACE(c.field);
        EXPECT_NE(t.field(c.field)->set(&h, c.in, e), "");
    }
    // The accepted row pointed probe at P, and the refused "Canvas" must not have cleared or
    // replaced it.
    EXPECT_EQ(h.probe.get(), &p);
    (void)e1;

    const FieldInfo* dmg = TypeInfo::find("Holder")->field("PlayerDamage");
    // A static field belongs to no instance, which is why set() is given a null object below.
    ASSERT_TRUE(dmg && dmg->isStatic);
    EXPECT_EQ(dmg->set(nullptr, 2, e), "");
    EXPECT_EQ(Holder::PlayerDamage, 2);
    // A fraction is refused for an int field, not rounded or cut off.
    EXPECT_NE(dmg->set(nullptr, 2.5, e), "");
    // Numbers past what the field holds are refused before any narrowing, and the field keeps its value.
    struct Far { const char* field; Value in; };
    // The first two lie one past either end of a 32-bit int. 9.3e18 is beyond even a 64-bit
    // integer, so the check has to come before any conversion to one, and 1e39 is beyond the
    // largest float, about 3.4e38.
    const Far far[] = {
        {"PlayerDamage", std::int64_t{2147483648}}, {"PlayerDamage", std::int64_t{-2147483649}},
        {"PlayerDamage", 2147483648.0},            {"PlayerDamage", 1e300},
        {"PlayerDamage", HUGE_VAL},                {"PlayerDamage", 9.3e18},
        {"speed", 1e39},                           {"speed", -HUGE_VAL},
        {"spawn", Value::Array{1e39, 0, 0}},
    };
    for (auto& f : far) {
        SCOPED_TRACE(std::string(f.field) + " " + f.in.dump());
        const FieldInfo* fi = TypeInfo::find("Holder")->field(f.field);
        EXPECT_NE(fi->set(fi->isStatic ? nullptr : &h, f.in, e).find("range"), std::string::npos);
    }
    EXPECT_EQ(Holder::PlayerDamage, 2);
    // The largest int is accepted even when it arrives as a double, which holds it exactly, so the
    // limit itself is inside the range.
    EXPECT_EQ(dmg->set(nullptr, 2147483647.0, e), "");
    EXPECT_EQ(Holder::PlayerDamage, 2147483647);
    Holder::PlayerDamage = 1;

    // Holder's reflect does not list "enabled", yet the lookup finds it and setting it changes the
    // component's real state.
    const FieldInfo* en = t.field("enabled");
    ASSERT_NE(en, nullptr);
    EXPECT_EQ(en->set(&h, false, e), "");
    EXPECT_FALSE(h.enabled());
}

TEST(Events, SubscribeUnsubscribeAndDroppedWithTheirComponent) {
    Engine e;
    Event<std::string> ev;
    auto& p = e.createObject("P").addComponent<Probe>();
    std::vector<std::string> seen;
    int id = ev.subscribe([&](std::string s) { seen.push_back("fn:" + s); });
    ev.subscribe(&p, &Probe::Ping);
    ev.raise("a");
    EXPECT_EQ(p.lastPing, "a");
    // A method subscription is removed by the same object and method pair; the lambda has no such
    // pair and is removed by the id that subscribe returned.
    ev.unsubscribe(&p, &Probe::Ping);
    ev.raise("b");
    EXPECT_EQ(p.lastPing, "a");
    ev.subscribe(&p, &Probe::Ping);
    e.destroyImmediate(p.gameObject());
    ev.raise("c");  // must not touch the destroyed component
    // Only the lambda is left: the subscription of the destroyed component went without an
    // unsubscribe call.
    EXPECT_EQ(ev.count(), 1);
    ev.unsubscribe(id);
    ev.raise("d");
    EXPECT_EQ(seen, (std::vector<std::string>{"fn:a", "fn:b", "fn:c"}));

    auto& q = e.createObject("Q").addComponent<Probe>();
    Action act = Action::bind(&q, &Probe::Hit);
    act();
    EXPECT_EQ(q.hits, 1);
    e.destroyImmediate(q.gameObject());
    act();  // no-op once its component is gone
}

}  // namespace

namespace {

// Two unrelated classes that claim one name, as a copied component whose name was not changed.
struct TwinA : Component {
    static constexpr std::string_view typeName = "Twin";
    static void reflect(TypeBuilder<TwinA>&) {}
};
struct TwinB : Component {
    static constexpr std::string_view typeName = "Twin";
    static void reflect(TypeBuilder<TwinB>&) {}
};

TEST(Registry, RegisteredTypesAreFoundByNameAndAClashingNameIsAnErrorNamingBoth) {
    registerType<Holder>();
    registerType<Holder>();  // a second call of the same list changes nothing
    ASSERT_NE(TypeInfo::find("Holder"), nullptr);
    EXPECT_NE(TypeInfo::find("Holder")->field("PlayerDamage"), nullptr);

    registerType<TwinA>();
    // Caught by hand because the message is checked too: it has to give the shared name and both
    // C++ classes, so that whoever copied a component can find the pair.
    try {
        registerType<TwinB>();
        ADD_FAILURE() << "a clashing name must not register";
    } catch (const std::logic_error& err) {
        std::string what = err.what();
        EXPECT_NE(what.find("\"Twin\""), std::string::npos) << what;
        EXPECT_NE(what.find("TwinA"), std::string::npos) << what;
        EXPECT_NE(what.find("TwinB"), std::string::npos) << what;
    }
    // The refused registration must leave the existing entry as it was.
    EXPECT_EQ(TypeInfo::find("Twin")->cppName.find("TwinB"), std::string::npos) << "the first holder keeps the name";
}

}  // namespace
