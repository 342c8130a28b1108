#include "scenes/hud.h"

#include "breakables/power_up_button.h"
#include "engine/audio/audio.h"
#include "match/level_choice.h"
#include "match/levels.h"
#include "match/menu.h"
#include "scenes/framework_ui.h"
#include "scenes/level_data.h"
#include "scenes/service_entries.h"
#include "scenes/ui_builder.h"
#include "sounds/sounds.h"
#include "uikit/panel_switch.h"

namespace scenes {

using namespace engine;
using match::Menu;
namespace c = ui::colors;

// Every call creates another object, so each builder calls it once and hands the result to its
// Menu.
GameObject& musicSource(Engine& e) {
    auto& go = e.createObject("MusicSource");
    auto& src = go.addComponent<AudioSource>();
    // The arena's ambience: the one music track is the background music manager's.
    src.clip = Audio::clip(sounds::kAmbience);
    src.loop = true;
    src.setVolume(0.5f);
    return go;
}

namespace {

#ifdef __ANDROID__
constexpr bool kKeyboardBuild = false;
#else
constexpr bool kKeyboardBuild = true;
#endif
constexpr const char* kKeysLine = "键盘：方向键 移动　F 出拳　R 抓/投　空格 跳跃　Esc 继续";
constexpr const char* kDebugKeysLine = "调试键：W 回满血　T 扣 1 血　L 删除全部存档";

// A panel's buttons: the main one above a row of two, all 20 units in from the card's sides
// and clear of the line over them.
constexpr Vec2 kMainButtonPos{0, 150}, kMainButtonSize{320, 80};
constexpr Vec2 kLowerLeftPos{-150, 45}, kLowerRightPos{150, 45}, kLowerButtonSize{280, 70};

/// The music switch: a button and the "off" mark over it.
GameObject* musicSwitch(Engine& e, GameObject& parent, Menu& m, Vec2 anchor, Vec2 pos) {
    auto& b = ui::button(e, parent, "MusicButton", "音乐", anchor, pos, {110, 70}, c::buttonAlt);
    b.onClick.addPersistent(m, &Menu::MusicOnOff);
    auto& off = ui::box(e, b.gameObject(), "MusicOffImg", {0.5f, 0.5f}, {0, 0}, {110, 8});
    auto& img = off.addComponent<Image>();
    img.color = c::danger;
    // The mark lies across the button; as a raycast target it would swallow the touches meant for
    // the switch.
    img.raycastTarget = false;
    // The mark starts hidden, and the returned pointer is what the Menu keeps as MusicOffImg to
    // show or hide it later.
    off.setActive(false);
    return &off;
}

// T is deduced from both the target and the method, so the method must be declared in the target's
// own class; one inherited from a base does not compile here.
template <class T>
void bind(Button& b, T& target, void (T::*op)()) {
    b.onClick.addPersistent(target, op);
}

/// Beside the start button, one tap away: a panel of the levels, those up to the furthest
/// reached open to play again.
void levelChoice(Engine& e, GameObject& canvas) {
    auto& open = ui::button(e, canvas, "ChooseLevelButton", "选择关卡", {0.5f, 0.5f}, {290, -40}, {180, 100}, c::buttonAlt);
    auto& panel = ui::modalPanel(e, canvas, "LevelChoicePanel", {0, 0, 0, 0.6f}, false);
    int levels = match::levelCount(e.scenes());
    // Three to a row up to four rows; more levels make more columns.
    int cols = std::max(3, (levels + 3) / 4), rows = std::max(1, (levels + cols - 1) / cols);
    constexpr float kCardWidth = 680, kCell = 104;
    float cellWidth = (kCardWidth - 40) / static_cast<float>(cols);
    auto& card = ui::box(e, panel, "Card", {0.5f, 0.5f}, {0, 0}, {kCardWidth, 130 + rows * kCell + 110});
    card.requireComponent<RectTransform>().pivot = {0.5f, 0.5f};
    card.addComponent<Image>().color = c::card;
    auto& heading = ui::labelChild(e, card, "Heading", "选择关卡", 48, {0.5f, 1}, {0, -20}, {500, 80});
    heading.fontStyle = FontStyle::Bold;
    auto& choice = panel.addComponent<match::LevelChoice>();
    for (int i = 0; i < levels; ++i) {
        float x = 20 + cellWidth * static_cast<float>(i % cols) + 6, y = -(120 + kCell * static_cast<float>(i / cols));
        const Vec2 size{cellWidth - 12, kCell - 14};
        auto& slot = ui::box(e, card, "Level" + std::to_string(i + 1), {0, 1}, {x, y}, size);
        auto& b = ui::button(e, slot, "PickButton", "第 " + std::to_string(i + 1) + " 关", {0, 0}, {0, 0}, size);
        auto& pick = b.gameObject().addComponent<match::LevelPick>();
        pick.level = i;
        pick.canvas = &canvas;
        bind(b, pick, &match::LevelPick::Pick);
        choice.buttons.emplace_back(&b.gameObject());
    }
    auto& close = ui::button(e, card, "CloseButton", "关闭", {0.5f, 0}, {0, 25}, {220, 70}, c::button);
    auto& sw = open.gameObject().addComponent<uikit::PanelSwitch>();
    sw.target = &panel;
    bind(open, sw, &uikit::PanelSwitch::Show);
    bind(close, sw, &uikit::PanelSwitch::Hide);
}

}  // namespace

Menu& buildTitleUi(Engine& e) {
    auto& canvas = ui::root(e, "Canvas", 0);
    auto& m = canvas.addComponent<Menu>();
    m.targetScore = Menu::kUnreachableTarget;
    // A veil, not a wall: the live arena shows through behind the title.
    auto& bg = ui::panel(e, canvas, "Background", {0.08f, 0.1f, 0.16f, 0.35f}, true);
    bg.requireComponent<Image>().raycastTarget = false;
    // Clear of the corner buttons; its letters run past the box's top and bottom.
    auto& title = ui::labelChild(e, canvas, "Title", "RAGBRAWL", 96, {0.5f, 1}, {0, -90}, {700, 130});
    title.fontStyle = FontStyle::Bold;
    title.color = c::button;
    title.verticalOverflow = VerticalWrapMode::Overflow;
    title.horizontalOverflow = HorizontalWrapMode::Overflow;
    ui::labelChild(e, canvas, "Subtitle", "布娃娃大乱斗", 40, {0.5f, 1}, {0, -232}, {520, 60});  // clear of the side panel
    auto& start = ui::button(e, canvas, "StartButton", "开始游戏", {0.5f, 0.5f}, {0, -40}, {360, 100});
    bind(start, m, &Menu::cliclStart);
    levelChoice(e, canvas);
    auto& more = ui::button(e, canvas, "MoreGameButton", "更多游戏", {0.5f, 0.5f}, {0, -160}, {360, 80}, c::buttonAlt);
    bind(more, m, &Menu::MoreGames);
    auto& exit = ui::button(e, canvas, "ExitButton", "退出", {0.5f, 0.5f}, {0, -260}, {360, 80}, c::danger);
    bind(exit, m, &Menu::Exit);
    m.MusicOffImg = musicSwitch(e, canvas, m, {1, 1}, {-30, -30});
    auto& setting = ui::button(e, canvas, "SettingButton", "设置", {1, 1}, {-150, -30}, {110, 70}, c::buttonAlt);
    auto& side = ui::sidePanel(e, canvas);
    ui::serviceEntries(e, side);
    ui::settingsPanel(e, canvas, setting);
    ui::countdownTip(e, canvas);
    auto& loading = ui::modalPanel(e, canvas, "Loading", c::card, false);
    ui::labelChild(e, loading, "LoadingText", "加载中…", 48, {0.5f, 0.5f}, {0, 0}, {600, 80});
    m.Loading = &loading;
    m.MusicSource = &musicSource(e);
    return m;
}

LevelHud buildLevelHud(Engine& e, int targetScore, const std::string& tip, const std::string& goal) {
    LevelHud h;
    auto& canvas = ui::root(e, "Canvas", 0);
    h.canvas = &canvas;
    auto& m = canvas.addComponent<Menu>();
    h.menu = &m;
    m.targetScore = targetScore;

    // HP bar: the handle's size is the share of HP left.
    // Short enough to leave room for its number beside it, clear of the touch report's panel.
    auto& bar = ui::box(e, canvas, "HpBar", {0, 1}, {30, -30}, {280, 34});
    bar.addComponent<Image>().color = {0.2f, 0.05f, 0.05f, 0.9f};
    auto& handle = ui::box(e, bar, "Handle", {0, 0}, {0, 0}, {0, 0});
    handle.requireComponent<RectTransform>().stretch();
    auto& handleImg = handle.addComponent<Image>();
    handleImg.color = {0.25f, 0.85f, 0.35f, 1};
    handleImg.raycastTarget = false;
    auto& sb = bar.addComponent<Scrollbar>();
    sb.handleRect = &handle.requireComponent<RectTransform>();
    sb.setInteractable(false);
    sb.setSize(1);
    h.hpBar = &bar;
    m.HpBar = &bar;

    // On-screen controls: a stick on the left, actions on the right, menu keys on top.
    auto& controls = ui::box(e, canvas, "Controls", {0, 0}, {0, 0}, {0, 0});
    controls.requireComponent<RectTransform>().stretch();
    h.controls = &controls;
    auto& stick = ui::box(e, controls, "Stick", {0, 0}, {60, 60}, {220, 220});
    auto& stickImg = stick.addComponent<Image>();
    stickImg.color = {1, 1, 1, 0.15f};
    auto& knob = ui::box(e, stick, "Knob", {0.5f, 0.5f}, {0, 0}, {90, 90});
    knob.requireComponent<RectTransform>().pivot = {0.5f, 0.5f};
    auto& knobImg = knob.addComponent<Image>();
    knobImg.color = {1, 1, 1, 0.45f};
    knobImg.raycastTarget = false;
    stick.addComponent<VirtualStick>().knob = &knob.requireComponent<RectTransform>();
    h.punch = &ui::button(e, controls, "PunchButton", "出拳", {1, 0}, {-60, 60}, {170, 170}, c::danger).gameObject();
    h.grab = &ui::button(e, controls, "GrabButton", "抓/投", {1, 0}, {-250, 50}, {130, 110}).gameObject();
    h.jump = &ui::button(e, controls, "JumpButton", "跳跃", {1, 0}, {-70, 250}, {130, 100}, c::buttonAlt).gameObject();
    auto& pause = ui::button(e, controls, "PauseButton", "暂停", {1, 1}, {-30, -30}, {110, 70}, c::buttonAlt);
    bind(pause, m, &Menu::Pause);
    auto& help = ui::button(e, controls, "HelpButton", "加血", {1, 1}, {-150, -30}, {110, 70}, {0.3f, 0.75f, 0.4f, 1});
    bind(help, m, &Menu::Help);
    auto& power = ui::button(e, controls, "PowerUpButton", "攻击翻倍", {1, 1}, {-290, -30}, {150, 70}, c::button);
    auto& pulse = power.gameObject().addComponent<breakables::PowerUpButton>();
    pulse.Text = &power.gameObject().transform().find("Text")->gameObject();
    pulse.AniCurve = AnimationCurve::easeInOut(0, 0, 0.5f, 1);
    pulse.AniCurve.addKey({1, 0, 0, 0});
    bind(power, pulse, &breakables::PowerUpButton::OnPowerUpButton);
    h.powerUp = &power.gameObject();
    m.MusicOffImg = musicSwitch(e, controls, m, {1, 1}, {-470, -30});
    h.musicOffImg = m.MusicOffImg.get();

    // The goal, under the HP bar, clear of the buttons.
    std::string line = goal.empty() ? "目标：击倒 " + std::to_string(targetScore) + " 个敌人" : goal;
    auto& score = ui::labelChild(e, canvas, "Objective", line, 26, {0, 1}, {30, -72}, {420, 44});
    score.fontStyle = FontStyle::Bold;
    score.alignment = TextAnchor::MiddleLeft;

    auto panelWith = [&](const char* name, const char* heading, Color col) -> GameObject& {
        auto& p = ui::modalPanel(e, canvas, name, {0, 0, 0, 0.6f}, false);
        auto& card = ui::box(e, p, "Card", {0.5f, 0.5f}, {0, 0}, {620, 420});
        card.addComponent<Image>().color = c::card;
        // Narrow enough to leave the card's corner to a button.
        auto& t = ui::labelChild(e, card, "Heading", heading, 60, {0.5f, 1}, {0, -40}, {360, 90});
        t.fontStyle = FontStyle::Bold;
        t.color = col;
        return card;
    };
    auto& win = panelWith("WinPanel", "胜利！", c::button);
    bind(ui::button(e, win, "NextButton", "下一关", {0.5f, 0}, kMainButtonPos, kMainButtonSize), m, &Menu::nextLevel);
    bind(ui::button(e, win, "RestartButton", "重新开始", {0.5f, 0}, kLowerLeftPos, kLowerButtonSize, c::buttonAlt), m, &Menu::Restart);
    bind(ui::button(e, win, "MenuButton", "主菜单", {0.5f, 0}, kLowerRightPos, kLowerButtonSize, c::buttonAlt), m, &Menu::ToMenu);
    h.winPan = &win.transform().parent()->gameObject();
    auto& lose = panelWith("LosePanel", "失败", c::danger);
    bind(ui::button(e, lose, "RestartButton", "重新开始", {0.5f, 0}, kMainButtonPos, kMainButtonSize), m, &Menu::Restart);
    bind(ui::button(e, lose, "Level1Button", "回到第一关", {0.5f, 0}, kLowerLeftPos, kLowerButtonSize, c::buttonAlt), m, &Menu::Level1);
    bind(ui::button(e, lose, "MenuButton", "主菜单", {0.5f, 0}, kLowerRightPos, kLowerButtonSize, c::buttonAlt), m, &Menu::ToMenu);
    h.losePan = &lose.transform().parent()->gameObject();
    auto& pausePanel = panelWith("PausePanel", "暂停", c::text);
    if (kKeyboardBuild) {
        // A desktop player learns the keys where the game stops for them; W, T and L are the
        // diagnostic keys a WASD habit would hit.
        pausePanel.requireComponent<RectTransform>().sizeDelta.y = 500;
        auto& keys = ui::labelChild(e, pausePanel, "KeysText", kKeysLine, 22, {0.5f, 1}, {0, -136}, {580, 34});
        keys.color = {0.85f, 0.88f, 0.95f, 1};
        auto& debug = ui::labelChild(e, pausePanel, "DebugKeysText", kDebugKeysLine, 20, {0.5f, 1}, {0, -174}, {580, 30});
        debug.color = {0.95f, 0.7f, 0.45f, 1};
    }
    bind(ui::button(e, pausePanel, "ResumeButton", "继续", {0.5f, 0}, kMainButtonPos, kMainButtonSize), m, &Menu::Resume);
    bind(ui::button(e, pausePanel, "RestartButton", "重新开始", {0.5f, 0}, kLowerLeftPos, kLowerButtonSize, c::buttonAlt), m, &Menu::Restart);
    bind(ui::button(e, pausePanel, "MenuButton", "主菜单", {0.5f, 0}, kLowerRightPos, kLowerButtonSize, c::buttonAlt), m, &Menu::ToMenu);
    h.pausePan = &pausePanel.transform().parent()->gameObject();
    auto& setting = ui::button(e, pausePanel, "SettingButton", "设置", {1, 1}, {-20, -20}, {110, 60}, c::buttonAlt);
    ui::settingsPanel(e, *h.pausePan, setting);
    // The tutorial is a card, not a pause: at the bottom between the stick and the action
    // buttons, over the floor behind the fighter, and out of sight while a panel is up.
    auto& tutor = ui::box(e, canvas, "Tutor", {0.5f, 0}, ui::kCardSpot, {ui::kCardWidth, 92});
    tutor.addComponent<Image>().color = c::card;
    ui::makeModal(tutor, Modal::Kind::Card);
    auto& tipText = ui::labelChild(e, tutor, "TipText", tip, kTutorialTip.fontSize, {0, 0.5f}, {16, 0}, {kTutorialTip.width, 84});
    tipText.alignment = TextAnchor::MiddleLeft;
    tipText.horizontalOverflow = HorizontalWrapMode::Wrap;
    bind(ui::button(e, tutor, "OkButton", "知道了", {1, 0.5f}, {-14, 0}, {112, 56}), m, &Menu::TutorOff);
    tutor.setActive(false);
    h.tutor = &tutor;
    auto& loading = ui::modalPanel(e, canvas, "Loading", c::card, false);
    ui::labelChild(e, loading, "LoadingText", "加载中…", 48, {0.5f, 0.5f}, {0, 0}, {600, 80});
    h.loading = &loading;

    m.pauseMenu = h.pausePan;
    m.Controls = h.controls;
    m.Loading = h.loading;
    m.Tutor = h.tutor;
    m.winPan = h.winPan;
    h.musicSource = &musicSource(e);
    m.MusicSource = h.musicSource;
    return h;
}

}  // namespace scenes
