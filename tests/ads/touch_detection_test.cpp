/*
 * Checks that a touch on the screen casts a ray into the scene, and that the object hit is named
 * on the test panel and offered to the ad binder. The fixture builds a camera, a crate, the
 * panel's canvas and one reporter around a scripted host; the tests queue touches or keys, step
 * the engine and read the panel text and the recorded calls. The last test drives the press
 * reporter directly, without input. Panel, ad list and pressed names are statics, so SetUp resets
 * the framework before it builds anything.
 */
#include <gtest/gtest.h>

#include "ads/ads.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "scenes/framework_ui.h"
#include "support/framework_reset.h"
#include "support/scene_fixture.h"
#include "uikit/native_test_manager.h"

using namespace engine;

namespace {

/// A camera looking down +z at a crate, the test overlay's template and the touch reporter.
class TouchTest : public ::testing::Test, public testing_support::SceneFixture {
protected:
    void SetUp() override {
        testing_support::resetFrameworkStatics();
        uikit::answerTestPanels();
        testing_support::useScriptHost(e, calls);
        scenes::ui::registerTestCanvas(e);
        // Starts with an empty list, since a test below adds Crate to it.
        ads::ShowADManager::_ADList = ads::ADList();
        auto& cam = spawn("Main Camera");
        cam.setTag("MainCamera");
        // Camera and crate are both at height 1, so a ray through the screen centre runs level and
        // meets the crate about 5 units ahead.
        cam.transform().setPosition({0, 1, -5});
        cam.transform().lookAt({0, 1, 0});
        cam.addComponent<Camera>();
        crate = &spawn("Crate");
        crate->transform().setPosition({0, 1, 0});
        crate->addComponent<BoxCollider>();
        e.service<Physics>();
        reporter = &spawn("TouchDetection").addComponent<ads::TouchDetection>();
        step();
    }
    std::string panelText() {
        auto* p = uikit::NativeTestManager::instance.get();
        return p && p->_infoText ? p->_infoText->text : std::string("(no panel)");
    }
    std::vector<std::string> calls;
    GameObject* crate = nullptr;
    ads::TouchDetection* reporter = nullptr;
};

TEST_F(TouchTest, EachTouchIsCountedAndReportsWhatTenUnitsOfRayHit) {
    struct Case {
        Vec2 at;
        float crateZ;
        std::string report;
        std::vector<std::string> sent;
    };
    std::vector<Case> cases = {
        {{640, 360}, 0, "Crate;\n", {"ShowADOnAnyWhere"}},
        {{40, 40}, 0, "", {}},                            // nothing there: the report still shows
        {{640, 360}, 7, "", {}},                          // past the ray's 10 units
    };
    int n = 0;
    for (auto& c : cases) {
        // At z 7 the crate's centre is 12 units from the camera at z -5, while at z 0 it is 5.
        crate->transform().setPosition({0, 1, c.crateZ});
        calls.clear();
        e.input().queueTouch(c.at);
        step(2);  // a touch is a press, then a release the frame after
        ++n;
        // The number counts touches, whether they hit or not, so the third case reads 3 although
        // the first alone hit.
        EXPECT_EQ(panelText(), std::to_string(n) + "你点击到了这些按钮：\n" + c.report);
        EXPECT_EQ(calls, c.sent);
    }
    EXPECT_EQ(reporter->n, 3);
    // The crate's name goes through the binder's decision: listed without ads, it asks nothing.
    crate->transform().setPosition({0, 1, 0});
    ads::ShowADManager::_ADList->按钮列表[ads::不接广告的按钮].Add("Crate");
    calls.clear();
    e.input().queueTouch({640, 360});
    step(2);
    // The touch is still counted below; being listed stops just the ad request.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(reporter->n, 4);
}

TEST_F(TouchTest, PListsTheCamerasAndLClosesThePanel) {
    auto& second = spawn("Minimap");
    second.addComponent<Camera>().depth = 1;
    MemoryLogSink logs(e.log());
    e.input().queueKeyPress(Key::P);
    step();
    EXPECT_EQ(logs.count("Camera 1 Name:Main Camera"), 1);
    EXPECT_EQ(logs.count("Camera 2 Name:Minimap"), 1);
    EXPECT_EQ(panelText(), "正在使用的摄像机们为：\nMain Camera;Minimap;");
    step(60);  // the opening has finished
    auto& panel = *uikit::NativeTestManager::instance;
    EXPECT_TRUE(panel._openPanel);
    e.input().queueKeyPress(Key::L);
    step(60);
    EXPECT_FALSE(panel._openPanel);
    // A second reporter removes itself; the first stays across scenes.
    spawn("again").addComponent<ads::TouchDetection>();
    step();
    EXPECT_EQ(e.findObjectsOfType<ads::TouchDetection>(true).size(), 1u);
    EXPECT_TRUE(reporter->gameObject().keptAcrossLoads());
}

TEST_F(TouchTest, PressReporterShowsTheNameUnlessRecorded) {
    ads::ADTools::PressButton(e);
    EXPECT_EQ(panelText(), "触发弹窗的对象名称为：UnKnowObject");
    EXPECT_TRUE(ads::ADTools::_isInited);
    ads::ADTools::pressedBtnName.push_back("Recorded");
    ads::ADTools::PressButton(e, "Recorded");
    // Still the earlier name: a press whose name is in the list leaves the panel as it was.
    EXPECT_EQ(panelText(), "触发弹窗的对象名称为：UnKnowObject");
    ads::ADTools::PressButtonFinish("Recorded");
    ads::ADTools::PressButtonFinish();
    EXPECT_TRUE(ads::ADTools::pressedBtnName.empty());
    // The name is no longer listed, so the same press that was ignored above is now shown.
    ads::ADTools::PressButton(e, "Recorded");
    EXPECT_EQ(panelText(), "触发弹窗的对象名称为：Recorded");
}

}  // namespace
