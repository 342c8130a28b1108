// Every scene of the build, as shipped: built with the real templates and data, wired without
// a single error, and the objects code looks up by path are where the builders put them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "scenes/paths.h"
#include "scenes/scenes.h"
#include "support/framework_reset.h"

namespace {

namespace paths = scenes::paths;

std::filesystem::path dataDir() {
    const char* src = std::getenv("RAGBRAWL_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / "data";
}

class ShippedScenes : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::resetFrameworkStatics();
        engine::EngineOptions o;
        o.resourceDir = dataDir() / "resources";
        e = std::make_unique<engine::Engine>(o);
        e->log().addSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors.emplace_back(line);
        });
        testing_support::useScriptHost(*e, calls);
        scenes::registerAll(*e);
    }
    void TearDown() override { testing_support::resetFrameworkStatics(); }
    void load(int index, int frames = 30) {
        e->scenes().loadNow(index);
        for (int i = 0; i < frames; ++i) e->frame(1.0 / 60.0);
    }
    bool has(const char* path) { return e->find(path, true) != nullptr; }

    std::vector<std::string> calls;  // the host observer writes here for the engine's whole life
    std::unique_ptr<engine::Engine> e;
    std::vector<std::string> errors;
};

TEST_F(ShippedScenes, EveryBuildIndexBuildsAndRunsWithoutAnErrorLine) {
    for (int index = scenes::kStartup; index < scenes::kFirstLevel + scenes::kLevelCount; ++index) {
        SCOPED_TRACE("build index " + std::to_string(index));
        load(index);
        if (index != scenes::kStartup) EXPECT_EQ(e->scenes().active().buildIndex, index);  // start-up hands over by itself
        for (auto& line : errors) ADD_FAILURE() << line;
        errors.clear();
    }
}

TEST_F(ShippedScenes, PathsThatCodeLooksUpExistWhereTheBuildersPutThem) {
    load(scenes::kStartup, 2);
    for (const char* p : {paths::kConsentCard, paths::kConsentToggle, paths::kConsentPlayButton, paths::kConsentPrivacyButton,
                          paths::kHomePanel, paths::kHomeStartButton, paths::kHomeLoadingPanel, paths::kHomeLoadingSlider,
                          paths::kHomePausePanel, paths::kHomePauseInfoText, paths::kHomeContinueButton, paths::kReminderPanel,
                          paths::kReminderText, paths::kReminderOkButton, paths::kPromoPausePanel, paths::kPromoContinueButton})
        EXPECT_TRUE(has(p)) << p << " in the start-up scene";
    load(scenes::kMenu, 2);
    for (const char* p : {paths::kTitleSettingButton, paths::kTitleSettingPanel, paths::kSidePanel, paths::kSidePanelButton,
                          paths::kSidePanelContent, paths::kCountdownTipPanel, paths::kCountdownConfirmButton})
        EXPECT_TRUE(has(p)) << p << " in the title scene";
    for (const char* p : {paths::kCanvas, paths::kStartButton, paths::kMoreGameButton, paths::kExitButton, paths::kLoading, paths::kTipPanel,
                          paths::kTipConfirmButton, paths::kTipCancelButton})
        EXPECT_TRUE(has(p)) << p << " in the title scene";
    load(scenes::kFirstLevel, 2);
    for (const char* p : {paths::kControls, paths::kPunchButton, paths::kGrabButton, paths::kJumpButton, paths::kPauseButton,
                          paths::kHelpButton, paths::kPowerUpButton, paths::kMusicButton, paths::kWinPanel, paths::kWinNextButton,
                          paths::kLosePanel, paths::kLoseRestartButton, paths::kLoseLevel1Button, paths::kPausePanel,
                          paths::kPauseResumeButton, paths::kTutor, paths::kTutorOkButton, paths::kTipConfirmButton,
                          paths::kPauseSettingButton, paths::kPauseSettingPanel})
        EXPECT_TRUE(has(p)) << p << " in level 1";
}

}  // namespace
