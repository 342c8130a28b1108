// No file the game opens holds it: a pipe in the player's font folder (fontconfig would open it
// and wait for ever) is left out of the font scan, and the run ends as without it.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "automation_client.h"

namespace {

namespace fs = std::filesystem;

TEST(BlockingFiles, APipeInTheFontFolderDoesNotHoldAScreenshotRun) {
    const fs::path home = fs::temp_directory_path() / ("ragbrawl-fontpipe-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "data" / "fonts");
    fs::create_directories(home / "cache");
    ASSERT_EQ(::mkfifo((home / "data" / "fonts" / "a.ttf").c_str(), 0600), 0);
    const fs::path png = home / "shot.png";
    auto r = e2e::runProgram({"env", "XDG_DATA_HOME=" + (home / "data").string(), "XDG_CACHE_HOME=" + (home / "cache").string(),
                              e2e::binaryPath(), "--headless", "--screenshot", png.string(), "--frames", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("ragbrawl: screenshot written to"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(png));
    fs::remove_all(home);
}

}  // namespace
