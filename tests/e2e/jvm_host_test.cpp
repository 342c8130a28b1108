// The game on the jvm host: the activity runs in a real JVM and is reached over JNI.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "automation_client.h"

namespace {

#ifdef RAGBRAWL_HAVE_JVM
// What a sanitized process with a JVM in it needs (explained in tests/engine/host/jvm_test.cpp);
// without sanitizers these do nothing. print_suppressions=0 leaves stderr to the game, and
// -Xcheck:jni makes the JVM report any JNI misuse.
void jvmEnvironment() {
    ::setenv("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1:handle_segv=0:allow_user_segv_handler=1", 1);
    ::setenv("LSAN_OPTIONS", "use_tls=0:print_suppressions=0:suppressions=" JVM_LSAN_SUPP, 1);
    ::setenv("RAGBRAWL_JVM_OPTIONS", "-Xcheck:jni", 1);
}

TEST(JvmHost, TheBotDemoWinsEveryLevel) {
    jvmEnvironment();
    auto r = e2e::run({"--headless", "--bot", "--host", "jvm"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (int level = 1; level <= 6; ++level)
        EXPECT_NE(r.out.find("level " + std::to_string(level) + ": won in "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("summary: 6/6 won in "), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("jvm: "), std::string::npos) << "the JVM reported something:\n" << r.err;
}

TEST(JvmHost, AHostThatCannotStartIsOneLineAndExitTwo) {
    jvmEnvironment();
    ::setenv("RAGBRAWL_HOST_JAR", "/nonexistent/ragbrawl-host.jar", 1);
    auto r = e2e::run({"--headless", "--host", "jvm", "--frames", "1"});
    ::unsetenv("RAGBRAWL_HOST_JAR");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "ragbrawl: host class path entry /nonexistent/ragbrawl-host.jar does not exist\n");
}
#endif

}  // namespace
