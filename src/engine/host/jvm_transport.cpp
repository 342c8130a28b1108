/*
 * Runs a Java host activity in a JVM inside this process and carries calls both ways.
 * makeJvmTransport starts or adopts the JVM, binds the bridge class, publishes the transport as
 * the route for Java's messages and then starts the activity. Outgoing calls go through invoke,
 * which finds the Java method by name and argument count. Java threads come in through the native
 * functions, which put messages and requests into queues under a lock; tick later runs the
 * requests through the hooks. The JVM and its bindings live in one Runtime that outlasts each
 * transport.
 */
#include "engine/host/jvm_transport.h"
#include "engine/core/utf8.h"

#include <dlfcn.h>
#include <jni.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include "engine/host/internal/host_lines.h"  // sanitizeHostText

#ifndef RAGBRAWL_LIBJVM
// The build's default; the environment variable of the same name overrides it in startVm.
#define RAGBRAWL_LIBJVM "libjvm.so"
#endif
#ifndef RAGBRAWL_HOST_JAR_PATH
#define RAGBRAWL_HOST_JAR_PATH "ragbrawl-host.jar"
#endif

namespace engine {

namespace {

// FindClass wants slashes between the parts, not dots.
constexpr const char* kPlayerClass = "ragbrawl/host/RagbrawlPlayer";
// Indexed by the number of arguments. A longer signature here would also need a larger `values`
// array in invoke.
constexpr const char* kSignatures[] = {"()V", "(Ljava/lang/String;)V", "(Ljava/lang/String;Ljava/lang/String;)V",
                                       "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"};

// ---- text across the bridge: UTF-8 on our side, UTF-16 on Java's ----

// Invalid UTF-8 becomes U+FFFD, one per bad byte; NUL and non-BMP characters survive (NewStringUTF's
// modified UTF-8 would mangle both).
std::u16string toUtf16(const std::string& s) {
    std::u16string out;
    // Enough room for any input: no UTF-8 sequence gives more UTF-16 units than it has bytes.
    out.reserve(s.size());
    for (char32_t cp : decodeUtf8(s)) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // Splits a character into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits
            // 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// A lone surrogate (legal in a Java string) becomes U+FFFD.
std::string toUtf8(const std::u16string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // Only a high unit followed by a low one is joined, and then both are consumed. Any other
        // surrogate goes on alone to appendUtf8, which writes U+FFFD for it.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        appendUtf8(out, c);
    }
    return out;
}

// Reads a Java string without taking a reference or pinning it.
std::string fromJava(JNIEnv* env, jstring s) {
    // The length is in UTF-16 units, and `s` must not be null: callers check first.
    const jsize n = env->GetStringLength(s);
    std::u16string buf(static_cast<std::size_t>(n), u'\0');
    if (n > 0) env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(buf.data()));
    return toUtf8(buf);
}

// Owns one JNI local reference; dropped on every way out of a scope.
template <class T = jobject>
class Local {
public:
    // `e` must belong to the current thread, as local references are valid only in the thread that
    // made them. A native thread attached to the JVM does not return into Java, so without this
    // owner its references would pile up until it detached.
    Local(JNIEnv* e, T r) : env(e), ref(r) {}
    ~Local() {
        if (ref) env->DeleteLocalRef(ref);
    }
    Local(const Local&) = delete;
    Local& operator=(const Local&) = delete;
    // Empties the source, so that the reference is deleted once when a Local moves into invoke's
    // vector.
    Local(Local&& o) noexcept : env(o.env), ref(std::exchange(o.ref, nullptr)) {}
    T get() const { return ref; }
    explicit operator bool() const { return ref != nullptr; }

private:
    JNIEnv* env;
    T ref;
};

// On failure the result is empty and a Java exception is pending; the callers test it and call
// takeException.
Local<jstring> newJavaString(JNIEnv* env, const std::string& s) {
    std::u16string u = toUtf16(s);
    return {env, env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()))};
}

// ---- the process's JVM ----

class JvmTransportImpl;

// State shared by the whole process. `mutex` is the outermost lock, with routeMutex or outputMutex
// taken inside it, and a transport's requestMutex innermost. routeMutex and outputMutex are not
// held together, and code that needs both takes them one after the other; keep it so, since JVM
// output can arrive on any thread.
struct Runtime {
    std::mutex mutex;  // creation and the bridge classes
    void* library = nullptr;
    JavaVM* vm = nullptr;
    // Set as the last but one step of bindPlayerClass, and so doubles as the mark that binding is
    // done.
    jclass player = nullptr;  // global
    jfieldID currentActivity = nullptr;
    jmethodID throwableText = nullptr;

    // The one transport the host's messages go to; guarded by routeMutex, which the natives take.
    std::mutex routeMutex;
    // Not owned: the transport's destructor clears it under routeMutex before anything else is
    // torn down.
    JvmTransportImpl* route = nullptr;
    bool transportAlive = false;  // main thread only, with mutex

    // The JVM's own output, cut into lines; lines without a transport wait in `orphans`.
    std::mutex outputMutex;
    // The end of the output so far that has no newline yet; the JVM may print one line in several
    // pieces.
    std::string partial;
    std::vector<std::string> orphans;
};

Runtime& runtime() {
    // Never destroyed: JVM threads may still print or send during exit.
    static Runtime* r = new Runtime;
    return *r;
}

void deliverVmLine(std::string line);

// Called by the JVM in place of vfprintf, on whichever thread prints. Gathers the pieces into
// lines and returns the length as vfprintf would.
jint JNICALL vmOutput(FILE*, const char* format, va_list args) {
    char buf[1024];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(buf, sizeof buf, format, copy);
    va_end(copy);
    if (n < 0) return 0;
    // vsnprintf returns the length it wanted, not what it wrote: for 1500 characters the buffer
    // holds 1023, and min() keeps the copy inside it.
    std::string text(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
    std::vector<std::string> lines;
    {
        Runtime& rt = runtime();
        std::lock_guard lock(rt.outputMutex);
        rt.partial += text;
        std::size_t nl;
        while ((nl = rt.partial.find('\n')) != std::string::npos) {
            lines.push_back(rt.partial.substr(0, nl));
            rt.partial.erase(0, nl + 1);
        }
    }
    // Delivered after the lock is released, because deliverVmLine may take outputMutex again and a
    // std::mutex cannot be taken twice by one thread.
    for (auto& l : lines) deliverVmLine(std::move(l));
    return n;
}

// Null gives no words, so the result of getenv can be passed straight in. There is no quoting: a
// single word cannot contain a space.
std::vector<std::string> splitWords(const char* s) {
    std::vector<std::string> out;
    if (!s) return out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Under AddressSanitizer the JVM's own SIGSEGV use (null checks, safepoints) must reach the JVM,
// and LSan's scan of JVM threads' dynamic TLS faults; say so instead of crashing.
#if defined(__SANITIZE_ADDRESS__)
// A program may compile its sanitizer settings in; the environment's come after them.
extern "C" const char* __asan_default_options() __attribute__((weak));
// Weak, so the address is null when the program defines no such function; `settings` below tests
// for that.
extern "C" const char* __lsan_default_options() __attribute__((weak));
#endif

// Tells why the JVM cannot run under the present sanitizer settings; empty when it can, and in
// builds without AddressSanitizer.
std::string sanitizerProblem() {
#if defined(__SANITIZE_ADDRESS__)
    auto settings = [](const char* (*builtIn)(), const char* var) {
        std::string s = builtIn ? builtIn() : "";
        if (const char* v = std::getenv(var)) s += std::string(":") + v;
        // The leading colon lets the search below find the first flag like the others. With
        // handle_segv=1 built in and handle_segv=0 in the environment the text is
        // ":handle_segv=1:handle_segv=0", and the last mention gives "0".
        return ":" + s;
    };
    // The last mention of a flag wins, as the sanitizers read them.
    auto last = [](const std::string& s, const std::string& flag) -> std::string {
        auto at = s.rfind(":" + flag + "=");
        if (at == std::string::npos) return {};
        auto from = at + flag.size() + 2;
        return s.substr(from, s.find(':', from) - from);
    };
    const std::string asan = settings(__asan_default_options, "ASAN_OPTIONS");
    const std::string lsan = settings(__lsan_default_options, "LSAN_OPTIONS");
    if (last(asan, "handle_segv") != "0")
        return "under AddressSanitizer the JVM needs ASAN_OPTIONS to hold handle_segv=0 (it handles SIGSEGV itself)";
    // Either setting will do: with leak detection off, the TLS scan does not happen. A flag that
    // is not mentioned counts as not being 0.
    if (last(asan, "detect_leaks") != "0" && last(lsan, "use_tls") != "0")
        return "under LeakSanitizer the JVM needs LSAN_OPTIONS to hold use_tls=0 (its threads' TLS cannot be scanned)";
#endif
    return {};
}

// Returns an empty string on success, otherwise the reason. The caller holds rt.mutex. Once a JVM
// runs, later calls return at once, so their class path and options have no effect.
std::string startVm(Runtime& rt, const JvmHostSettings& settings) {
    if (rt.vm) return {};
    if (auto why = sanitizerProblem(); !why.empty()) return why;
    std::vector<std::string> classPath = settings.classPath;
    if (classPath.empty()) classPath.push_back(defaultHostJar());
    std::string joined;
    for (const auto& p : classPath) {
        std::error_code ec;
        // Checked here because the JVM passes over missing entries silently, and the mistake would
        // show up only as a class not found.
        if (!std::filesystem::exists(p, ec)) return "host class path entry " + sanitizeHostText(p) + " does not exist";
        // A colon separates class path entries, so such a path would be split in two.
        if (p.find(':') != std::string::npos) return "host class path entry " + sanitizeHostText(p) + " contains ':'";
        if (!joined.empty()) joined += ':';
        joined += p;
    }

    const char* libPath = std::getenv("RAGBRAWL_LIBJVM");
    if (!libPath || !*libPath) libPath = RAGBRAWL_LIBJVM;
    // The handle is kept even if a later step fails, and another attempt uses it again.
    if (!rt.library) rt.library = ::dlopen(libPath, RTLD_NOW | RTLD_LOCAL);
    if (!rt.library) return std::string("cannot load the JVM library ") + libPath + ": " + ::dlerror();
    using CreatedVms = jint(JNICALL*)(JavaVM**, jsize, jsize*);
    using CreateVm = jint(JNICALL*)(JavaVM**, void**, void*);
    auto created = reinterpret_cast<CreatedVms>(::dlsym(rt.library, "JNI_GetCreatedJavaVMs"));
    auto create = reinterpret_cast<CreateVm>(::dlsym(rt.library, "JNI_CreateJavaVM"));
    if (!created || !create) return std::string(libPath) + " is not a JVM library";

    // A JVM someone else started in this process serves as it is.
    JavaVM* existing = nullptr;
    jsize count = 0;
    // An adopted JVM keeps its own class path and options, and its output does not pass through
    // vmOutput.
    if (created(&existing, 1, &count) == JNI_OK && count > 0) {
        rt.vm = existing;
        return {};
    }

    std::vector<std::string> texts = {
        "-Djava.class.path=" + joined,
        "-Xrs",                       // the game keeps SIGINT/SIGTERM/SIGQUIT
        "-Xmx64m",                    // the activity holds a few strings
        "-XX:+UseSerialGC",           // no GC threads to speak of
        "-XX:TieredStopAtLevel=1",    // quick start; the host's methods are tiny
        "-Xshare:auto",
    };
    // These follow the defaults and the environment's follow these, so a repeated setting such as
    // -Xmx is decided by the last one given.
    for (const auto& o : settings.jvmOptions) texts.push_back(o);
    for (auto& o : splitWords(std::getenv("RAGBRAWL_JVM_OPTIONS"))) texts.push_back(std::move(o));
    std::vector<JavaVMOption> options;
    // Pointers into `texts` are taken only now that it is complete; a later push_back could move
    // the strings and leave them dangling.
    for (auto& t : texts) options.push_back({t.data(), nullptr});
    // "vfprintf" is not a command-line option but a name the JNI defines for hooking the JVM's
    // output.
    options.push_back({const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&vmOutput)});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_10;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    // An option the JVM does not know makes the start fail instead of being ignored.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jint rc = create(&vm, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK) {
        std::string why = "could not start the JVM (JNI error " + std::to_string(rc) + ")";
        std::lock_guard lock(rt.outputMutex);
        // No route is set at this point, so what the JVM printed while failing has gathered in
        // `orphans`; its first line joins the error text.
        if (!rt.orphans.empty()) why += ": " + sanitizeHostText(rt.orphans.front());
        rt.orphans.clear();
        return why;
    }
    rt.vm = vm;
    return {};
}

// A JNIEnv belongs to one thread, so it is fetched for each use and not stored. A thread new to
// the JVM is attached as a daemon, which does not hold up the JVM's shutdown. Null means it could
// not be attached; rt.vm must be set.
JNIEnv* currentEnv(Runtime& rt) {
    JNIEnv* env = nullptr;
    jint rc = rt.vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_10);
    if (rc == JNI_EDETACHED) rc = rt.vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr);
    return rc == JNI_OK ? env : nullptr;
}

// Clears the pending exception and describes it in one line.
std::string takeException(JNIEnv* env) {
    // The reference is taken before clearing, as toString may not be called while an exception is
    // pending.
    Local<jthrowable> ex(env, env->ExceptionOccurred());
    env->ExceptionClear();
    std::string text = "a Java exception";
    if (ex && runtime().throwableText) {
        Local<jstring> s(env, static_cast<jstring>(env->CallObjectMethod(ex.get(), runtime().throwableText)));
        // toString runs Java code and may throw as well; that second exception is cleared and the
        // general text stays.
        if (env->ExceptionCheck())
            env->ExceptionClear();
        else if (s)
            text = fromJava(env, s.get());
    }
    return sanitizeHostText(text);
}

void JNICALL nativeSendMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring value);
void JNICALL nativeLog(JNIEnv* env, jclass, jstring line);
void JNICALL nativeQuit(JNIEnv* env, jclass);
void JNICALL nativeClearData(JNIEnv* env, jclass);
void JNICALL nativeAway(JNIEnv* env, jclass, jboolean away);

// Looks up what the process needs once. A failure at any step leaves rt.player null, so the next
// transport goes through all of them again.
std::string bindPlayerClass(Runtime& rt, JNIEnv* env) {
    if (rt.player) return {};
    Local<jclass> cls(env, env->FindClass(kPlayerClass));
    if (!cls) return "host class " + std::string(kPlayerClass) + " not found: " + takeException(env);
    jfieldID field = env->GetStaticFieldID(cls.get(), "currentActivity", "Ljava/lang/Object;");
    if (!field) return std::string(kPlayerClass) + ".currentActivity: " + takeException(env);
    // Names and descriptors must match the native methods the Java class declares, or
    // RegisterNatives fails.
    const JNINativeMethod natives[] = {
        {const_cast<char*>("SendMessage"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&nativeSendMessage)},
        {const_cast<char*>("log"), const_cast<char*>("(Ljava/lang/String;)V"), reinterpret_cast<void*>(&nativeLog)},
        {const_cast<char*>("quitGame"), const_cast<char*>("()V"), reinterpret_cast<void*>(&nativeQuit)},
        {const_cast<char*>("clearGameData"), const_cast<char*>("()V"), reinterpret_cast<void*>(&nativeClearData)},
        {const_cast<char*>("gameAway"), const_cast<char*>("(Z)V"), reinterpret_cast<void*>(&nativeAway)},
    };
    if (env->RegisterNatives(cls.get(), natives, static_cast<jint>(std::size(natives))) != JNI_OK)
        return "cannot register the host bridge's native methods: " + takeException(env);
    Local<jclass> throwable(env, env->FindClass("java/lang/Throwable"));
    if (!throwable) return "java.lang.Throwable: " + takeException(env);
    rt.throwableText = env->GetMethodID(throwable.get(), "toString", "()Ljava/lang/String;");
    if (!rt.throwableText) return "Throwable.toString: " + takeException(env);
    // The local reference ends with this function. The global one keeps the class loaded, and with
    // it the field id stays valid.
    rt.player = static_cast<jclass>(env->NewGlobalRef(cls.get()));
    rt.currentActivity = field;
    return {};
}

// The exception is only marked as pending; Java sees it when the native function returns, so
// callers do so without further JNI work. If the class is not found, FindClass's own error is
// pending instead.
void throwJava(JNIEnv* env, const char* cls, const std::string& text) {
    Local<jclass> c(env, env->FindClass(cls));
    if (c) env->ThrowNew(c.get(), text.c_str());
}

// ---- the transport ----

class JvmTransportImpl final : public JvmTransport {
public:
    JvmTransportImpl(HostBridge& b, JvmHostHooks h) : bridge(b), hooks(std::move(h)) {}
    ~JvmTransportImpl() override;

    std::string start(JNIEnv* env, const JvmHostSettings& settings);
    void invoke(HostBridge&, const std::string& method, const std::vector<std::string>& args) override;
    void tick(double realDt) override;

    // From any thread, with the route lock held.
    void post(HostMessage m) { bridge.postMessage(std::move(m)); }
    struct Request {
        enum Kind { Log, VmLog, Quit, ClearData, Away, Back } kind;
        std::string text;
    };
    // Queues a request for the next tick, from any thread. At the limit one notice is added and
    // further log lines are dropped, while quit, clear and away requests still get in, so a flood
    // of logging cannot swallow them.
    void ask(Request r) {
        std::lock_guard lock(requestMutex);
        // A host that floods the log between two frames loses the excess, not the game its memory.
        if (requests.size() >= kMaxRequests) {
            if (!dropping) requests.push_back({Request::Log, "host: too many host requests in one frame; dropping some"});
            dropping = true;
            if (r.kind == Request::Log || r.kind == Request::VmLog) return;
        }
        requests.push_back(std::move(r));
    }

private:
    jmethodID lookup(JNIEnv* env, jclass cls, const std::string& method, std::size_t arity);
    void runRequests();
    void logRequest(const Request& r) {
        if (hooks.log) hooks.log(r.kind == Request::VmLog ? "jvm: " + r.text : r.text);
    }
    static constexpr std::size_t kMaxRequests = 10000;

    HostBridge& bridge;
    JvmHostHooks hooks;
    // Null until start has succeeded that far; the destructor uses these two to decide what has to
    // be undone.
    jclass factory = nullptr;  // global: the activity class named in the settings
    jobject activity = nullptr;  // global: the activity this transport started
    jmethodID tickId = nullptr, stopId = nullptr;
    // Method ids of the class the current activity had at the last call, by name and arity.
    jclass methodsOf = nullptr;  // global
    // Holds null for a method the class lacks, so a missing one is not looked up again on each
    // call.
    std::map<std::pair<std::string, std::size_t>, jmethodID, std::less<>> methods;
    std::mutex requestMutex;
    std::vector<Request> requests;
    bool dropping = false;
};

// Creates the activity and returns an empty string, or the reason it failed. Whatever was set
// before a failure is released by the destructor. Must run without rt.mutex, since Java code runs
// in here and the destructor takes that lock.
std::string JvmTransportImpl::start(JNIEnv* env, const JvmHostSettings& settings) {
    std::string name = settings.activityClass;
    for (auto& c : name)
        if (c == '.') c = '/';
    Local<jclass> cls(env, env->FindClass(name.c_str()));
    if (!cls) return "host class " + sanitizeHostText(name) + " not found: " + takeException(env);
    jmethodID create = env->GetStaticMethodID(cls.get(), "create", "([Ljava/lang/String;)Ljava/lang/Object;");
    if (!create) return "host class " + name + " has no static Object create(String[]): " + takeException(env);
    tickId = env->GetStaticMethodID(cls.get(), "tick", "(Ljava/lang/Object;D)V");
    if (!tickId) return "host class " + name + " has no static tick(Object, double): " + takeException(env);
    stopId = env->GetStaticMethodID(cls.get(), "stop", "(Ljava/lang/Object;)V");
    if (!stopId) return "host class " + name + " has no static stop(Object): " + takeException(env);

    Local<jclass> stringClass(env, env->FindClass("java/lang/String"));
    if (!stringClass) return "java.lang.String: " + takeException(env);
    // The activity's own settings from the environment come last, so they win (tests, QA).
    std::vector<std::string> given = settings.activitySettings;
    for (auto& w : splitWords(std::getenv("RAGBRAWL_HOST_SETTINGS"))) given.push_back(std::move(w));
    Local<jobjectArray> array(env, env->NewObjectArray(static_cast<jsize>(given.size()), stringClass.get(), nullptr));
    if (!array) return "cannot pass the host settings: " + takeException(env);
    for (std::size_t i = 0; i < given.size(); ++i) {
        // Released at the end of each turn; the array holds its own reference to the string.
        Local<jstring> s = newJavaString(env, given[i]);
        if (!s) return "cannot pass the host settings: " + takeException(env);
        env->SetObjectArrayElement(array.get(), static_cast<jsize>(i), s.get());
        if (env->ExceptionCheck()) return "cannot pass the host settings: " + takeException(env);
    }
    // The activity's code runs inside this call and may already log or send messages, as the route
    // is set before start.
    Local<jobject> made(env, env->CallStaticObjectMethod(cls.get(), create, array.get()));
    // Asked before looking at `made`, because the result means nothing while an exception is
    // pending.
    if (env->ExceptionCheck()) return "host activity did not start: " + takeException(env);
    if (!made) return "host activity did not start: create returned null";
    factory = static_cast<jclass>(env->NewGlobalRef(cls.get()));
    activity = env->NewGlobalRef(made.get());
    if (!factory || !activity) return "out of JNI global references";
    // invoke reads this field at each call, so the activity stored here is the one that receives
    // host calls from now on.
    env->SetStaticObjectField(runtime().player, runtime().currentActivity, activity);
    return {};
}

JvmTransportImpl::~JvmTransportImpl() {
    Runtime& rt = runtime();
    {
        // From here on a message from a Java thread is refused, not sent into a gone bridge.
        std::lock_guard lock(rt.routeMutex);
        if (rt.route == this) rt.route = nullptr;
    }
    if (JNIEnv* env = rt.vm ? currentEnv(rt) : nullptr) {
        if (activity) {
            // Runs after the route is closed, so a message sent from stop meets an
            // IllegalStateException. Skipped when start failed before there was an activity.
            env->CallStaticVoidMethod(factory, stopId, activity);
            if (env->ExceptionCheck()) ask({Request::Log, "host: stopping the activity failed: " + takeException(env)});
            Local<jobject> now(env, env->GetStaticObjectField(rt.player, rt.currentActivity));
            // Cleared only if it still holds this activity; one that Java code has put there since
            // is left alone.
            if (now && env->IsSameObject(now.get(), activity)) env->SetStaticObjectField(rt.player, rt.currentActivity, nullptr);
            env->DeleteGlobalRef(activity);
        }
        if (factory) env->DeleteGlobalRef(factory);
        if (methodsOf) env->DeleteGlobalRef(methodsOf);
    }
    // Requests not yet run by a tick go unheard: the hooks may point into a game being torn down.
    std::lock_guard lockCreate(rt.mutex);
    // Comes last, so that a new transport is refused until this one has let go of the JVM objects.
    rt.transportAlive = false;
}

// A name the JVM could take for another (cut at a NUL, a descriptor, a non-BMP character that its
// modified UTF-8 spells differently) is no host method at all.
bool plainMethodName(const std::string& name) {
    // The length 9 is given because the list ends in a NUL that counts as one of the refused
    // characters; without it the view would stop before the NUL.
    if (name.empty() || name.find_first_of(std::string_view(".;[/<>()\0", 9)) != std::string::npos) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c >= 0xF0) return false;
    // A broken byte comes back as the three bytes of U+FFFD, so the round trip no longer equals
    // the name.
    return toUtf8(toUtf16(name)) == name;  // valid UTF-8
}

// Returns null when there is no such method. `arity` indexes kSignatures, so invoke checks the
// argument count before calling.
jmethodID JvmTransportImpl::lookup(JNIEnv* env, jclass cls, const std::string& method, std::size_t arity) {
    if (!plainMethodName(method)) return nullptr;
    if (!methodsOf || !env->IsSameObject(cls, methodsOf)) {
        // Another activity class took over: the ids of the old one do not apply.
        if (methodsOf) env->DeleteGlobalRef(methodsOf);
        // A global reference, because the cache outlives the local `cls` of this call.
        methodsOf = static_cast<jclass>(env->NewGlobalRef(cls));
        methods.clear();
    }
    auto key = std::make_pair(method, arity);
    if (auto it = methods.find(key); it != methods.end()) return it->second;
    jmethodID id = env->GetMethodID(cls, method.c_str(), kSignatures[arity]);
    if (!id) env->ExceptionClear();  // NoSuchMethodError: the host lacks it, remembered as such
    methods.emplace(std::move(key), id);
    return id;
}

void JvmTransportImpl::invoke(HostBridge&, const std::string& method, const std::vector<std::string>& args) {
    Runtime& rt = runtime();
    JNIEnv* env = currentEnv(rt);
    if (!env) throw HostCallError("cannot reach the JVM from this thread: " + method + " not called");
    // Must precede the lookup and the loop below: the count indexes kSignatures, and `values` has
    // room for three.
    if (args.size() >= std::size(kSignatures)) throw HostCallError("host method " + method + " takes at most 3 arguments");
    // The two bridge handles: the player class and the activity it holds, both released on every way out.
    Local<jclass> player(env, static_cast<jclass>(env->NewLocalRef(rt.player)));
    Local<jobject> current(env, env->GetStaticObjectField(player.get(), rt.currentActivity));
    if (!current) throw HostCallError("no host activity: cannot call " + method);
    // The object's actual class, so methods are found on whatever activity is current, not just on
    // the class named in the settings.
    Local<jclass> cls(env, env->GetObjectClass(current.get()));
    jmethodID id = lookup(env, cls.get(), method, args.size());
    if (!id) throw HostCallError("host method " + sanitizeHostText(method) + " is not implemented");
    // Owns the Java strings until the call has returned; `values` merely borrows them.
    std::vector<Local<jstring>> strings;
    strings.reserve(args.size());
    jvalue values[3] = {};
    for (std::size_t i = 0; i < args.size(); ++i) {
        strings.push_back(newJavaString(env, args[i]));
        if (!strings.back()) throw HostCallError("host method " + method + ": cannot pass argument: " + takeException(env));
        values[i].l = strings.back().get();
    }
    // Runs the Java method on this thread and waits for it. A Java exception is cleared by
    // takeException and goes on as a HostCallError.
    env->CallVoidMethodA(current.get(), id, values);
    if (env->ExceptionCheck()) throw HostCallError("host method " + method + " threw " + takeException(env));
}

// The activity's clock runs first, so what it asks for during this tick is carried out in the same
// tick, as is the log line for a failed clock. Needs a transport whose start succeeded.
void JvmTransportImpl::tick(double realDt) {
    Runtime& rt = runtime();
    if (JNIEnv* env = currentEnv(rt)) {
        env->CallStaticVoidMethod(factory, tickId, activity, static_cast<jdouble>(realDt));
        if (env->ExceptionCheck()) ask({Request::Log, "host: the activity's clock failed: " + takeException(env)});
    }
    runRequests();
}

void JvmTransportImpl::runRequests() {
    std::vector<Request> take;
    {
        std::lock_guard lock(requestMutex);
        // The queue is emptied by a swap and the hooks run without the lock, so a hook that leads
        // to a new request does not deadlock; that request waits for the next tick.
        take.swap(requests);
        dropping = false;
    }
    for (auto& r : take) {
        switch (r.kind) {
            case Request::Log:
            case Request::VmLog:
                logRequest(r);
                break;
            case Request::Quit:
                if (hooks.quit) hooks.quit();
                break;
            case Request::ClearData:
                if (hooks.clearData) hooks.clearData();
                break;
            case Request::Away:
            case Request::Back:
                if (hooks.away) hooks.away(r.kind == Request::Away);
                break;
        }
    }
}

// Hands one line of JVM output to the transport, or keeps it for the next one. Callers must hold
// neither routeMutex nor outputMutex.
void deliverVmLine(std::string line) {
    Runtime& rt = runtime();
    {
        std::lock_guard lock(rt.routeMutex);
        if (rt.route) {
            rt.route->ask({JvmTransportImpl::Request::VmLog, sanitizeHostText(line)});
            return;
        }
    }
    std::lock_guard lock(rt.outputMutex);
    // The first 64 lines are kept and later ones dropped, so the earliest stays available for
    // startVm's error text.
    if (rt.orphans.size() < 64) rt.orphans.push_back(std::move(line));
}

// The natives run on whatever Java thread calls them; they touch only queues.
bool readArg(JNIEnv* env, jstring s, const char* what, std::string& out) {
    // False means an exception is pending, and the caller must return to Java at once.
    if (!s) {
        throwJava(env, "java/lang/NullPointerException", std::string("SendMessage: ") + what + " is null");
        return false;
    }
    out = fromJava(env, s);
    return true;
}

template <class F>
void withRoute(JNIEnv* env, const char* what, F f) {
    Runtime& rt = runtime();
    {
        // Held while `f` runs. The destructor takes the same lock first, so the transport cannot
        // go away under `f`. Keep `f` to queueing: a call into Java could make the JVM print,
        // which would wait for this lock.
        std::lock_guard lock(rt.routeMutex);
        if (rt.route) {
            f(*rt.route);
            return;
        }
    }
    // Thrown outside the lock: the JVM's checks may print, and its output takes the lock too.
    throwJava(env, "java/lang/IllegalStateException", std::string(what) + ": the game is not listening");
}

void JNICALL nativeSendMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring value) {
    HostMessage m;
    // The || stops at the first null argument, so no further string is read with an exception
    // pending.
    if (!readArg(env, object, "object", m.object) || !readArg(env, method, "method", m.method) ||
        !readArg(env, value, "value", m.value))
        return;
    // The value may be empty, but a message without an object or a method could not be delivered.
    if (m.object.empty() || m.method.empty()) {
        throwJava(env, "java/lang/IllegalArgumentException", "SendMessage: empty object or method name");
        return;
    }
    withRoute(env, "SendMessage", [&](JvmTransportImpl& t) { t.post(std::move(m)); });
}

void JNICALL nativeLog(JNIEnv* env, jclass, jstring line) {
    // Converted and shortened before the lock is taken, which keeps the time under it short.
    std::string text = line ? sanitizeHostText(fromJava(env, line)) : "(null)";
    withRoute(env, "log", [&](JvmTransportImpl& t) { t.ask({JvmTransportImpl::Request::Log, std::move(text)}); });
}

void JNICALL nativeQuit(JNIEnv* env, jclass) {
    withRoute(env, "quitGame", [](JvmTransportImpl& t) { t.ask({JvmTransportImpl::Request::Quit, {}}); });
}

void JNICALL nativeClearData(JNIEnv* env, jclass) {
    withRoute(env, "clearGameData", [](JvmTransportImpl& t) { t.ask({JvmTransportImpl::Request::ClearData, {}}); });
}

void JNICALL nativeAway(JNIEnv* env, jclass, jboolean away) {
    withRoute(env, "gameAway", [away](JvmTransportImpl& t) {
        t.ask({away ? JvmTransportImpl::Request::Away : JvmTransportImpl::Request::Back, {}});
    });
}

}  // namespace

std::string defaultHostJar() {
    // A variable that is set but empty counts as not set.
    if (const char* j = std::getenv("RAGBRAWL_HOST_JAR"); j && *j) return j;
    return RAGBRAWL_HOST_JAR_PATH;
}

// Returns null with the reason in `error`, if given. At most one transport lives at a time. It
// keeps a reference to `bridge`, which must therefore outlive it. Afterwards the JVM stays up for
// the next transport.
std::unique_ptr<JvmTransport> makeJvmTransport(HostBridge& bridge, JvmHostSettings settings, JvmHostHooks hooks,
                                               std::string* error) {
    Runtime& rt = runtime();
    auto fail = [&](std::string why) -> std::unique_ptr<JvmTransport> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // A unique_lock because it has to be released before start, earlier than the end of the scope.
    std::unique_lock lock(rt.mutex);
    if (rt.transportAlive) return fail("a jvm host transport is already running in this process");
    if (auto why = startVm(rt, settings); !why.empty()) return fail(why);
    JNIEnv* env = currentEnv(rt);
    if (!env) return fail("cannot attach this thread to the JVM");
    if (auto why = bindPlayerClass(rt, env); !why.empty()) return fail(why);

    auto t = std::make_unique<JvmTransportImpl>(bridge, std::move(hooks));
    // Set once the object exists, since its destructor is what resets the flag, also after a
    // failed start.
    rt.transportAlive = true;
    {
        // Messages the activity sends while it starts already have somewhere to go.
        std::lock_guard routeLock(rt.routeMutex);
        rt.route = t.get();
    }
    {
        std::lock_guard out(rt.outputMutex);
        // Output from before this transport is queued and reaches the log hook at the first tick.
        for (auto& l : rt.orphans) t->ask({JvmTransportImpl::Request::VmLog, std::move(l)});
        rt.orphans.clear();
    }
    lock.unlock();  // the destructor of a failed start takes it again
    // On failure `t` is destroyed on the way out, which closes the route and clears
    // transportAlive, so another attempt can be made.
    if (auto why = t->start(env, settings); !why.empty()) return fail(why);
    return t;
}

}  // namespace engine
