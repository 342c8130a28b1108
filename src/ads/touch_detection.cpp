/*
 * Polls keys and new touches every update, casts each touch into the scene through the cameras and
 * shows what was hit in the test panel. Names that were hit also go to ShowADManager::ClickEvent,
 * so a touch can trigger an ad as a button would. The panel is reached through the TestPanelCalls
 * pointers, which may be unset.
 */
#include "ads/touch_detection.h"

#include "ads/show_ad_manager.h"
#include "engine/core/single_instance.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

namespace ads {

void showTestPanel(engine::Engine& e, const std::string& info) {
    if (TestPanelCalls::show) TestPanelCalls::show(e, info);
}

void closeTestPanel(engine::Engine& e) {
    if (TestPanelCalls::close) TestPanelCalls::close(e);
}

void TouchDetection::reflect(engine::TypeBuilder<TouchDetection>& t) {
    t.field("n", &TouchDetection::n);
    t.op("test", &TouchDetection::test);
}

void TouchDetection::awake() {
    engine::claimSingleInstance(*this, instance);
}

void TouchDetection::test() {
    std::string names;
    int number = 0;
    for (auto* cam : engine::Camera::allCameras(engine())) {
        ++number;
        log().info("Camera " + std::to_string(number) + " Name:" + cam->gameObject().name());
        names += cam->gameObject().name() + ";";
    }
    showTestPanel(engine(), "正在使用的摄像机们为：\n" + names);
}

void TouchDetection::update() {
    if (input().getKeyDown(engine::Key::P)) test();
    if (input().getKeyDown(engine::Key::L)) closeTestPanel(engine());
    for (const auto& touch : input().touchesBegan()) {
        std::string report;
        auto* physics = engine().findService<engine::Physics>();
        for (auto* cam : engine::Camera::allCameras(engine())) {
            // Without a physics service no ray is cast, but the touch is still counted and
            // reported with an empty list.
            if (!physics) break;
            auto ray = cam->screenPointToRay(touch.position);
            auto hit = physics->raycast({ray.origin, ray.direction}, kRayLength);
            if (!hit || !hit->gameObject) continue;
            std::string name = hit->gameObject->name();
            report += name + ";\n";
            // Runs once per camera whose ray hits: an object seen by two cameras is listed twice
            // and decided on twice.
            ShowADManager::ClickEvent(engine(), name);
        }
        ++n;
        showTestPanel(engine(), std::to_string(n) + "你点击到了这些按钮：\n" + report);
    }
}

}  // namespace ads
