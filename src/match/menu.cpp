#include "match/menu.h"

#include <algorithm>
#include <climits>

#include "ads/placements.h"
#include "ads/vorn_ad_manager.h"
#include "bodies/match_point.h"
#include "enemies/enemy_fall.h"
#include "engine/audio/audio.h"
#include "feedback/cues.h"
#include "fighter/player_fall.h"
#include "match/levels.h"
#include "uikit/music_choice.h"
#include "uikit/vorn_bgm_manager.h"
#include "uikit/vorn_tipe_manager.h"

namespace match {

namespace {
const std::string kBar = "----------------------------------------";
}  // namespace

void Menu::reflect(engine::TypeBuilder<Menu>& t) {
    t.field("act", &Menu::act);
    t.field("hx", &Menu::hx);
    t.field("Life", &Menu::Life);
    t.field("iswin", &Menu::iswin);
    t.field("pauseMenu", &Menu::pauseMenu);
    t.field("Controls", &Menu::Controls);
    t.field("Loading", &Menu::Loading);
    t.field("Camera", &Menu::Camera);
    t.field("Player", &Menu::Player);
    t.field("levelmanager", &Menu::levelmanager);
    t.field("Tutor", &Menu::Tutor);
    t.field("Music", &Menu::Music);
    t.field("MusicSource", &Menu::MusicSource);
    t.field("MusicOffImg", &Menu::MusicOffImg);
    t.field("targetScore", &Menu::targetScore);
    t.field("Score", &Menu::Score);
    t.field("winPan", &Menu::winPan);
    t.field("HpBar", &Menu::HpBar);
    t.op("cliclStart", &Menu::cliclStart);
    t.op("nextLevel", &Menu::nextLevel);
    t.op("Level1", &Menu::Level1);
    t.op("Restart", &Menu::Restart);
    t.op("ToMenu", &Menu::ToMenu);
    t.op("Pause", &Menu::Pause);
    t.op("Resume", &Menu::Resume);
    t.op("Help", &Menu::Help);
    t.op("HelpCallback", &Menu::HelpCallback);
    t.op("MusicOnOff", &Menu::MusicOnOff);
    t.op("MoreGames", &Menu::MoreGames);
    t.op("Exit", &Menu::Exit);
    t.op("TutorOff", &Menu::TutorOff);
}

int Menu::savedLevel() {
    int saved = prefs().get("levelmanager", 0);
    return saved >= 0 && saved < levelCount(scenes()) ? saved : 0;
}

void Menu::awake() {
    // The bodies below tell the match of points and blows by events; it listens from the first.
    bodies::MatchPoint::scored.subscribe(this, &Menu::pointScored);
    enemies::EnemyFall::hitByPlayer.subscribe(this, &Menu::enemyHit);
}

void Menu::start() {
    if (hx) Life = hx->requireComponent<fighter::PlayerFall>().Hp;
    if (prefs().has("levelmanager")) {
        levelmanager = prefs().get("levelmanager");
        if (int levels = levelCount(scenes()); levelmanager < 0 || levelmanager >= levels) {
            // A broken store must not leave the loading panel up for ever.
            log().warning("stored levelmanager " + std::to_string(levelmanager) + " is not a level index 0 to " +
                          std::to_string(levels - 1) + "; using 0");
            levelmanager = 0;
        }
    }
    // In a level the level played is the one reached, however it was opened (a scene chosen
    // at start-up, a store from another build): next level goes on from here.
    if (int level = levelAt(scenes(), scenes().active().buildIndex); level > 0) levelmanager = level - 1;
    if (prefs().has("Music")) Music = prefs().get("Music");
    // One music choice: the background music's switch and this one always agree.
    using uikit::Vorn_BgmManager;
    if (Vorn_BgmManager::instance) {
        int bgm = prefs().get(Vorn_BgmManager::BGM_TYPE, 1) == 1 ? 1 : 0;
        if ((Music != 0 ? 1 : 0) != bgm) followMusic(bgm);
    }
    Vorn_BgmManager::BGM_ON.subscribe(this, &Menu::musicOn);
    engine::Ref<Menu> self(this);
    foregroundSub = engine().onForeground.subscribe([self](bool app) {
        if (self && app) self->backInForeground();
    });
    Vorn_BgmManager::BGM_OFF.subscribe(this, &Menu::musicOff);
    if (Controls) Controls->setActive(false);
    if (Camera) Camera->setActive(false);
    if (Player) Player->setActive(false);
    startRoutine(startFixDelay());
}

void Menu::backInForeground() {
    // A level in the middle of a fight comes back paused, not with the enemies already on the
    // player; what holds the game still already (a panel, an offer) stays as it is.
    if (!Controls || !Controls->activeSelf() || !pauseMenu || pauseMenu->activeSelf() || iswin) return;
    if (time().timeScale != 1.0f) return;
    Controls->setActive(false);
    pauseMenu->setActive(true);
    engine().setTimeScale(0);
}

void Menu::onDestroy() {
    if (foregroundSub >= 0) engine().onForeground.unsubscribe(foregroundSub);
    uikit::Vorn_BgmManager::BGM_ON.unsubscribe(this, &Menu::musicOn);
    uikit::Vorn_BgmManager::BGM_OFF.unsubscribe(this, &Menu::musicOff);
    bodies::MatchPoint::scored.unsubscribe(this, &Menu::pointScored);
    enemies::EnemyFall::hitByPlayer.unsubscribe(this, &Menu::enemyHit);
}

void Menu::pointScored(engine::GameObject& at) {
    if (at.getComponent<Menu>() == this) Score += 1;
}

void Menu::enemyHit(enemies::EnemyFall& enemy) {
    if (!enemy.MenuSc || enemy.MenuSc->getComponent<Menu>() != this) return;
    // A knock-out once the target is reached is the level's last: the feedback makes it a moment.
    using feedback::BlowGrade;
    bool out = enemy.Hp <= 0;
    bool last = out && targetScore > 0 && targetScore < kUnreachableTarget && Score >= targetScore;
    feedback::Cues::blowLanded.raise(enemy.blowAt, last ? BlowGrade::Last : out ? BlowGrade::KnockOut : BlowGrade::Hit);
}

// The early return matters for MusicOnOff(): it sets Music before raising an event that comes back
// here, so the call ends without storing the choice a second time.
void Menu::followMusic(int on) {
    if (Music == on) return;
    Music = on;
    uikit::storeMusicChoice(prefs(), Music == 1);
}

void Menu::update() {
    if (input().getKeyDown(engine::Key::L)) {
        prefs().deleteAll();
        prefs().save();
    }
    if (input().getKeyDown(engine::Key::W)) HelpCallback();
    if (MusicSource)
        if (auto* src = MusicSource->getComponent<engine::AudioSource>()) src->setEnabled(Music != 0);
    if (MusicOffImg) {
        if (Music == 1) MusicOffImg->setActive(false);
        else if (Music == 0) MusicOffImg->setActive(true);
    }
    // At least, not only equal: two knock-outs in one frame must not make a level unwinnable.
    if (Score >= targetScore && !iswin) {
        // Set before the routine starts, so the frames during its 3 s wait do not start another
        // one.
        iswin = true;
        startRoutine(WinDelay());
    }
}

void Menu::hostCall(const std::string& banner, ads::HostMethod method) {
    log().info(kBar + banner + kBar);
    ads::askUnguarded(engine(), method);
}

void Menu::changeScene(int buildIndex) {
    engine().setTimeScale(1);
    scenes().load(buildIndex);
}

engine::Routine Menu::startFixDelay() {
    co_await engine::waitSeconds(0.001f);
    if (Controls) Controls->setActive(true);
    if (Camera) Camera->setActive(true);
    if (Player) Player->setActive(true);
}

engine::Routine Menu::WinDelay() {
    co_await engine::waitSeconds(3.0f);
    winPan->setActive(true);
    hostCall("ShowAD", ads::HostMethod::ShowWin);
}

void Menu::cliclStart() {
    replaying = false;
    ads::VornADManager::ShowADOnStart(engine());
    Loading->setActive(true);
    startRoutine(startDelay());
}

engine::Routine Menu::startDelay() {
    co_await engine::waitSeconds(0.1f);
    // The stored index is offset by the scenes before the levels: index 0 loads scene 2, index 3
    // loads scene 5.
    if (levelmanager >= 0 && levelmanager < levelCount(scenes())) scenes().load(kFirstLevelScene + levelmanager);
}

void Menu::nextLevel() {
    hostCall("ShowAD", ads::HostMethod::ShowStart);
    Loading->setActive(true);
    startRoutine(nextDelay());
}

engine::Routine Menu::nextDelay() {
    co_await engine::waitRealtime(0.1f);
    // A level played again from the title's choice, behind the furthest one: that one stays saved.
    if (int furthest = savedLevel(); replaying && levelmanager < furthest) {
        levelmanager = furthest;
    } else {
        levelmanager += 1;
        if (levelmanager >= levelCount(scenes())) levelmanager = 0;
    }
    prefs().set("levelmanager", levelmanager);
    prefs().save();
    int next = scenes().active().buildIndex + 1;
    // After the last level there is no scene: its button says 回到第一关, and level 1 follows.
    changeScene(scenes().has(next) ? next : kFirstLevelScene);
}

void Menu::Level1() {
    hostCall("ShowAD", ads::HostMethod::ShowStart);
    Loading->setActive(true);
    startRoutine(level1Delay());
}

engine::Routine Menu::level1Delay() {
    co_await engine::waitRealtime(0.1f);
    // Back from a level played again: the title's choice still offers every level reached.
    levelmanager = replaying ? std::max(levelmanager, savedLevel()) : 0;
    prefs().set("levelmanager", levelmanager);
    prefs().save();
    changeScene(kTitleScene);
}

void Menu::Restart() {
    hostCall("ShowADOnRestart", ads::HostMethod::ShowADOnRestart);
    Loading->setActive(true);
    startRoutine(restartDelay());
}

engine::Routine Menu::restartDelay() {
    co_await engine::waitRealtime(2.5f);
    changeScene(scenes().active().buildIndex);
}

void Menu::ToMenu() {
    engine().setTimeScale(1);
    scenes().load(kTitleScene);
}

void Menu::Pause() {
    Controls->setActive(false);
    pauseMenu->setActive(true);
    engine().setTimeScale(0);
    ads::VornADManager::ShowADOnPause(engine());
}

void Menu::Resume() {
    engine().setTimeScale(1);
    pauseMenu->setActive(false);
    Controls->setActive(true);
}

void Menu::Help() {
    log().info("点击加血按钮");
    // A refill cannot raise a fighter who is down for good: the revive offer is the way back.
    if (hx && hx->requireComponent<fighter::PlayerFall>().Hp < 1) {
        log().info("已经倒下，不能加血");
        return;
    }
    engine().setTimeScale(0);
    engine::Ref<Menu> self(this);
    uikit::VornTipeManager::ShowTip(
        "观看视频回满血量",
        [self] {
            if (!self) return;
            self->Controls->setActive(false);
            self->pauseMenu->setActive(true);
            ads::VornADManager::ShowVideo(self->engine(), engine::Action::bind(self.get(), &Menu::HelpCallback));
        },
        [self] {
            if (self) self->engine().setTimeScale(1);
        },
        "观看视频", "取消");
}

void Menu::HelpCallback() {
    log().info("回满血量");
    hx->requireComponent<fighter::PlayerFall>().Hp = Life;
}

void Menu::MusicOnOff() {
    hostCall("ShowADOnMusic", ads::HostMethod::ShowADOnMusic);
    Music = Music == 1 ? 0 : 1;
    // Both keys, saved now: a phone may kill the game right after the press.
    uikit::storeMusicChoice(prefs(), Music == 1);
    if (uikit::Vorn_BgmManager::instance) {
        if (Music == 1) uikit::Vorn_BgmManager::BGM_ON.raise();
        else uikit::Vorn_BgmManager::BGM_OFF.raise();
    }
}

void Menu::MoreGames() { hostCall("ShowAD", ads::HostMethod::MoreGame); }

void Menu::Exit() { ads::VornADManager::VelmoExit(engine()); }

void Menu::TutorOff() { Tutor->setActive(false); }

}  // namespace match
