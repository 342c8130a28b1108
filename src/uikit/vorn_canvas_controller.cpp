/*
 * Runs the start screen from the home panel, through a background scene load, to the pause panel.
 * Panel changes go through two class-wide events that start subscribes to, so other code can close
 * or open panels without holding the controller. The start button leads to StartGame, whose
 * routine fills the slider, pads short loads and then raises the event that shows the pause text.
 */
#include "uikit/vorn_canvas_controller.h"

#include "ads/vorn_ad_manager.h"
#include "engine/core/single_instance.h"

namespace uikit {

using namespace engine;

namespace {
constexpr int kTitleScene = 1;
}

void Vorn_CanvasController::reflect(TypeBuilder<Vorn_CanvasController>& t) {
    t.field("MINI_LOADING_TIME", &Vorn_CanvasController::MINI_LOADING_TIME);
    t.field("HomePanel", &Vorn_CanvasController::HomePanel);
    t.field("LoadingPanel", &Vorn_CanvasController::LoadingPanel);
    t.field("PausePanel", &Vorn_CanvasController::PausePanel);
    t.field("StartButton", &Vorn_CanvasController::StartButton);
    t.field("LoadingSlider", &Vorn_CanvasController::LoadingSlider);
    t.field("_infoText", &Vorn_CanvasController::_infoText);
    t.field("progressValue", &Vorn_CanvasController::progressValue);
    t.staticField("instance", &Vorn_CanvasController::instance);
    t.op("StartGame", &Vorn_CanvasController::StartGame);
    t.op("closeallPanel", &Vorn_CanvasController::closeallPanel);
}

void Vorn_CanvasController::setUp() {
    if (gameObject().name() != "Vorn_Canvas") gameObject().setName("Vorn_Canvas");
    auto* canvas = gameObject().getComponent<Canvas>();
    if (!canvas) canvas = &gameObject().addComponent<Canvas>();
    canvas->sortingOrder = 32767;
    log().info("首页画布已就绪");
}

void Vorn_CanvasController::start() {
    ALL_Vorn_Panel_Close.subscribe(this, &Vorn_CanvasController::closeallPanel);
    ShowPausePanel.subscribe(this, &Vorn_CanvasController::ShowPauseInfo);
    // A later copy goes at the end of the frame; the steps below still run, as they always have.
    engine::claimSingleInstance(*this, instance);
    LoadingSlider->setInteractable(false);
    // closeallPanel hides the home panel too, so that panel is switched on again at the end of
    // this method.
    ALL_Vorn_Panel_Close.raise();
    StartButton->onClick.addListener([self = Ref<Vorn_CanvasController>(this)] {
        if (self) self->StartGame();
    });
    HomePanel->setActive(true);
}

void Vorn_CanvasController::onDestroy() {
    ALL_Vorn_Panel_Close.unsubscribe(this, &Vorn_CanvasController::closeallPanel);
    ShowPausePanel.unsubscribe(this, &Vorn_CanvasController::ShowPauseInfo);
    if (instance.get() == this) instance.reset();
}

void Vorn_CanvasController::StartGame() {
    ALL_Vorn_Panel_Close.raise();
    LoadingPanel->setActive(true);
    startRoutine(LoadFirstScene());
}

Routine Vorn_CanvasController::LoadFirstScene() {
    float loadTime = 0;
    async = scenes().loadAsync(kTitleScene);
    auto op = async;  // the routine's own hold: a later start must not pull it away
    while (!op->isDone) {
        // Progress of 0.9 or more shows as a full bar: 0.5 sets the slider to 0.5, 0.9 sets it to
        // 1.
        float p = op->progress < 0.9f ? op->progress : 1.0f;
        progressValue = p;
        LoadingSlider->setValue(p);
        co_await nextFrame();
        loadTime += time().deltaTime;
    }
    // With a minimum of 2 seconds and 0.5 counted in the loop, this waits 1.5 more. The wait runs
    // on real time because the time scale is 0 meanwhile.
    if (loadTime < MINI_LOADING_TIME) {
        engine().setTimeScale(0);
        co_await waitRealtime(MINI_LOADING_TIME - loadTime);
    }
    // The scale must be back at 1 before the pause panel opens: a Vorn_PausePanelController on it
    // records the scale it finds and restores that value on closing.
    engine().setTimeScale(1);
    ALL_Vorn_Panel_Close.raise();
    ShowPausePanel.raise("进入游戏");
}

void Vorn_CanvasController::closeallPanel() {
    HomePanel->setActive(false);
    LoadingPanel->setActive(false);
    PausePanel->setActive(false);
}

void Vorn_CanvasController::ShowPauseInfo(const std::string& str) {
    ads::VornADManager::ShowOPPO(engine());
    ads::VornADManager::ShowVIVO(engine());
    PausePanel->setActive(true);
    _infoText->text = str;
}

}  // namespace uikit
