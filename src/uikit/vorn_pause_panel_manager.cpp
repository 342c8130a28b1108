/*
 * Leads the player through a two-step overlay: a tip whose button swaps it for the pause panel,
 * then a continue button that lets the game run on. The ShowTip overloads fill the tip,
 * acknowledge() and continueGame() are the two button handlers, and CallBack() delivers a stored
 * request shortly after continue. The request lives in statics, and a non-empty preTargetName
 * marks it as pending; meanwhile reminders and plain text tips are not shown. m_TimeScale is
 * recorded when those tips are asked for and applied on continue. Between holdTips() and
 * releaseTips() a text tip is stored instead of shown.
 */
#include "uikit/vorn_pause_panel_manager.h"

#include "ads/placements.h"
#include "engine/core/single_instance.h"
#include "uikit/vorn_pause_panel_controller.h"

namespace uikit {

using namespace engine;

void Vorn_PausePanelManager::reflect(TypeBuilder<Vorn_PausePanelManager>& t) {
    t.field("健康提示", &Vorn_PausePanelManager::健康提示);
    t.field("宣传图", &Vorn_PausePanelManager::宣传图);
    t.field("定时提示", &Vorn_PausePanelManager::定时提示);
    t.field("TipDelay", &Vorn_PausePanelManager::TipDelay);
    t.field("跨场景展示", &Vorn_PausePanelManager::跨场景展示);
    t.field("TipPanel", &Vorn_PausePanelManager::TipPanel);
    t.field("TipPanelText", &Vorn_PausePanelManager::TipPanelText);
    t.field("PausePanel", &Vorn_PausePanelManager::PausePanel);
    t.field("m_TimeScale", &Vorn_PausePanelManager::m_TimeScale);
    t.staticField("instance", &Vorn_PausePanelManager::instance);
    t.staticField("TargetObject", &Vorn_PausePanelManager::TargetObject);
    t.staticField("preTargetName", &Vorn_PausePanelManager::preTargetName);
    t.staticField("MethodName", &Vorn_PausePanelManager::MethodName);
    t.staticField("CallBackValue", &Vorn_PausePanelManager::CallBackValue);
    t.op("ShowTip", &Vorn_PausePanelManager::timedTip);
    t.op("CallBack", &Vorn_PausePanelManager::CallBack);
    t.op("ShowOV", &Vorn_PausePanelManager::ShowOV);
    // One name, two entries: the op above runs the reminder without arguments, while this message
    // takes the text to show.
    t.message("ShowTip", &Vorn_PausePanelManager::messageTip);
}

// ---- editor set-up ----

GameObject& Vorn_PausePanelManager::CreatePanel(const std::string& PanelName) {
    auto& go = engine().createObject(PanelName, &gameObject());
    go.setLayer(gameObject().layer());
    auto& rt = go.addComponent<RectTransform>();
    go.transform().setLocalScale(Vec3::one());
    rt.setAnchor({0.5f, 0.5f});
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = {0, 0};
    rt.sizeDelta = {800, 600};
    go.addComponent<Image>();
    return go;
}

Text& Vorn_PausePanelManager::CreateText(GameObject& Panel) {
    auto& go = engine().createObject("Text", &Panel);
    go.setLayer(Panel.layer());
    auto& rt = go.addComponent<RectTransform>();
    go.transform().setLocalScale(Vec3::one());
    rt.setAnchor({0.5f, 0.5f});
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = {0, 0};
    // The parent's size is read once, here, so the parent must have its size before the text is
    // built.
    if (auto* parent = Panel.getComponent<RectTransform>()) rt.sizeDelta = parent->size();
    auto& text = go.addComponent<Text>();
    text.fontSize = 45;
    text.color = {0, 0, 0, 1};
    text.alignment = TextAnchor::MiddleCenter;
    return text;
}

Button& Vorn_PausePanelManager::CreateButton(GameObject& Panel, const std::string& BtnText) {
    auto& go = engine().createObject("Button", &Panel);
    go.setLayer(Panel.layer());
    auto& rt = go.addComponent<RectTransform>();
    go.transform().setLocalScale(Vec3::one());
    // Anchor and pivot both sit at the bottom centre, so the y of 63 is the gap between the
    // panel's bottom edge and the button's.
    rt.setAnchor({0.5f, 0});
    rt.pivot = {0.5f, 0};
    rt.anchoredPosition = {0, 63};
    rt.sizeDelta = {225, 75};
    go.addComponent<Image>();
    auto& b = go.addComponent<Button>();
    CreateText(go).text = BtnText;
    return b;
}

// Can be run again on a finished object: components and panels that exist are kept, and only
// missing ones are built.
void Vorn_PausePanelManager::setUp() {
    if (gameObject().name() != "Vorn_PausePanelManager") gameObject().setName("Vorn_PausePanelManager");
    auto* canvas = gameObject().getComponent<Canvas>();
    if (!canvas) canvas = &gameObject().addComponent<Canvas>();
    canvas->sortingOrder = 32767;
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    canvas->referenceResolution = {1280, 720};
    if (!gameObject().getComponent<RectTransform>()) gameObject().addComponent<RectTransform>().stretch();
    if (!TipPanel) {
        TipPanel = &CreatePanel("TipPanel");
        if (!TipPanelText) {
            TipPanelText = &CreateText(*TipPanel);
            TipPanelText->verticalOverflow = VerticalWrapMode::Overflow;
            TipPanelText->horizontalOverflow = HorizontalWrapMode::Wrap;
            auto& rt = TipPanelText->gameObject().requireComponent<RectTransform>();
            rt.anchoredPosition = {0, 50};
            rt.sizeDelta = {600, 300};
            TipPanelText->text = "记得修改一下这个的尺寸";
        }
        CreateButton(*TipPanel, "好的");
    }
    if (!PausePanel) {
        PausePanel = &CreatePanel("PausePanel");
        auto& btn = CreateButton(*PausePanel, "继续游戏");
        // The controller's setUp() renames the panel from "PausePanel" to PanelName, by default
        // "Vorn_PausePanel", the name start() searches for when the reference is empty.
        PausePanel->addComponent<Vorn_PausePanelController>().setUp();
        // Full screen: as large as the root.
        PausePanel->requireComponent<RectTransform>().stretch();
        auto& brt = btn.gameObject().requireComponent<RectTransform>();
        // The pivot is at the button's bottom edge, so half the height is taken off to put its
        // centre at 350: with a height of 75, y is 312.5.
        brt.anchoredPosition = {0, 350 - brt.sizeDelta.y * 0.5f};
        PausePanel->setActive(false);
    }
}

// ---- start-up ----

void Vorn_PausePanelManager::awake() {
    engine::claimSingleInstance(*this, instance, {.survivesLoads = 跨场景展示});
}

void Vorn_PausePanelManager::onDestroy() {
    // Only the holder clears the static; a duplicate being destroyed must leave the live instance
    // registered.
    if (instance.get() == this) instance.reset();
}

Button* Vorn_PausePanelManager::tipButton() const {
    return TipPanel ? TipPanel->getComponentInChildren<Button>(true) : nullptr;
}

void Vorn_PausePanelManager::start() {
    if (instance.get() != this) return;  // a copy on its way out
    if (auto* b = tipButton()) b->onClick.addListener([self = Ref<Vorn_PausePanelManager>(this)] {
        if (self) self->acknowledge();
    });
    if (!PausePanel)
        if (auto* child = gameObject().transform().find("Vorn_PausePanel")) PausePanel = &child->gameObject();
    if (PausePanel)
        if (auto* b = PausePanel->getComponentInChildren<Button>(true))
            b->onClick.addListener([self = Ref<Vorn_PausePanelManager>(this)] {
                if (self) self->continueGame();
            });
    if (TipPanel) TipPanel->setActive(false);
    if (PausePanel) PausePanel->setActive(false);
    // The first reminder waits half as long again: with TipDelay 30 it comes after 45 s, and
    // ShowTip() then schedules the following ones 30 s apart.
    if (定时提示) invoke(&Vorn_PausePanelManager::timedTip, static_cast<float>(TipDelay) * 1.5f);
}

// ---- tips ----

bool Vorn_PausePanelManager::requestPending() {
    // A requester destroyed before its delivery can never take it: the request goes with it,
    // or no reminder or tip would show again for the rest of the run.
    if (!preTargetName.empty() && !TargetObject) {
        log().warning("tip: the call-back request of " + preTargetName + " is dropped: its object is gone");
        MethodName.clear();
        CallBackValue.clear();
        preTargetName.clear();
    }
    return !preTargetName.empty();
}

// The next reminder is scheduled even when a pending request suppresses this one, so a skipped
// showing does not end the series.
void Vorn_PausePanelManager::ShowTip() {
    recordTimeScale();
    if (!requestPending()) {
        TipPanelText->text = 健康提示;
        raiseTipPanel();
    }
    invoke(&Vorn_PausePanelManager::timedTip, static_cast<float>(TipDelay));
}

void Vorn_PausePanelManager::holdTips() { tipsHeld = true; }

void Vorn_PausePanelManager::releaseTips() {
    tipsHeld = false;
    if (!heldTip) return;
    // The text is taken out and tipsHeld is already false before the call, so ShowTip() shows it
    // rather than storing it again. Without an instance the text is dropped.
    std::string info = std::move(*heldTip);
    heldTip.reset();
    if (instance) instance->ShowTip(info);
}

void Vorn_PausePanelManager::raiseTipPanel() {
    TipPanel->setActive(true);
    // Over the home screen, "进入游戏" and whatever else shares the top sorting order.
    if (auto* canvas = gameObject().getComponent<Canvas>())
        if (auto* ui = engine().findService<Ui>()) ui->bringToFront(*canvas);
}

void Vorn_PausePanelManager::ShowTip(const std::string& info) {
    if (tipsHeld) {
        log().info("提示等待玩家同意隐私政策后显示");
        // There is one slot: if "A" and then "B" arrive while tips are held, only "B" shows on
        // release.
        heldTip = info;
        return;
    }
    recordTimeScale();
    log().info(preTargetName);
    // Refused text is dropped, not queued, though the time scale above has been recorded by then.
    if (requestPending()) return;
    TipPanelText->text = info;
    raiseTipPanel();
}

void Vorn_PausePanelManager::ShowTip(const std::string& info, int Delay) {
    if (tipsHeld) {
        // Only the text is kept; releaseTips() shows it through the overload without a delay, so
        // no countdown runs then.
        heldTip = info;
        return;
    }
    recordTimeScale();
    if (auto* b = tipButton()) startRoutine(TipBtnDelay(Delay, Ref<Button>(b)));
    log().info(preTargetName);
    if (requestPending()) return;
    TipPanelText->text = info;
    raiseTipPanel();
}

void Vorn_PausePanelManager::ShowTip(GameObject& _target, const std::string& _method, const std::string& _value,
                                     const std::string& info) {
    const std::string name = _target.name();
    log().info(name + "(" + name + std::string(Vorn_TYPE) + ")的 " + _method + " 方法调用了弹窗.\n值为：" + _value +
               " ,提示信息为： " + info);
    preTargetName = name;
    TargetObject = &_target;
    // The suffix marks the object so that CallBack() can address it by name: "Shop" becomes
    // "Shop_Tesk" until delivery. preTargetName keeps the bare name, from which both the lookup
    // and the later renaming are made.
    _target.setName(name + std::string(Vorn_TYPE));
    MethodName = _method;
    CallBackValue = _value;
    TipPanelText->text = info;
    raiseTipPanel();
}

// With the label "OK" and a DelayTime of 3, the button reads "OK(3)", "OK(2)", "OK(1)" and then
// "OK" again. Zero or less skips the loop and unlocks the button at once. Button and label are
// tested again after the waits because either may be destroyed meanwhile.
Routine Vorn_PausePanelManager::TipBtnDelay(int DelayTime, Ref<Button> btn) {
    if (!btn) co_return;
    Ref<Text> label = btn->gameObject().getComponentInChildren<Text>(true);
    const std::string S = label ? label->text : std::string();
    btn->setInteractable(false);
    for (int i = DelayTime; i >= 1; --i) {
        if (label) label->text = S + "(" + std::to_string(i) + ")";
        co_await waitRealtime(1.0f);
    }
    if (label) label->text = S;
    if (btn) btn->setInteractable(true);
}

// The picture is set before the panel is activated, so the previous one does not appear first.
// Activating the panel runs its controller's onEnable(), which notes the current time scale, stops
// the game and locks the continue button.
void Vorn_PausePanelManager::acknowledge() {
    TipPanel->setActive(false);
    if (auto* img = PausePanel->getComponent<Image>()) img->sprite = RandomImage();
    PausePanel->setActive(true);
    ShowOV();
}

void Vorn_PausePanelManager::continueGame() {
    // The pause panel found the game's scale when it opened, after the tip: a scale recorded
    // while something else held the game still (our own pause panel, an offer, a hit-stop) and
    // that has let go since must not freeze the game, or slow it, for good.
    if (auto* c = PausePanel->getComponent<Vorn_PausePanelController>(); c && c->PauseTimeScale != m_TimeScale) {
        float found = c->PauseTimeScale;
        // A scale between 0 and 1 counts as a passing slow-down: recorded 0 and found 0.2 gives 1,
        // while found 1 or 2 is taken as it is. If both values agree, the recorded one stays.
        m_TimeScale = found > 0 && found < 1 ? 1.0f : found;
    }
    if (TargetObject) invoke(&Vorn_PausePanelManager::CallBack, 0.1f);
    PausePanel->setActive(false);
    // Must follow the deactivation: the controller's onDisable() sets the scale it found on
    // opening, say 0.2, and this line then replaces it with the corrected 1.
    engine().setTimeScale(m_TimeScale);
}

void Vorn_PausePanelManager::CallBack() {
    engine().setTimeScale(m_TimeScale);
    log().info("CallBack");
    if (!TargetObject) return;
    const std::string lookup = preTargetName + std::string(Vorn_TYPE);
    // Sent while the target still bears the suffixed name, since the lookup goes by that name;
    // renaming it first would leave the message without its receiver.
    if (engine().sendMessage(lookup, MethodName, CallBackValue) == 0)
        log().error("SendMessage " + MethodName + " has no receiver on " + lookup);
    // Tested again because the receiver may have destroyed the target while handling the message.
    if (TargetObject) TargetObject->setName(preTargetName);
    log().info("CallBack：" + MethodName + " " + CallBackValue + " " + preTargetName);
    // The request ends here even if nothing received the message, which lets reminders and text
    // tips show again.
    TargetObject.reset();
    MethodName.clear();
    CallBackValue.clear();
    preTargetName.clear();
}

SpritePtr Vorn_PausePanelManager::RandomImage() {
    // Returns before the draw, as an empty list has no index to pick; acknowledge() then clears
    // the panel's sprite.
    if (宣传图.empty()) return nullptr;
    return 宣传图[static_cast<std::size_t>(random().range(0, static_cast<int>(宣传图.size())))];
}

void Vorn_PausePanelManager::ShowOV() {
    ShowAD(std::string(ads::hostName(ads::HostMethod::ShowOPPO)));
    ShowAD(std::string(ads::hostName(ads::HostMethod::ShowVIVO)));
}

// Unlike the ad manager, a failure here is silent.
void Vorn_PausePanelManager::ShowAD(const std::string& ADName) { ads::askGuarded(engine(), ADName); }

}  // namespace uikit
