/*
 * Builds object trees in code: a builder makes a canvas, a plain object or a box under the parent
 * it is given, fills it with labels, buttons and sliders, then adds the controlling component and
 * points its fields at the parts it drives. Buttons are mostly bound here as persistent handlers;
 * a few are just handed to their controller. Order matters where setUp() creates parts that are
 * styled afterwards, and where a slider's range must come before its value. The music volume runs
 * from 0 to 10 in both the stored preference and the settings slider. The diagnostic canvas is the
 * exception: it is registered as a recipe and built later.
 */
#include "scenes/framework_ui.h"

#include "bodies/tuning.h"
#include "engine/audio/audio.h"
#include "feedback/feel_switches.h"
#include "match/first.h"
#include "scenes/ui_builder.h"
#include "sounds/sounds.h"
#include "uikit/uikit.h"

namespace scenes {

using namespace engine;
namespace c = ui::colors;

namespace ui {

namespace {

/// A promotional picture: a diagonal two-colour poster.
SpritePtr poster(const std::string& name, Color a, Color b) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->width = 128;
    s->height = 72;
    // Four bytes a pixel, 128 * 72 * 4 = 36864 in all. The loop writes through a raw pointer, so
    // the buffer has to reach its full size first.
    s->rgba.resize(static_cast<std::size_t>(s->width * s->height * 4));
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) {
            // The blend runs from near 0 at the left of the last row (1 / 200 = 0.005) to near 1
            // at the right of the first (199 / 200 = 0.995). It never leaves 0 to 1, so the mix
            // stays between the two colours.
            float t = static_cast<float>(x + (s->height - y)) / static_cast<float>(s->width + s->height);
            // Integer division makes diagonal bands nine steps wide: x + y from 0 to 8 is full
            // colour, 9 to 17 is darkened to 85%, 18 to 26 is full again. The bands cross the
            // blend at right angles.
            bool stripe = ((x + y) / 9) % 2 == 0;
            float k = stripe ? 1.0f : 0.85f;
            Color col{(a.r + (b.r - a.r) * t) * k, (a.g + (b.g - a.g) * t) * k, (a.b + (b.b - a.b) * t) * k, 1};
            // Rows are stored one after another: pixel x = 2, y = 1 starts at byte (128 + 2) * 4 =
            // 520.
            auto* p = &s->rgba[static_cast<std::size_t>((y * s->width + x) * 4)];
            // The cast drops the fraction: 0.95 * 255 = 242.25 becomes 242. Callers must pass
            // channels from 0 to 1, or the value no longer fits a byte.
            p[0] = static_cast<std::uint8_t>(col.r * 255);
            p[1] = static_cast<std::uint8_t>(col.g * 255);
            p[2] = static_cast<std::uint8_t>(col.b * 255);
            p[3] = 255;
        }
    return s;
}

/// A check box: a square with a check mark that shows while on.
Toggle& checkBox(Engine& e, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, float side, bool on) {
    auto& go = box(e, parent, name, anchor, pos, {side, side});
    go.addComponent<Image>().color = {0.78f, 0.8f, 0.84f, 1};
    // The mark takes 62% of the side and sits centred, so a 56-unit box gets one of about 35 units
    // with a rim of the box around it.
    auto& mark = box(e, go, "Checkmark", {0.5f, 0.5f}, {0, 0}, {side * 0.62f, side * 0.62f});
    mark.requireComponent<RectTransform>().pivot = {0.5f, 0.5f};
    auto& img = mark.addComponent<Image>();
    img.color = {0.2f, 0.7f, 0.3f, 1};
    // The mark takes no taps itself; they land on the box under it, which carries the Toggle.
    img.raycastTarget = false;
    auto& t = go.addComponent<Toggle>();
    t.graphic = &img;
    // Set without notifying, so building the box never counts as the player changing the setting.
    t.setIsOnWithoutNotify(on);
    // A box built off needs its mark hidden from the start. The consent box takes this path; the
    // settings boxes are built on.
    if (!on) img.setEnabled(false);
    return t;
}

Text& darkLabel(Engine& e, GameObject& parent, const std::string& name, const std::string& text, int size, Vec2 anchor, Vec2 pos,
                Vec2 box) {
    // An ordinary label recoloured for the consent screen's light card, where it needs dark
    // letters.
    auto& t = labelChild(e, parent, name, text, size, anchor, pos, box);
    t.color = c::dark;
    return t;
}


// Relies on the button having a child named "Text" that carries a Text component; the lookup is
// dereferenced directly, so renaming that child breaks the callers.
Text& captionOf(Button& b) { return b.gameObject().transform().find("Text")->gameObject().requireComponent<Text>(); }

}  // namespace

uikit::Vorn_PausePanelManager& pausePanelManager(Engine& e) {
    auto& go = e.createObject("Vorn_PausePanelManager");
    go.setLayer(bodies::tuning::kUiLayer);
    auto& m = go.addComponent<uikit::Vorn_PausePanelManager>();
    m.定时提示 = true;
    m.TipDelay = kReminderPeriod;
    m.宣传图 = {poster("promo_arena", {0.95f, 0.55f, 0.15f, 1}, {0.85f, 0.2f, 0.3f, 1}),
               poster("promo_glass", {0.2f, 0.55f, 0.95f, 1}, {0.35f, 0.9f, 0.75f, 1})};
    // Must come before everything below: the two panels and the tip's text are used from here on,
    // and nothing in this function assigns them.
    m.setUp();
    // Host and timer tips wait for the panel up; the pause picture after one goes on top.
    makeModal(*m.TipPanel, Modal::Kind::Tip);
    makeModal(*m.PausePanel, Modal::Kind::Panel);
    // The look: a light card with a dimmed game behind the pause picture.
    m.TipPanel->requireComponent<Image>().color = {0.98f, 0.96f, 0.9f, 1};
    m.TipPanelText->fontSize = 32;
    // The buttons are found by name, so "Button" under each panel and "Text" under each button are
    // names that setUp() and this styling have to agree on.
    auto& tipBtn = m.TipPanel->transform().find("Button")->gameObject();
    tipBtn.requireComponent<Image>().color = c::button;
    auto& pauseBtn = m.PausePanel->transform().find("Button")->gameObject();
    pauseBtn.requireComponent<Image>().color = {0.98f, 0.97f, 0.94f, 1};  // stands out on any picture
    pauseBtn.transform().find("Text")->gameObject().requireComponent<Text>().fontSize = 34;
    tipBtn.transform().find("Text")->gameObject().requireComponent<Text>().fontSize = 34;
    e.log().info("暂停面板管理器已就绪");
    return m;
}

// The stored volume is a whole number of tenths: 6, the value used when nothing is stored, becomes
// 6 / 10 = 0.6 on the audio source.
uikit::Vorn_BgmManager& bgmManager(Engine& e) {
    auto& go = e.createObject("Vorn_BGM Manager");
    auto& src = go.addComponent<AudioSource>();
    src.playOnAwake = false;  // the manager starts it, or not, from the stored switch
    // The player's own volume is the stored one, so a restart sounds as it was left.
    src.setVolume(static_cast<float>(e.prefs().get(uikit::Vorn_BgmManager::BGM_VOLUME_TYPE, 6)) / 10.0f);
    auto& m = go.addComponent<uikit::Vorn_BgmManager>();
    m.setUp();
    // Assigning the clip starts nothing, and the source does not play on awake either; playback is
    // left to the manager.
    m._backGroundMusic = Audio::clip(sounds::kMusic);
    e.log().info("背景音乐管理器已就绪");
    return m;
}

uikit::Vorn_CanvasController& homeCanvas(Engine& e) {
    auto& r = root(e, "Vorn_Canvas", 0);
    auto& m = r.addComponent<uikit::Vorn_CanvasController>();
    // At this point the panel, button and slider fields are still unset; they are filled in at the
    // end of the function. Code in setUp() that comes to need them would need this order changed.
    m.setUp();

    auto& home = panel(e, r, "HomePanel", {0.12f, 0.14f, 0.2f, 1}, true);
    auto& title = labelChild(e, home, "Title", "RAGBRAWL", 110, {0.5f, 1}, {0, -110}, {1000, 150});
    title.fontStyle = FontStyle::Bold;
    title.color = c::button;
    // Overflow both ways keeps the large title whole, neither wrapped nor cut by its box.
    title.horizontalOverflow = HorizontalWrapMode::Overflow;
    title.verticalOverflow = VerticalWrapMode::Overflow;
    // Below the title's letters, which run past its box.
    labelChild(e, home, "Subtitle", "布娃娃大乱斗", 44, {0.5f, 1}, {0, -272}, {900, 64});
    // No click handler is bound here; the button is handed to the controller through StartButton
    // below.
    auto& start = button(e, home, "StartButton", "开始游戏", {0.5f, 0.5f}, {0, -70}, {380, 110});
    auto& notice = labelChild(e, home, "HealthNotice",
                              "抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。\n适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。",
                              22, {0.5f, 0}, {0, 30}, {1100, 70});
    notice.color = {0.75f, 0.78f, 0.85f, 1};

    auto& loading = modalPanel(e, r, "LoadingPanel", c::card, false);
    labelChild(e, loading, "LoadingText", "加载中…", 48, {0.5f, 0.5f}, {0, 70}, {600, 80});
    auto& bar = box(e, loading, "LoadingSlider", {0.5f, 0.5f}, {0, -20}, {800, 34});
    bar.requireComponent<RectTransform>().pivot = {0.5f, 0.5f};
    bar.addComponent<Image>().color = {0.2f, 0.22f, 0.3f, 1};
    auto& fill = box(e, bar, "Fill", {0, 0}, {0, 0}, {0, 0});
    // The zero size given above is a placeholder: stretching ties the fill to the bar.
    fill.requireComponent<RectTransform>().stretch();
    auto& fillImg = fill.addComponent<Image>();
    fillImg.color = c::button;
    fillImg.raycastTarget = false;
    auto& slider = bar.addComponent<Slider>();
    slider.fillRect = &fill.requireComponent<RectTransform>();
    // Starts empty without telling any listener. The maximum is left at the slider's default here,
    // unlike the volume slider's 10.
    slider.setValueWithoutNotify(0);

    auto& pause = modalPanel(e, r, "PausePanel", {0, 0, 0, 0.6f}, false);
    auto& card = box(e, pause, "Card", {0.5f, 0.5f}, {0, 0}, {620, 360});
    card.requireComponent<RectTransform>().pivot = {0.5f, 0.5f};
    card.addComponent<Image>().color = c::card;
    // Left empty on purpose of layout alone: the controller receives this label as _infoText and
    // the text is not set here.
    auto& info = labelChild(e, card, "InfoText", "", 56, {0.5f, 1}, {0, -50}, {560, 120});
    info.fontStyle = FontStyle::Bold;
    auto& cont = button(e, card, "ContinueButton", "继续", {0.5f, 0}, {0, 50}, {300, 90});
    cont.onClick.addPersistent(m, &uikit::Vorn_CanvasController::closeallPanel);
    // Added last, when the card, its text and its button already hang under the panel.
    pause.addComponent<uikit::Vorn_PausePanelController>().setUp();

    m.HomePanel = &home;
    m.LoadingPanel = &loading;
    m.PausePanel = &pause;
    m.StartButton = &start;
    m.LoadingSlider = &slider;
    m._infoText = &info;
    return m;
}

GameObject& consentScreen(Engine& e) {
    auto& r = root(e, "First", 32767);
    auto& bg = modalPanel(e, r, "Background", {0.12f, 0.14f, 0.2f, 1}, true);
    auto& card = box(e, bg, "Card", {0.5f, 0.5f}, {0, 0}, {860, 520});
    card.requireComponent<RectTransform>().pivot = {0.5f, 0.5f};
    card.addComponent<Image>().color = {0.98f, 0.96f, 0.9f, 1};
    auto& heading = darkLabel(e, card, "Heading", "用户协议与隐私政策", 44, {0.5f, 1}, {0, -36}, {760, 64});
    heading.fontStyle = FontStyle::Bold;
    auto& body = darkLabel(e, card, "Body",
                           "欢迎来到布娃娃大乱斗！我们会保存你的关卡进度和音乐设置，并通过应用展示广告。"
                           "开始游戏前，请阅读并同意我们的隐私政策。",
                           28, {0.5f, 1}, {0, -120}, {760, 150});
    body.alignment = TextAnchor::UpperLeft;
    // Starts unticked, so the box shows agreement only after it has been changed.
    auto& toggle = checkBox(e, card, "Toggle", {0, 0}, {70, 150}, 56, false);
    // The label is a neighbour of the box, not part of it. It starts 70 units further right: the
    // box's 56 and a gap of 14.
    auto& agree = darkLabel(e, card, "ToggleLabel", "我已阅读并同意《隐私政策》", 30, {0, 0}, {140, 150}, {440, 56});
    agree.alignment = TextAnchor::MiddleLeft;
    // Its left edge is at 860 - 50 - 210 = 600, and the label's box ends at 140 + 440 = 580.
    // Widening the label by more than 20 would run it under this button.
    auto& privacy = button(e, card, "PrivacyBtn", "查看隐私政策", {1, 0}, {-50, 150}, {210, 56}, c::buttonAlt);
    auto& play = button(e, card, "PlayBtn", "同意并进入", {0.5f, 0}, {0, 30}, {340, 90});
    auto& f = r.addComponent<match::First>();
    f.toggle = &toggle;
    f.PlayBtn = &play;
    play.onClick.addPersistent(f, &match::First::PlayClick);
    privacy.onClick.addPersistent(f, &match::First::PrivacyClick);
    // Six full-width characters at 24 take about 144 of the button's 210 units.
    captionOf(privacy).fontSize = 24;
    return r;
}

GameObject& settingsPanel(Engine& e, GameObject& parent, Button& opener) {
    auto& p = modalPanel(e, parent, "SettingPanel", {0, 0, 0, 0.6f}, true);
    // The height is nearly used up: the switches end 300 + 56 = 356 below the top and the close
    // button starts at 480 - 45 - 70 = 365. Another row needs a taller card.
    auto& card = box(e, p, "Card", {0.5f, 0.5f}, {0, 0}, {560, 480});
    card.requireComponent<RectTransform>().pivot = {0.5f, 0.5f};
    card.addComponent<Image>().color = c::card;
    auto& heading = labelChild(e, card, "Heading", "设置", 52, {0.5f, 1}, {0, -20}, {500, 90});
    heading.fontStyle = FontStyle::Bold;
    auto& toggle = checkBox(e, card, "MusicToggle", {0, 1}, {70, -120}, 56, true);
    auto& musicLabel = labelChild(e, card, "MusicLabel", "背景音乐", 32, {0, 1}, {145, -120}, {300, 56});
    musicLabel.alignment = TextAnchor::MiddleLeft;
    // The 6 here, the slider's 6 below and the fallback in bgmManager are the same default; change
    // them together.
    auto& volume = labelChild(e, card, "VolumeText", "音量：6", 32, {0, 1}, {70, -190}, {300, 50});
    volume.alignment = TextAnchor::MiddleLeft;
    auto& bar = box(e, card, "VolumeSlider", {0, 1}, {70, -250}, {420, 34});
    bar.addComponent<Image>().color = {0.25f, 0.27f, 0.35f, 1};
    auto& fill = box(e, bar, "Fill", {0, 0}, {0, 0}, {0, 0});
    fill.requireComponent<RectTransform>().stretch();
    auto& fillImg = fill.addComponent<Image>();
    fillImg.color = c::buttonAlt;
    fillImg.raycastTarget = false;
    auto& handle = box(e, bar, "Handle", {0, 0.5f}, {0, 0}, {26, 0});
    handle.requireComponent<RectTransform>().pivot = {0.5f, 0.5f};
    auto& handleImg = handle.addComponent<Image>();
    handleImg.color = {1, 1, 1, 1};
    handleImg.raycastTarget = false;
    auto& slider = bar.addComponent<Slider>();
    slider.fillRect = &fill.requireComponent<RectTransform>();
    slider.handleRect = &handle.requireComponent<RectTransform>();
    // The range goes first so that the 6 set next lies inside it. Ten steps match the division by
    // 10 in bgmManager.
    slider.setMaxValue(10);
    slider.setValueWithoutNotify(6);
    // How a blow feels: the rumble in the hand and the camera's shake, side by side.
    auto& rumble = checkBox(e, card, "RumbleToggle", {0, 1}, {70, -300}, 56, true);
    auto& rumbleLabel = labelChild(e, card, "RumbleLabel", "震动", 32, {0, 1}, {145, -300}, {110, 56});
    rumbleLabel.alignment = TextAnchor::MiddleLeft;
    // The rumble label ends at 145 + 110 = 255, which leaves 25 units before this box. The shake
    // label then ends at 355 + 160 = 515 on a card 560 wide.
    auto& shake = checkBox(e, card, "ShakeToggle", {0, 1}, {280, -300}, 56, true);
    auto& shakeLabel = labelChild(e, card, "ShakeLabel", "镜头晃动", 32, {0, 1}, {355, -300}, {160, 56});
    shakeLabel.alignment = TextAnchor::MiddleLeft;
    auto& feel = p.addComponent<feedback::FeelSwitches>();
    feel.rumble = &rumble;
    feel.shake = &shake;
    // The close button where it was before the switches came: a tip that comes over the panel
    // has its own button a little lower, which a tap meant for this one must not reach.
    auto& close = button(e, card, "CloseButton", "关闭", {0.5f, 0}, {0, 45}, {220, 70}, c::button);
    auto& s = p.addComponent<uikit::Vorn_MusicSetting>();
    s._BGMController = &toggle;
    s._volumeValue = &volume;
    s._volumeSlider = &slider;
    // The switch lives on the opener, outside the panel it shows and hides, so it does not go
    // inactive along with the panel. The close button calls the same switch.
    auto& sw = opener.gameObject().addComponent<uikit::PanelSwitch>();
    sw.target = &p;
    opener.onClick.addPersistent(sw, &uikit::PanelSwitch::Show);
    close.onClick.addPersistent(sw, &uikit::PanelSwitch::Hide);
    // Hidden once everything is wired; the opener's Show is the way in.
    p.setActive(false);
    return p;
}

uikit::PopOutController& sidePanel(Engine& e, GameObject& parent) {
    auto& p = box(e, parent, "PopOutPanel", {1, 0.5f}, {0, 0}, {60, 420});
    // With the pivot on the right edge, a change of width moves the left edge: the panel grows
    // inwards from the side of the screen.
    p.requireComponent<RectTransform>().pivot = {1, 0.5f};
    p.addComponent<Image>().color = {0.08f, 0.09f, 0.13f, 0.92f};
    auto& b = button(e, p, "PopOutButton", "<", {0, 0.5f}, {0, 0}, {60, 120}, c::buttonAlt);
    // Pinned to the panel's left edge, so the button travels with that edge as the panel slides.
    b.gameObject().requireComponent<RectTransform>().pivot = {0, 0.5f};
    auto& content = box(e, p, "Content", {0, 0.5f}, {70, 0}, {280, 400});
    content.requireComponent<RectTransform>().pivot = {0, 0.5f};
    labelChild(e, content, "Heading", "更多服务", 30, {0.5f, 1}, {0, -10}, {260, 50});
    auto& m = p.addComponent<uikit::PopOutController>();
    m.popSize = 300;
    m.PanelHeight = 420;
    m.AnimaTime = 0.35f;
    m.OpenCurve = AnimationCurve::easeInOut(0, 0, 1, 1);
    m.Btn_text = &captionOf(b);
    // Bound by name, not by member pointer, so the compiler does not notice if the method is
    // renamed; the string has to follow it.
    b.onClick.addPersistent(m, "ChangePanelState");
    auto& shown = p.addComponent<uikit::ShownWhileOut>();
    shown.panel = &p.requireComponent<RectTransform>();
    shown.content = &content.requireComponent<RectTransform>();
    // These two repeat the layout above: 60 is the panel's starting width and the button's, 70 is
    // the content's offset, which leaves a gap of 10 after the button. Change them together.
    shown.shutWidth = 60;
    shown.outX = 70;
    shown.lateUpdate();  // parked from the first frame drawn
    return m;
}

uikit::TipTimer& countdownTip(Engine& e, GameObject& parent) {
    auto& go = box(e, parent, "TipTimer", {0, 0}, {0, 0}, {0, 0});
    // Stretched over the parent, so the tip panel inside has the whole area to cover.
    go.requireComponent<RectTransform>().stretch();
    // It comes by its own clock: it waits for whatever the player has open.
    auto& tip = modalPanel(e, go, "TipPanel", {0, 0, 0, 0.5f}, true, Modal::Kind::Tip);
    auto& card = box(e, tip, "Card", {0.5f, 0.5f}, {0, 0}, {640, 320});
    card.requireComponent<RectTransform>().pivot = {0.5f, 0.5f};
    card.addComponent<Image>().color = c::card;
    labelChild(e, card, "TipText", "休息一下吧！适度游戏益脑，沉迷游戏伤身。", 32, {0.5f, 1}, {0, -40}, {560, 140});
    auto& ok = button(e, card, "ConfirmButton", "确认", {0.5f, 0}, {0, 40}, {240, 80});
    // The timer sits on the holder, not on the tip panel, and is given just the confirm button; no
    // click handler is bound here.
    auto& t = go.addComponent<uikit::TipTimer>();
    t.Confirm_btn = &ok;
    return t;
}

void registerTestCanvas(Engine& e) {
    // Nothing is built yet. The lambda captures nothing and works on the engine it is passed, so
    // it does not depend on this call's reference still being valid.
    e.resources().addTemplate("VornTestCanvas", [](Engine& eng) -> GameObject& {
        auto& r = root(eng, "VornTestCanvas", 32000);
        r.requireComponent<Canvas>().overModals = true;  // it reports every touch, on any screen
        // A small card in the gap at the top between the HP bar and goal and the menu buttons,
        // below the title's mail line: over the sky, never over the arena or a control; a tap
        // on it closes it.
        // Shut it is nothing at all; sliding, it shows the part of its text laid out as when
        // open, cut at its edge.
        constexpr float kOpenWidth = 230, kHeight = 80, kInset = 8;
        auto& p = box(eng, r, "Panel", {0, 1}, {460, -36}, {0, kHeight});
        // The top left corner stays put, so the card opens to the right, from 460 to 460 + 230 =
        // 690.
        p.requireComponent<RectTransform>().pivot = {0, 1};
        p.addComponent<RectMask2D>();
        auto& img = p.addComponent<Image>();
        img.color = {0.05f, 0.05f, 0.08f, 0.78f};
        // Sized from the open width, 230 - 16 = 214 by 72, not from the panel's current width of
        // 0, so the lines do not wrap anew while it slides.
        auto& info = labelChild(eng, p, "InfoText", "测试信息", 16, {0, 1}, {kInset, -4}, {kOpenWidth - 2 * kInset, kHeight - 8});
        info.alignment = TextAnchor::UpperLeft;
        info.raycastTarget = false;
        auto& m = r.addComponent<uikit::NativeTestManager>();
        m._rect = &p.requireComponent<RectTransform>();
        m._infoText = &info;
        // Matches the zero width the panel is created with above.
        m.initSize = 0;
        m.popSize = kOpenWidth;
        m.unscaledTime = true;  // it reports touches on paused screens too
        m.PanelHeight = kHeight;
        m.AnimaTime = 0.5f;
        m.OpenCurve = AnimationCurve::easeInOut(0, 0, 1, 1);
        return r;
    });
}

}  // namespace ui
}  // namespace scenes
