// What a phone's platform brings that a desktop window does not, driven through the same SDL
// calls a phone makes: the screen's safe-area inset posted from the activity's thread, the
// save as the app is sent to the background (before the main loop reads the queue), and
// where the preferences live after an update.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/platform/platform.h"
#include "engine/ui/ui.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

fs::path freshDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("ragbrawl-phone-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    return d;
}

/// What the store on disk holds under `key` (-1: no such file or key), as a fresh start reads it.
int onDisk(const fs::path& dir, const std::string& key) { return Prefs(dir / "prefs.json").get(key, -1); }

void pushAppEvent(Uint32 type) {
    SDL_Event ev{};
    ev.type = type;
    SDL_PushEvent(&ev);
}

class Phone : public ::testing::Test {
protected:
    void open(const fs::path& dataDir = {}, bool window = false) {
        EngineOptions o;
        o.dataDir = dataDir;
        e = std::make_unique<Engine>(o);
        WindowOptions w;
        w.offscreen = !window;
        std::string err;
        platform = Platform::open(*e, w, &err);
        ASSERT_NE(platform, nullptr) << err;
    }
    void TearDown() override {
        platform.reset();
        e.reset();
    }
    std::unique_ptr<Engine> e;
    std::unique_ptr<Platform> platform;
};

// ---- the safe area ----

TEST_F(Phone, AnInsetPostedFromAnotherThreadAppliesAtTheNextPump) {
    open();
    const SafeArea cutout{88, 0, 0, 30};
    std::thread activity([&] { postSafeArea(cutout); });
    activity.join();
    EXPECT_EQ(e->service<Ui>().safeArea(), SafeArea{}) << "not before the main thread pumps";
    platform->pumpEvents();
    EXPECT_EQ(e->service<Ui>().safeArea(), cutout);
    // The phone turned over: the notch is on the other side now.
    postSafeArea({0, 0, 88, 30});
    platform->pumpEvents();
    EXPECT_EQ(e->service<Ui>().safeArea(), (SafeArea{0, 0, 88, 30}));
}

TEST_F(Phone, AnInsetPostedBeforeTheWindowOpensAppliesWhenItDoes) {
    postSafeArea({12, 0, 34, 0});
    open();
    EXPECT_EQ(e->service<Ui>().safeArea(), (SafeArea{12, 0, 34, 0}));
}

// A desktop window takes its stand-in cutout from the environment; the hidden context of a
// headless screenshot does not, or it would undo what automation set.
TEST_F(Phone, TheDesktopWindowTakesItsInsetFromTheEnvironment) {
    ::setenv("RAGBRAWL_SAFE_AREA", "40,0,40,24", 1);
    open();
    EXPECT_EQ(e->service<Ui>().safeArea(), SafeArea{}) << "headless";
    TearDown();
    if (displayAvailable()) open({}, true);
    ::unsetenv("RAGBRAWL_SAFE_AREA");
    if (!platform) GTEST_SKIP() << "no display for a window";
    EXPECT_EQ(e->service<Ui>().safeArea(), (SafeArea{40, 0, 40, 24}));
}

struct InsetText {
    const char* text;
    bool ok;
    SafeArea inset;
};

TEST(SafeAreaText, FourPixelCountsOrOneClearLine) {
    const InsetText cases[] = {
        {"0,0,0,0", true, {}},
        {"88,0,0,30", true, {88, 0, 0, 30}},
        {"10000,1,2,3", true, {10000, 1, 2, 3}},
        {"1,2,3", false, {}},
        {"1,2,3,4,5", false, {}},
        {"-1,0,0,0", false, {}},
        {"1.5,0,0,0", false, {}},
        {"10001,0,0,0", false, {}},
        {",,,", false, {}},
        {"a,b,c,d", false, {}},
        {"", false, {}},
    };
    for (const InsetText& c : cases) {
        SCOPED_TRACE(c.text);
        std::string err;
        auto got = parseSafeArea(c.text, &err);
        EXPECT_EQ(got.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*got, c.inset);
        } else {
            EXPECT_NE(err.find("safe area"), std::string::npos) << err;
            EXPECT_EQ(err.find('\n'), std::string::npos);
        }
    }
}

// ---- the save on the way to the background ----

// SDL on a phone sends the event from the activity's Java thread; the process may be gone before
// the main loop reads its queue, so the store is on disk as the event is sent.
TEST_F(Phone, GoingToTheBackgroundWritesThePreferencesBeforeTheQueueIsRead) {
    fs::path dir = freshDir("away");
    open(dir);
    e->prefs().set("level", 4);
    std::thread java([] { pushAppEvent(SDL_APP_WILLENTERBACKGROUND); });
    java.join();
    EXPECT_EQ(onDisk(dir, "level"), 4);
    EXPECT_FALSE(e->prefs().dirty());
    // Sent from the main thread (the desktop's own events), the same.
    e->prefs().set("level", 5);
    pushAppEvent(SDL_APP_WILLENTERBACKGROUND);
    EXPECT_EQ(onDisk(dir, "level"), 5);
    platform->run(1);
    EXPECT_TRUE(e->away()) << "the queue still sends the game away";
    fs::remove_all(dir);
}

// A frame under way is never saved half done: the save from the Java thread waits for its end.
TEST_F(Phone, TheSaveFromAnotherThreadWaitsForTheFrameUnderWay) {
    fs::path dir = freshDir("mid-frame");
    open(dir);
    std::thread java;
    int hook = e->addHook(Phase::AfterUpdate, [&] {
        if (java.joinable()) return;
        e->prefs().set("coins", 1);
        java = std::thread([] { pushAppEvent(SDL_APP_WILLENTERBACKGROUND); });
        e->prefs().set("coins", 2);  // the frame goes on; what it ends with is what is saved
    });
    platform->run(1);
    java.join();
    e->removeHook(hook);
    EXPECT_EQ(onDisk(dir, "coins"), 2);
    fs::remove_all(dir);
}

// ---- where the preferences live ----

TEST(PrefsFolders, ThePhoneUsesSdlsFolderAndReadsTheDesktopsOnceTheDesktopItsOwn) {
    struct Case {
        bool phone;
        const char *sdl, *xdg, *home;
        fs::path dir;
        std::vector<fs::path> older;
    };
    const Case cases[] = {
        {false, nullptr, "/x", "/h", "/x/ragbrawl", {}},
        {false, nullptr, "", "/h", "/h/.local/share/ragbrawl", {}},
        {false, nullptr, nullptr, nullptr, ".ragbrawl", {}},
        {false, "/data/user/0/app/files/", "/x", "/h", "/x/ragbrawl", {}},  // the desktop never asks SDL
        {true, "/data/user/0/app/files/", nullptr, "/h", "/data/user/0/app/files/", {"/h/.local/share/ragbrawl"}},
        {true, "/data/user/0/app/files/", nullptr, nullptr, "/data/user/0/app/files/", {".ragbrawl"}},
        {true, nullptr, nullptr, "/h", "/h/.local/share/ragbrawl", {}},  // SDL has no folder: as before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir.string());
        PrefsFolders f = prefsFolders(c.phone, c.sdl, c.xdg, c.home);
        EXPECT_EQ(f.dir, c.dir);
        EXPECT_EQ(f.older, c.older);
    }
}

// A player updates over a build that kept its store elsewhere: the first start reads it.
TEST(PrefsFolders, AnUpdateTakesTheOlderStoreOnceAndNeverOverTheNewOne) {
    fs::path root = freshDir("update");
    PrefsFolders f{root / "new", {root / "none", root / "old"}};
    fs::create_directories(root / "old");
    std::ofstream(root / "old" / "prefs.json") << "{\"isFirst\":1,\"level\":3}";

    AdoptedPrefs a = adoptOlderPrefs(f);
    EXPECT_FALSE(a.failed);
    EXPECT_NE(a.line.find((root / "old" / "prefs.json").string()), std::string::npos) << a.line;
    {
        Prefs p(f.dir / "prefs.json");
        EXPECT_EQ(p.get("level"), 3);
        EXPECT_EQ(p.get("isFirst"), 1);
        p.set("level", 4);
        ASSERT_TRUE(p.save());
    }
    EXPECT_TRUE(fs::exists(root / "old" / "prefs.json")) << "the older file stays for a build that goes back";
    EXPECT_FALSE(fs::exists(f.dir / "prefs.json.adopting"));
    // The next start keeps what this build wrote.
    EXPECT_EQ(adoptOlderPrefs(f).line, "");
    EXPECT_EQ(Prefs(f.dir / "prefs.json").get("level"), 4);

    // No older store: nothing to do, and no folder made for it.
    EXPECT_EQ(adoptOlderPrefs({root / "fresh", {root / "none"}}).line, "");
    EXPECT_FALSE(fs::exists(root / "fresh"));

    // A folder that cannot be made: one line, and the game starts on an empty store.
    std::ofstream(root / "file") << "x";
    AdoptedPrefs bad = adoptOlderPrefs({root / "file" / "dir", {root / "old"}});
    EXPECT_TRUE(bad.failed);
    EXPECT_NE(bad.line.find("cannot"), std::string::npos) << bad.line;
    fs::remove_all(root);
}

}  // namespace
