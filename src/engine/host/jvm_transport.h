// The `jvm` host transport: the activity bridge as it runs on a phone, over JNI. A JVM is
// started in the process, the host activity is a Java object, host methods are looked up on
// it by name and arity and called with String arguments, and the host's messages come back
// through a registered native method from any Java thread.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/host/host.h"

namespace engine {

/// What the JVM is started with and which activity it runs.
struct JvmHostSettings {
    /// Jars and folders for the JVM's class path; empty: the host jar built with the game.
    std::vector<std::string> classPath;
    /// The activity class (JNI form, e.g. "ragbrawl/host/HostActivity"); it has a static
    /// `Object create(String[])` that builds the activity and static `tick(Object, double)` and
    /// `stop(Object)`.
    std::string activityClass = "ragbrawl/host/HostActivity";
    /// "key=value" strings handed to `create` (the stand-in reads video, videoSeconds, cardSeconds).
    std::vector<std::string> activitySettings;
    /// Extra JVM options (e.g. "-Xcheck:jni"), after the built-in ones.
    std::vector<std::string> jvmOptions;
};

/// What the activity needs of the game around it. All three run on the main thread, only from
/// `tick` (the activity may ask from any thread); what is asked after the last tick is dropped.
struct JvmHostHooks {
    std::function<void(const std::string&)> log;  ///< one line: the activity's and the JVM's own output
    std::function<void()> quit;                   ///< "VelmoExit"
    std::function<void()> clearData;              ///< "CleanPackageData": delete the preferences
    /// The activity's video covers the game (true) or is gone (false): the game goes away meanwhile.
    std::function<void(bool)> away;
};

/// The transport. One at a time per process: the JVM itself lives until the process ends
/// (a JVM cannot be started twice in one process).
class JvmTransport : public HostTransport {
public:
    std::string_view name() const override { return "jvm"; }
    /// Advances the activity's clock (cards, the video) and runs what the activity asked of the
    /// game since the last tick: log lines, quit, data clearing. Main thread, once a frame.
    virtual void tick(double realDt) = 0;
};

/// Starts the JVM (once per process) and the activity; null with a one-line `error` (if given)
/// when the JVM, the jar or the class cannot be had. `bridge` receives the host's messages and
/// must outlive the transport.
std::unique_ptr<JvmTransport> makeJvmTransport(HostBridge& bridge, JvmHostSettings settings, JvmHostHooks hooks,
                                               std::string* error);

/// The host jar built with the game (RAGBRAWL_HOST_JAR in the environment overrides it).
std::string defaultHostJar();

}  // namespace engine
