// The framework reset puts each folder's class-wide state back to what the program started
// with: a test's leftovers (a changed setting, a dead single instance, a listener) never reach
// the next test. Each case runs in a process of its own, so the values seen first are the
// program's own.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "support/framework_reset.h"
#include "support/scene_fixture.h"

namespace {

TEST(ClassWideState, SettingsChangedByATestAreBackToTheProgramsOwnAfterTheReset) {
    const std::string panel = uikit::Vorn_PausePanelController::PanelName;
    const std::string bgm = uikit::Vorn_BgmManager::BGM_TYPE, volume = uikit::Vorn_BgmManager::BGM_VOLUME_TYPE;
    const int damage = enemies::EnemyFall::PlayerDamage;
    const bool inited = ads::ADTools::_isInited;

    uikit::Vorn_PausePanelController::PanelName = "Other";
    uikit::Vorn_BgmManager::BGM_TYPE = "x";
    uikit::Vorn_BgmManager::BGM_VOLUME_TYPE = "y";
    enemies::EnemyFall::PlayerDamage = 3;
    ads::ADTools::_isInited = !inited;
    ads::ADTools::pressedBtnName.push_back("Btn");
    uikit::Vorn_PausePanelManager::tipsHeld = true;
    uikit::Vorn_PausePanelManager::heldTip = "tip";
    testing_support::resetFrameworkStatics();

    EXPECT_EQ(uikit::Vorn_PausePanelController::PanelName, panel);
    EXPECT_EQ(uikit::Vorn_BgmManager::BGM_TYPE, bgm);
    EXPECT_EQ(uikit::Vorn_BgmManager::BGM_VOLUME_TYPE, volume);
    EXPECT_EQ(enemies::EnemyFall::PlayerDamage, damage);
    EXPECT_EQ(ads::ADTools::_isInited, inited);
    EXPECT_TRUE(ads::ADTools::pressedBtnName.empty());
    EXPECT_FALSE(uikit::Vorn_PausePanelManager::tipsHeld);
    EXPECT_FALSE(uikit::Vorn_PausePanelManager::heldTip);
}

/// Hears the class-wide events.
struct Ear {
    int heard = 0;
    void glass(engine::Vec3) { ++heard; }
    void hit(enemies::EnemyFall&) { ++heard; }
};

TEST(ClassWideState, ListenersAndSingleInstancesOfOneEngineDoNotReachTheNext) {
    Ear ear;
    {
        testing_support::SceneFixture f;
        auto& go = f.e.createObject("Managers");
        uikit::Vorn_PausePanelManager::instance = &go.addComponent<uikit::Vorn_PausePanelManager>();
        feedback::DamageNumManager::instance = &go.addComponent<feedback::DamageNumManager>();
        feedback::Cues::glassBroke.subscribe(&ear, &Ear::glass);
        enemies::EnemyFall::hitByPlayer.subscribe(&ear, &Ear::hit);
        testing_support::resetFrameworkStatics();
        EXPECT_FALSE(uikit::Vorn_PausePanelManager::instance) << "a reset run has no pause manager yet";
        EXPECT_FALSE(feedback::DamageNumManager::instance);
    }
    feedback::Cues::glassBroke.raise({0, 0, 0});
    EXPECT_EQ(ear.heard, 0) << "a listener of the last run heard this one";
    EXPECT_TRUE(enemies::EnemyFall::hitByPlayer.empty());
}

}  // namespace
