// Files written as one step. The C library's fsync, rename and unlink are wrapped in this
// program only, to see the order of the steps and to plant a link in the middle of a write.
#include "engine/core/internal/files.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Null except during a watched write. The wrappers test it first, so file calls made outside that
// span pass through unrecorded.
std::vector<std::string>* journal = nullptr;      // the steps taken while a test watches
std::function<void(const char*)> afterUnlink;     // runs once a watched unlink is done

// fsync is handed a bare number, so the kernel's link for that descriptor is read to get a path
// that can be compared. readlink writes no terminator, so the string is built from the returned
// length; if it fails, the number itself is recorded.
std::string pathOf(int fd) {
    char buf[PATH_MAX] = {};
    ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "fd " + std::to_string(fd);
}

// RTLD_NEXT searches past this program, which is how a wrapper reaches the C library's function.
// Calling it by its plain name would enter the wrapper again without end.
template <class F>
F real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    static auto next = real<int (*)(int)>("fsync");
    if (journal) journal->push_back("fsync " + pathOf(fd));
    return next(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
    static auto next = real<int (*)(const char*, const char*)>("rename");
    // Recorded before the call, so a rename that then fails is in the journal too.
    if (journal) journal->push_back(std::string("rename ") + from + " -> " + to);
    return next(from, to);
}

extern "C" int unlink(const char* path) noexcept {
    static auto next = real<int (*)(const char*)>("unlink");
    int r = next(path);
    // The hook is emptied before it runs, so it fires once even if it or a later clean-up unlinks
    // again. It runs whatever the unlink returned, so a path with nothing to remove still triggers
    // it.
    if (journal && afterUnlink) std::exchange(afterUnlink, nullptr)(path);
    return r;
}

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class AtomicWrite : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs this string's own writable buffer.
        std::string tmpl = (fs::temp_directory_path() / "ragbrawl-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        // The links under /proc hold resolved paths. If the temporary folder is reached through a
        // link, the expected steps match only after the same resolving.
        dir = fs::canonical(tmpl);
        target = dir / "prefs.json";
        staging = engine::stagingPath(target);
        victim = dir / "victim";
        std::ofstream(victim) << "keep";
    }
    void TearDown() override {
        // Cleared before the folder goes, so the clean-up is not recorded and no hook keeps
        // references into a finished test.
        journal = nullptr;
        afterUnlink = nullptr;
        fs::remove_all(dir);
    }
    /// Writes `data` while the steps are written down.
    std::string write(const std::string& data) {
        steps.clear();
        journal = &steps;
        std::string why = engine::writeFileAtomically(target, data);
        journal = nullptr;
        return why;
    }
    fs::path dir, target, staging, victim;
    std::vector<std::string> steps;
};

TEST_F(AtomicWrite, GoesThroughAStagingFileFlushedBeforeItsRename) {
    std::ofstream(target) << "old";
    ASSERT_EQ(write("{\"Music\": 1}\n"), "");
    EXPECT_EQ(slurp(target), "{\"Music\": 1}\n");
    // symlink_status looks at the link itself, so a dangling link left behind would count as
    // existing; plain exists would miss it.
    EXPECT_FALSE(fs::exists(fs::symlink_status(staging)));
    // The data reaches the disk before the name points at it, and the rename is made to last.
    EXPECT_EQ(steps, (std::vector<std::string>{"fsync " + staging.string(),
                                               "rename " + staging.string() + " -> " + target.string(),
                                               "fsync " + dir.string()}));
}

TEST_F(AtomicWrite, NeverWritesThroughALinkAtTheStagingPathOrTheTarget) {
    struct Case { const char* what; fs::path link; fs::path to; };
    for (Case c : {Case{"a link left at the staging path", staging, victim},
                   Case{"a dangling link at the staging path", staging, dir / "ghost"},
                   Case{"a link at the target", target, victim}}) {
        SCOPED_TRACE(c.what);
        // The previous case left a regular file here, and create_symlink throws when the name is
        // taken.
        fs::remove(target);
        fs::create_symlink(c.to, c.link);
        ASSERT_EQ(write("new"), "");
        EXPECT_EQ(slurp(victim), "keep");
        // Creating a file through the dangling link would make its destination appear.
        EXPECT_FALSE(fs::exists(dir / "ghost"));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
        EXPECT_EQ(slurp(target), "new");
        EXPECT_FALSE(fs::exists(fs::symlink_status(staging)));
    }
}

TEST_F(AtomicWrite, RefusesALinkPlantedBetweenClearingTheStagingPathAndCreatingIt) {
    std::ofstream(target) << "old";
    afterUnlink = [&](const char* path) {
        if (path == staging.string()) fs::create_symlink(victim, staging);  // someone races the write
    };
    // The hook depends on the journal being set, so this has to go through write() and not
    // straight to the engine.
    std::string why = write("new");
    EXPECT_NE(why.find("cannot create " + staging.string()), std::string::npos) << why;
    EXPECT_EQ(slurp(victim), "keep");
    EXPECT_EQ(slurp(target), "old");
}

TEST_F(AtomicWrite, AFailureLeavesTheTargetAsItWasAndNoStagingFile) {
    struct Case { const char* what; fs::path target; const char* mentions; };
    // The two cases fail at different points: this one at the rename, when a staging file already
    // exists and must be removed, the other when the staging file is created.
    fs::create_directories(dir / "busy" / "inside");  // a folder that is not empty cannot be renamed over
    for (Case c : {Case{"the target is a folder", dir / "busy", "directory"},
                   Case{"no such folder", dir / "missing" / "prefs.json", "cannot create"}}) {
        SCOPED_TRACE(c.what);
        std::string why = engine::writeFileAtomically(c.target, "new");
        EXPECT_NE(why.find(c.mentions), std::string::npos) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos);
        EXPECT_FALSE(fs::exists(fs::symlink_status(engine::stagingPath(c.target))));
    }
    EXPECT_TRUE(fs::is_directory(dir / "busy" / "inside"));
}

}  // namespace
