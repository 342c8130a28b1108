// The jvm host transport against a real JVM (started once per test process, -Xcheck:jni on).
#include "engine/host/jvm_transport.h"

#include <dlfcn.h>
#include <jni.h>
#include <jvmti.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "ads/ads.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

using namespace engine;

// What a sanitized process with a JVM in it needs (the transport refuses to start without them):
//   handle_segv=0             the JVM takes SIGSEGV on purpose (implicit null checks, safepoint
//                             polls): ASan must leave the signal to it,
//   allow_user_segv_handler=1 and let the JVM install its own handler;
//   use_tls=0                 LSan's scan of the JVM threads' dynamic TLS faults in its tracer;
//   suppressions              the JVM's own allocations (jvm_lsan.supp, each one explained);
//   fast_unwind_on_malloc=0   (not needed to start) allocation stacks that go on past the
//                             loader's frames, which keep no frame pointer, so that an entry
//                             there can name the loader's exported function.
// Settings from the environment (the test preset's detect_leaks, abort_on_error) come on top.
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1:fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_options() { return "use_tls=0:suppressions=" JVM_LSAN_SUPP; }

namespace {

// Remembers the thread and frame each message reached it on.
class Receiver : public Component {
public:
    static constexpr std::string_view typeName = "JvmTestReceiver";
    static void reflect(TypeBuilder<Receiver>& t) { t.message("Ping", &Receiver::Ping); }
    struct Got {
        std::string value;
        std::thread::id thread;
        long long frame;
    };
    std::vector<Got> got;
    void Ping(const std::string& v) { got.push_back({v, std::this_thread::get_id(), static_cast<long long>(time().frameCount)}); }
};

struct JvmFixture : ::testing::Test {
    Engine e;
    JvmTransport* jvm = nullptr;
    std::vector<std::string> logged;
    int quits = 0, clears = 0;
    std::vector<bool> aways;  // what the activity said of its own screen over the game
    bool ticking = false;

    void TearDown() override {
        if (jvm) {
            jvm->tick(0);
            EXPECT_EQ(jvmWarnings(), std::vector<std::string>{}) << "-Xcheck:jni found something";
        }
        e.host().setTransport(nullptr);
    }

    // Starts `activityClass` with `settings`; returns the start error, empty when it runs.
    std::string start(const std::string& activityClass = "ragbrawl/host/test/TestActivity",
                      std::vector<std::string> settings = {}) {
        JvmHostSettings s;
        s.classPath = {HOST_JAR, HOST_TEST_JAR};
        s.activityClass = activityClass;
        s.activitySettings = std::move(settings);
        s.jvmOptions = {"-Xcheck:jni"};
        JvmHostHooks hooks;
        hooks.log = [this](const std::string& l) { logged.push_back(l); };
        hooks.quit = [this] { ++quits; };
        hooks.clearData = [this] { ++clears; };
        hooks.away = [this](bool a) { aways.push_back(a); };
        std::string error;
        auto t = makeJvmTransport(e.host(), s, hooks, &error);
        if (!t) return error.empty() ? "no transport and no error" : error;
        EXPECT_EQ(t->name(), "jvm");
        jvm = t.get();
        e.host().setTransport(std::move(t));
        if (!ticking) e.addHook(Phase::FrameStart, [this] {
            if (jvm) jvm->tick(e.time().unscaledDeltaTime);
        });
        ticking = true;
        return {};
    }

    std::string callError(const std::string& method, std::vector<std::string> args = {}) {
        try {
            e.host().call(method, std::move(args));
            return {};
        } catch (const HostCallError& err) {
            return err.what();
        }
    }

    // What the JVM printed that is a warning (-Xcheck:jni reports through the JVM's output).
    std::vector<std::string> jvmWarnings() const {
        std::vector<std::string> out;
        for (auto& l : logged) {
            std::string lower = l;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            if (l.rfind("jvm: ", 0) == 0 && lower.find("warning") != std::string::npos) out.push_back(l);
        }
        return out;
    }

    std::vector<HostMessage> echoes() {
        std::vector<HostMessage> out;
        for (auto& m : e.host().takeMessages())
            if (m.object == "echo") out.push_back(m);
        return out;
    }
};

// The JNI environment of this thread, for checks the transport does not expose.
JNIEnv* testEnv() {
    void* lib = ::dlopen(RAGBRAWL_LIBJVM, RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return nullptr;
    auto created = reinterpret_cast<jint(JNICALL*)(JavaVM**, jsize, jsize*)>(::dlsym(lib, "JNI_GetCreatedJavaVMs"));
    JavaVM* vm = nullptr;
    jsize n = 0;
    JNIEnv* env = nullptr;
    if (created && created(&vm, 1, &n) == JNI_OK && n == 1) vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_10);
    return env;
}

// Counts this thread's live JNI local references the way the JVM sees them: a JVMTI heap walk
// reports each one as a root. (-Xcheck:jni no longer warns when a frame outgrows its capacity:
// JDK-8297106 took that check out, in JDK 17 since 17.0.17, so a left-over reference passes it.)
struct LocalRefs {
    jvmtiEnv* ti = nullptr;
    jlong thread = 0;  // Thread.getId() of this thread, as the walk names it
    std::string error;

    explicit LocalRefs(JNIEnv* env) {
        JavaVM* vm = nullptr;
        if (env->GetJavaVM(&vm) != JNI_OK || vm->GetEnv(reinterpret_cast<void**>(&ti), JVMTI_VERSION_1_2) != JNI_OK) {
            error = "no JVMTI environment";
            return;
        }
        jvmtiCapabilities caps{};
        caps.can_tag_objects = 1;  // FollowReferences needs it
        if (ti->AddCapabilities(&caps) != JVMTI_ERROR_NONE) {
            error = "JVMTI refuses can_tag_objects";
            return;
        }
        jclass cls = env->FindClass("java/lang/Thread");
        jmethodID current = cls ? env->GetStaticMethodID(cls, "currentThread", "()Ljava/lang/Thread;") : nullptr;
        jmethodID getId = cls ? env->GetMethodID(cls, "getId", "()J") : nullptr;
        jobject self = current ? env->CallStaticObjectMethod(cls, current) : nullptr;
        if (!env->ExceptionCheck() && self && getId) thread = env->CallLongMethod(self, getId);
        if (env->ExceptionCheck() || !thread) {
            env->ExceptionClear();
            error = "cannot name this thread";
        }
        if (self) env->DeleteLocalRef(self);
        if (cls) env->DeleteLocalRef(cls);
    }

    // -1 when the walk fails.
    long count() const {
        struct Walk {
            jlong thread;
            long n;
        } walk{thread, 0};
        jvmtiHeapCallbacks callbacks{};
        callbacks.heap_reference_callback = [](jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo* info, jlong,
                                               jlong, jlong, jlong*, jlong*, jint, void* data) -> jint {
            auto* w = static_cast<Walk*>(data);
            if (kind == JVMTI_HEAP_REFERENCE_JNI_LOCAL && info->jni_local.thread_id == w->thread) ++w->n;
            return 0;  // the roots only, not the heap behind them
        };
        if (ti->FollowReferences(0, nullptr, nullptr, &callbacks, &walk) != JVMTI_ERROR_NONE) return -1;
        return walk.n;
    }
};

TEST_F(JvmFixture, EveryMethodFormGoesThroughGuardedAndUnguarded) {
    ASSERT_EQ(start(), "");
    std::vector<HostCallRecord> records;
    e.host().addCallObserver([&](const HostCallRecord& r) { records.push_back(r); });
    struct Case {
        std::string method;
        std::vector<std::string> args;
        std::string echoed;
    };
    const Case cases[] = {
        {"Zero", {}, ""},
        {"One", {"Vorn_RewardManager"}, "Vorn_RewardManager"},
        {"Two", {"Vorn_RewardManager", "RewardCallBack"}, "Vorn_RewardManager|RewardCallBack"},
        {"Three", {"Vorn_RewardManager", "RewardCallBack", ""}, "Vorn_RewardManager|RewardCallBack|"},
    };
    for (const auto& c : cases) {
        for (bool guarded : {true, false}) {
            SCOPED_TRACE(c.method + (guarded ? " guarded" : " unguarded"));
            if (guarded)
                EXPECT_TRUE(e.host().callGuarded(c.method, c.args));
            else
                EXPECT_EQ(callError(c.method, c.args), "");
            EXPECT_EQ(e.host().openHandles(), 0);
            auto got = echoes();
            ASSERT_EQ(got.size(), 1u) << "the call reached the Java method";
            EXPECT_EQ(got[0].method, c.method);
            EXPECT_EQ(got[0].value, c.echoed) << "arguments arrive in order";
            ASSERT_FALSE(records.empty());
            EXPECT_TRUE(records.back().ok);
            EXPECT_EQ(records.back().guarded, guarded);
        }
    }
}

TEST_F(JvmFixture, FailuresAreCaughtWhenGuardedAndRaisedWhenNot) {
    ASSERT_EQ(start(), "");
    struct Case {
        std::string method;
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {"Throws", {}, "host method Throws threw java.lang.IllegalStateException: 广告没有准备好"},
        {"ThrowsWith", {"a", "b", "c"}, "host method ThrowsWith threw java.lang.UnsupportedOperationException: abc"},
        {"ThrowsError", {}, "host method ThrowsError threw java.lang.AssertionError"},
        {"ShowADOnSetting", {}, "host method ShowADOnSetting is not implemented"},
        {"Two", {"only one"}, "host method Two is not implemented"},  // looked up by arity too
        {"Zero", {"x", "y", "z"}, "host method Zero is not implemented"},
        {"Counted", {}, "host method Counted is not implemented"},  // not void
        {"Static", {}, "host method Static is not implemented"},    // not on the activity object
        {"Numbered", {"1"}, "host method Numbered is not implemented"},
        {"create", {}, "host method create is not implemented"},   // the start-up hooks stay out of reach
        {"tick", {"a", "b"}, "host method tick is not implemented"},
        // Names the JVM would read as another method, or not as a name.
        {std::string("Zero\0Hidden", 11), {}, "host method Zero?Hidden is not implemented"},
        {"Zero()V", {}, "host method Zero()V is not implemented"},
        {"<init>", {}, "host method <init> is not implemented"},
        {"Zer\xC3", {}, "host method Zer? is not implemented"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(callError(c.method, c.args), c.error);
        EXPECT_FALSE(e.host().callGuarded(c.method, c.args));
        EXPECT_EQ(e.host().openHandles(), 0);
        // Nothing stays pending: the next call goes through.
        EXPECT_TRUE(e.host().callGuarded("Zero"));
        EXPECT_EQ(echoes().size(), 1u);
    }

    // The game's guarded placement notes a missing method in its own words and goes on.
    MemoryLogSink logs(e.log());
    ads::VornADManager::ShowADOnSetting(e);
    ads::VornADManager::ShowAD(e, "Throws", "o", "m", "v");
    EXPECT_EQ(logs.lines(), (std::vector<std::string>{"接口：ShowADOnSetting()没有实现",
                                                      "接口：Throws(String ObjectName,String Method,String CallbackValue)没有实现"}));
}

TEST_F(JvmFixture, TextCrossesTheBridgeIntact) {
    ASSERT_EQ(start(), "");
    struct Case {
        std::string sent, received;
    };
    const Case cases[] = {
        {"您已死亡，是否观看视频原地复活？", "您已死亡，是否观看视频原地复活？"},
        {"emoji \xF0\x9F\x98\x80 and e\xCC\x81", "emoji \xF0\x9F\x98\x80 and e\xCC\x81"},
        {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},  // modified UTF-8 would mangle this
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {"cut \xE4\xBD", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"", ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(e.host().callGuarded("One", {c.sent}));
        auto got = echoes();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].value, c.received);
    }
    // A Java string may hold a lone surrogate; it arrives as U+FFFD.
    ASSERT_TRUE(e.host().callGuarded("LoneSurrogate"));
    auto got = echoes();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xF0\x9F\x98\x80");
}

TEST_F(JvmFixture, AMessageFromAJavaThreadArrivesAtTheNextFrameOnTheMainThread) {
    ASSERT_EQ(start(), "");
    Receiver* made = nullptr;
    {
        auto build = e.buildScope();
        made = &e.createObject("Receiver").addComponent<Receiver>();
    }
    Receiver& receiver = *made;
    e.frame(1.0 / 60);
    const long long sentAt = static_cast<long long>(e.time().frameCount);

    ASSERT_TRUE(e.host().callGuarded("SendFromThread", {"Receiver", "Ping", "hello"}));
    EXPECT_TRUE(receiver.got.empty()) << "queued, not run on the sender's thread";
    e.frame(1.0 / 60);
    ASSERT_EQ(receiver.got.size(), 1u);
    EXPECT_EQ(receiver.got[0].value, "hello@test-sender") << "sent from the Java thread";
    EXPECT_EQ(receiver.got[0].thread, std::this_thread::get_id());
    EXPECT_EQ(receiver.got[0].frame, sentAt + 1);

    // What the bridge cannot take is refused in Java, and nothing is queued.
    ASSERT_TRUE(e.host().callGuarded("SendBad"));
    auto got = echoes();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value,
              "NullPointerException;NullPointerException;NullPointerException;IllegalArgumentException;IllegalArgumentException;");
}

TEST_F(JvmFixture, NoLocalReferenceIsLeftOverTenThousandCalls) {
    ASSERT_EQ(start(), "");
    JNIEnv* env = testEnv();
    ASSERT_NE(env, nullptr);
    LocalRefs refs(env);
    ASSERT_EQ(refs.error, "");
    const long before = refs.count();
    ASSERT_GE(before, 0) << "the heap walk failed";

    // -Xcheck:jni is on and what it prints reaches us (the check after every test relies on it):
    // a JNI call made before checking the exception of a call into Java is reported.
    {
        jclass cls = env->FindClass("java/lang/Thread");
        ASSERT_NE(cls, nullptr);
        jmethodID current = env->GetStaticMethodID(cls, "currentThread", "()Ljava/lang/Thread;");
        ASSERT_NE(current, nullptr);
        jobject self = env->CallStaticObjectMethod(cls, current);
        jclass selfClass = env->GetObjectClass(self);  // the exception check it skipped
        ASSERT_FALSE(env->ExceptionCheck());
        env->DeleteLocalRef(selfClass);
        env->DeleteLocalRef(self);
        env->DeleteLocalRef(cls);
    }
    jvm->tick(0);
    ASSERT_FALSE(jvmWarnings().empty()) << "-Xcheck:jni is on and its output reaches us";
    logged.clear();

    // The count itself: references left in a frame are seen, and go with the frame.
    ASSERT_EQ(env->PushLocalFrame(64), JNI_OK);
    for (int i = 0; i < 40; ++i) {
        env->NewStringUTF("left over");
        ASSERT_FALSE(env->ExceptionCheck());
    }
    EXPECT_EQ(refs.count(), before + 40) << "every live local reference is counted";
    env->PopLocalFrame(nullptr);
    ASSERT_EQ(refs.count(), before);

    // Every path of a call once, then 10,000 times, in this thread's outermost frame, where
    // nothing would ever release a reference left behind.
    const std::vector<std::pair<std::string, std::vector<std::string>>> calls = {
        {"Zero", {}},
        {"Three", {"a", "b", "c"}},
        {"Throws", {}},
        {"ThrowsWith", {"x", "y", "z"}},
        {"Missing", {"a"}},
    };
    for (auto& [method, args] : calls) {
        const long was = refs.count();
        e.host().callGuarded(method, args);
        EXPECT_EQ(refs.count(), was) << method << " left a local reference";
    }
    long was = refs.count();
    jvm->tick(0);
    EXPECT_EQ(refs.count(), was) << "a tick left a local reference";
    was = refs.count();
    int ok = 0;
    for (int i = 0; i < 10000; ++i) {
        auto& [method, args] = calls[static_cast<std::size_t>(i) % calls.size()];
        ok += e.host().callGuarded(method, args);
        if (i % 500 == 0) e.host().takeMessages();
    }
    EXPECT_EQ(ok, 4000);
    EXPECT_EQ(refs.count(), was) << "left over 10,000 calls";
    ASSERT_TRUE(e.host().callGuarded("Vanish"));
    was = refs.count();
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(e.host().callGuarded("Zero")) << "no activity";
    EXPECT_EQ(refs.count(), was) << "a call with no activity left a local reference";
    EXPECT_EQ(refs.count(), before);
}

TEST_F(JvmFixture, TheActivityMayChangeOrGoAway) {
    ASSERT_EQ(start(), "");
    ASSERT_TRUE(e.host().callGuarded("Replace", {"other."}));
    ASSERT_TRUE(e.host().callGuarded("Zero"));
    auto got = echoes();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "other.Zero") << "the activity is read from the player class on each call";
    EXPECT_EQ(callError("One", {"x"}), "host method One is not implemented");
    ASSERT_TRUE(e.host().callGuarded("Zero"));
    echoes();

    // OtherActivity has no Vanish: put none in the field by hand.
    JNIEnv* env = testEnv();
    ASSERT_NE(env, nullptr);
    jclass player = env->FindClass("ragbrawl/host/RagbrawlPlayer");
    ASSERT_FALSE(env->ExceptionCheck());
    ASSERT_NE(player, nullptr);
    jfieldID field = env->GetStaticFieldID(player, "currentActivity", "Ljava/lang/Object;");
    ASSERT_FALSE(env->ExceptionCheck());
    env->SetStaticObjectField(player, field, nullptr);
    env->DeleteLocalRef(player);
    EXPECT_EQ(callError("Zero"), "no host activity: cannot call Zero");
    EXPECT_EQ(e.host().openHandles(), 0);
}

TEST_F(JvmFixture, AJavaThreadStillSendingWhenTheTransportGoesIsRefused) {
    ASSERT_EQ(start(), "");
    ASSERT_TRUE(e.host().callGuarded("StartSpammer"));
    // Let it get going, then take the transport away under it.
    std::size_t seen = 0;
    for (int i = 0; i < 10'000'000 && seen < 1000; ++i) seen += echoes().size();
    ASSERT_GE(seen, 1000u);
    e.host().setTransport(nullptr);
    jvm = nullptr;
    e.host().takeMessages();

    JNIEnv* env = testEnv();
    ASSERT_NE(env, nullptr);
    jclass cls = env->FindClass("ragbrawl/host/test/TestActivity");
    ASSERT_FALSE(env->ExceptionCheck());
    jmethodID wait = env->GetStaticMethodID(cls, "awaitSpammer", "()Ljava/lang/String;");
    ASSERT_FALSE(env->ExceptionCheck());
    auto end = static_cast<jstring>(env->CallStaticObjectMethod(cls, wait));
    ASSERT_FALSE(env->ExceptionCheck());
    const char* text = env->GetStringUTFChars(end, nullptr);
    EXPECT_STREQ(text, "refused: SendMessage: the game is not listening");
    env->ReleaseStringUTFChars(end, text);
    env->DeleteLocalRef(end);
    env->DeleteLocalRef(cls);
    EXPECT_TRUE(e.host().takeMessages().empty()) << "nothing arrives once the transport is gone";
}

TEST_F(JvmFixture, StartFailuresAreOneLineAndLeaveTheJvmUsable) {
    struct Case {
        std::string cls;
        std::vector<std::string> settings;
        std::string errorStart;
    };
    const Case cases[] = {
        {"ragbrawl/host/NoSuchActivity", {}, "host class ragbrawl/host/NoSuchActivity not found: java.lang.NoClassDefFoundError"},
        {"ragbrawl/host/RagbrawlPlayer", {}, "host class ragbrawl/host/RagbrawlPlayer has no static Object create(String[])"},
        {"ragbrawl/host/test/TestActivity", {"fail"},
         "host activity did not start: java.lang.IllegalArgumentException: this activity refuses to start"},
        {"ragbrawl/host/HostActivity", {"video=sometimes"}, "host activity did not start: java.lang.IllegalArgumentException"},
        {"ragbrawl/host/HostActivity", {"colour=red"},
         "host activity did not start: java.lang.IllegalArgumentException: unknown host setting 'colour'"},
    };
    for (const auto& c : cases) {
        std::string error = start(c.cls, c.settings);
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    ASSERT_EQ(start(), "") << "a good start after the failed ones";
    std::string error;
    EXPECT_EQ(makeJvmTransport(e.host(), {}, {}, &error), nullptr);
    EXPECT_EQ(error, "a jvm host transport is already running in this process");
    EXPECT_TRUE(e.host().callGuarded("Zero")) << "the running one is untouched";
}

// ---- the desktop host activity (the game's jar) ----

struct HostActivityFixture : JvmFixture {
    std::string startHost(std::vector<std::string> settings = {}) {
        return start("ragbrawl/host/HostActivity", std::move(settings));
    }
    void SetUp() override {
        ads::VornADManager::_instance.reset();
        ads::VornRewardManager::instance.reset();
        ads::VornRewardManager::rewardAction = nullptr;
        e.scenes().add(0, "A", nullptr);
        e.scenes().loadNow(0);
    }
    void TearDown() override {
        JvmFixture::TearDown();
        ads::VornRewardManager::instance.reset();
        ads::VornRewardManager::rewardAction = nullptr;
    }
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) e.frame(1.0 / 60);
    }
    int count(const std::string& line) const { return static_cast<int>(std::count(logged.begin(), logged.end(), line)); }
};

TEST_F(HostActivityFixture, RewardedVideoPaysOutOnlyWhenWatchedToTheEnd) {
    struct Case {
        std::string mode;
        bool rewarded;
        std::string note;  // what the game logs of the call
    };
    const Case cases[] = {
        {"watch", true, ""},
        {"skip", false, ""},
        {"fail", false, "接口：ShowVideo(String ObjectName,String Method,String CallbackValue)没有实现"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        e.host().setTransport(nullptr);
        jvm = nullptr;
        ASSERT_EQ(startHost({"video=" + c.mode}), "");
        MemoryLogSink logs(e.log());
        int rewards = 0;
        ads::VornADManager::ShowVideo(e, [&] { ++rewards; });
        EXPECT_EQ(logs.count("没有实现"), c.note.empty() ? 0 : 1);
        if (!c.note.empty()) {
            EXPECT_TRUE(logs.contains(c.note));
        }
        run(4.5);
        EXPECT_EQ(rewards, 0) << "not before the countdown ends";
        run(1.0);
        EXPECT_EQ(rewards, c.rewarded ? 1 : 0);
        run(6.0);
        EXPECT_EQ(rewards, c.rewarded ? 1 : 0) << "once";
        // A video that showed sent the game away and back, around it.
        EXPECT_EQ(aways, c.mode == "fail" ? std::vector<bool>{} : (std::vector<bool>{true, false}));
        aways.clear();
    }
}

TEST_F(HostActivityFixture, PlacementsServiceEntriesDataClearingAndExit) {
    // The pages are the game's settings; the activity keeps no address of its own.
    ASSERT_EQ(startHost({"policyUrl=https://example.org/p"}), "");
    // Every host method the game calls, in both forms; the placements take no arguments.
    for (const char* placement : {"ShowADOnPlay", "ShowADOnAnyWhere", "ShowTestNative", "ShowTestChaPing", "ShowOPPO", "ShowVIVO",
                                  "ShowADOnStart", "ShowADOnPause", "ShowADOnFinish", "ShowTestTable", "ShowOV", "ShowLoading",
                                  "ShowStart", "ShowADOnMusic", "ShowADOnRestart", "ShowWin", "MoreGame", "Policy"}) {
        EXPECT_EQ(callError(placement), "") << placement;
        EXPECT_TRUE(e.host().callGuarded(placement)) << placement;
        EXPECT_EQ(callError(placement, {"extra"}), std::string("host method ") + placement + " is not implemented");
    }
    for (const char* three : {"ShowVideo", "SetEmail", "SetMoreGame", "SetPolicy"}) {
        EXPECT_EQ(callError(three, {"Nobody", "nothing", ""}), "") << three;
        EXPECT_TRUE(e.host().callGuarded(three, {"Nobody", "nothing", ""})) << three;
        EXPECT_FALSE(e.host().callGuarded(three)) << three << " takes three arguments";
    }
    run(6.0);  // the video's callback, to nobody
    e.host().takeMessages();
    logged.clear();

    for (const char* never : {"ShowADOnSetting", "ShowADOnBack", "Show233", "ShowSanXing"})
        EXPECT_FALSE(e.host().callGuarded(never)) << never;

    EXPECT_TRUE(e.host().callGuarded("SetEmail", {"Vorn_EmailManager", "setEmail", ""}));
    EXPECT_TRUE(e.host().callGuarded("SetMoreGame", {"Vorn_MoreGameManager", "setMoreGame", ""}));
    EXPECT_TRUE(e.host().callGuarded("SetPolicy", {"Vorn_PolicyManager", "setPolicy", ""}));
    EXPECT_TRUE(e.host().callGuarded("ShowWin"));
    EXPECT_TRUE(e.host().callGuarded("Policy"));
    EXPECT_TRUE(e.host().callGuarded("MoreGame"));
    auto msgs = e.host().takeMessages();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0].object + "." + msgs[0].method + "=" + msgs[0].value, "Vorn_EmailManager.setEmail=ragbrawl.support");
    EXPECT_EQ(msgs[1].object + "." + msgs[1].method + "=" + msgs[1].value, "Vorn_MoreGameManager.setMoreGame=1");
    EXPECT_EQ(msgs[2].object + "." + msgs[2].method + "=" + msgs[2].value, "Vorn_PolicyManager.setPolicy=1");

    // Data clearing and exit reach the game at the next tick, on the main thread.
    EXPECT_TRUE(e.host().callGuarded("CleanPackageData"));
    EXPECT_TRUE(e.host().callGuarded("VelmoExit"));
    EXPECT_EQ(clears + quits, 0);
    msgs = e.host().takeMessages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].object + "." + msgs[0].method + "=" + msgs[0].value, "Vorn_LogOutButton.CleanPackageCallBack=");
    jvm->tick(0);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(quits, 1);

    EXPECT_EQ(count("host: ad card ShowWin"), 1) << "cards are logged";
    EXPECT_EQ(count("host: would open https://example.org/p in the browser"), 1);
    EXPECT_EQ(count("host: no page set for this entry"), 1) << "MoreGame without a setting";
}

}  // namespace
