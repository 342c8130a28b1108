// A save that did not reach the disk is an error the caller sees: the reply to `quit` and the
// exit status of the automation server and of the demo.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "automation_client.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path dir;
    explicit Folder(const std::string& tag) : dir(fs::temp_directory_path() / ("ragbrawl-" + tag + "-" + std::to_string(getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The data folder's lock held by another process (flock on the folder), as a second game
// stuck in its save would.
struct HeldLock {
    int fd = -1;
    explicit HeldLock(const fs::path& dir) : fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ADD_FAILURE() << "cannot lock " << dir;
    }
    ~HeldLock() {
        if (fd >= 0) ::close(fd);
    }
};

enum class Why { LockHeld, FolderImpossible };

TEST(FailedSave, QuitRepliesNotOkWithTheReasonAndTheServerExitsNonZero) {
    struct Case { Why why; const char* reason; };
    for (const Case& c : {Case{Why::LockHeld, "another game holds the data folder's lock"}, Case{Why::FolderImpossible, "cannot create"}}) {
        SCOPED_TRACE(c.reason);
        Folder f("failedsave");
        fs::path data = f.dir;
        std::unique_ptr<HeldLock> lock;
        if (c.why == Why::FolderImpossible) {
            std::ofstream(f.dir / "file") << "not a folder";
            data = f.dir / "file" / "data";
        }
        e2e::AutomationClient game({}, data);
        engine::Value set = game.request(R"({"cmd":"prefs_set","key":"levelmanager","value":4})");
        ASSERT_TRUE(set.find("ok")->asBool()) << set.dump();
        if (c.why == Why::LockHeld) lock = std::make_unique<HeldLock>(data);
        engine::Value quit = game.request(R"({"cmd":"quit"})");
        EXPECT_FALSE(quit.find("ok")->asBool()) << quit.dump();
        EXPECT_NE(quit.find("error")->asString().find(c.reason), std::string::npos) << quit.dump();
        EXPECT_EQ(game.closeAndWait(), 1);
    }
}

TEST(FailedSave, TheDemoExitsNonZeroSayingWhy) {
    Folder f("faileddemo");
    std::ofstream(f.dir / "file") << "not a folder";
    auto r = e2e::run({"--headless", "--bot", "--frames", "600", "--data-dir", (f.dir / "file" / "data").string()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("ragbrawl: could not save"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("summary:"), std::string::npos) << r.out;
}

}  // namespace
