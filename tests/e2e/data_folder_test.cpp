// The game finds its data without a path compiled in: beside the binary (a copy anywhere works),
// else RAGBRAWL_DATA; with none it stops at once with one line. What it reads from there is
// read only when it is an ordinary file within its cap.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "automation_client.h"
#include "support/one_level_more.h"

namespace {

namespace fs = std::filesystem;

/// The game binary put in a fresh folder of its own; a hard link where the file system allows
/// (the sanitizer build is large), else a copy. Either way it runs from there.
struct LoneBinary {
    fs::path dir, exe;
    /// At <tmp>/ragbrawl-<tag>-<pid>/<sub>/ragbrawl.
    explicit LoneBinary(const std::string& tag, const std::string& sub = "") {
        dir = fs::temp_directory_path() / ("ragbrawl-" + tag + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / sub);
        exe = dir / sub / "ragbrawl";
        std::error_code ec;
        fs::create_hard_link(e2e::binaryPath(), exe, ec);
        if (ec) fs::copy_file(e2e::binaryPath(), exe);
    }
    ~LoneBinary() { fs::remove_all(dir); }
    /// Runs it with RAGBRAWL_DATA unset, or set to `data`.
    e2e::RunResult run(const std::vector<std::string>& args, std::optional<fs::path> data = std::nullopt) const {
        std::string saved = std::getenv("RAGBRAWL_DATA") ? std::getenv("RAGBRAWL_DATA") : "";
        if (data) setenv("RAGBRAWL_DATA", data->c_str(), 1);
        else unsetenv("RAGBRAWL_DATA");
        std::vector<std::string> argv{exe.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        e2e::RunResult r = e2e::runProgram(argv);
        if (saved.empty()) unsetenv("RAGBRAWL_DATA");
        else setenv("RAGBRAWL_DATA", saved.c_str(), 1);
        return r;
    }
};

bool emulated() { return std::getenv("RAGBRAWL_EMULATED") != nullptr; }

TEST(DataFolder, ACopyOfTheGameWithTheDataBesideItWinsEveryLevel) {
    if (emulated()) GTEST_SKIP() << "the binary the tests start is a script that runs the emulator";
    LoneBinary bin("lone-demo");
    fs::create_directory_symlink(testing_support::sourceDir() / "data", bin.dir / "data");
    const std::string n = std::to_string(e2e::levelCount());
    auto r = bin.run({"--headless", "--bot"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("summary: " + n + "/" + n + " won in "), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
}

// Installed: bin/ragbrawl and share/ragbrawl/data/, wherever the prefix is; beside it wins.
TEST(DataFolder, AnInstalledCopyFindsItsDataFromItsBinFolder) {
    if (emulated()) GTEST_SKIP() << "the binary the tests start is a script that runs the emulator";
    LoneBinary bin("lone-installed", "bin");
    fs::create_directories(bin.dir / "share" / "ragbrawl");
    fs::create_directory_symlink(testing_support::sourceDir() / "data", bin.dir / "share" / "ragbrawl" / "data");
    auto r = bin.run({"--levels"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::to_string(e2e::levelCount()) + "\n");
    // A data folder beside the binary comes first: here one without a level file.
    fs::create_directories(bin.dir / "bin" / "data" / "levels");
    r = bin.run({"--levels"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no level files in " + (bin.dir / "bin" / "data" / "levels").string()), std::string::npos) << r.err;
}

TEST(DataFolder, NoDataFolderIsOneLineAndStatusTwo) {
    if (emulated()) GTEST_SKIP() << "the binary the tests start is a script that runs the emulator";
    LoneBinary bin("lone-nodata");
    std::ofstream(bin.dir / "data") << "a file, not a folder";
    struct Case {
        std::vector<std::string> args;
        std::optional<fs::path> data;
        std::string mentions;
    } cases[] = {
        {{"--headless", "--bot"}, std::nullopt, "no data folder: neither " + (bin.dir / "data").string()},
        {{"--levels"}, std::nullopt, "no data folder"},
        {{"--headless", "--bot"}, bin.dir / "nowhere", "RAGBRAWL_DATA=" + (bin.dir / "nowhere").string() + " is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mentions);
        auto r = bin.run(c.args, c.data);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // Help needs no data.
    auto help = bin.run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("RAGBRAWL_DATA"), std::string::npos) << help.out;
}

// A FIFO or a file past its cap in place of a data file read at start-up: the game starts
// and plays on (each reader has its fallback), saying once what it refused.
TEST(DataFolder, WhatIsNotAnOrdinaryFileInTheDataIsRefusedInOneLine) {
    auto data = testing_support::oneLevelMore("refused");
    const fs::path res = data.dir / "resources";
    fs::remove(res / "btnManager.json");
    ASSERT_EQ(::mkfifo((res / "btnManager.json").c_str(), 0600), 0);
    {
        std::ofstream big(res / "services.json");
        big << "{\"pad\": \"" << std::string((4u << 20) + 1, 'x') << "\"}";
    }
    setenv("RAGBRAWL_DATA", data.dir.c_str(), 1);
    auto r = e2e::run({"--headless", "--frames", "300"});
    unsetenv("RAGBRAWL_DATA");
    EXPECT_EQ(r.status, 0) << r.err;
    struct Refused {
        const char* file;
        const char* why;
    } refused[] = {
        {"btnManager.json", "is not a regular file"},
        {"services.json", "is larger than 4194304 bytes"},
    };
    for (const Refused& f : refused) {
        SCOPED_TRACE(f.file);
        const std::string line = (res / f.file).string() + ": " + f.why;
        auto at = r.err.find(line);
        EXPECT_NE(at, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << "said once\n" << r.err;
    }
    fs::remove_all(data.dir);
}

}  // namespace
