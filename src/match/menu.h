// Menu: the controller of one scene, title or level, on the UI root "Canvas". It restores the
// saved level and music choice, counts knock-outs towards the level's target and shows the win
// panel, and carries the operations behind the title, HUD, win, loss and pause buttons.
#pragma once
#include <string>

#include "ads/placements.h"
#include "engine/core/engine.h"

namespace enemies {
class EnemyFall;
}
namespace fighter {
class PlayerFall;
}

namespace match {

class Menu : public engine::Component {
public:
    static constexpr std::string_view typeName = "Menu";
    static void reflect(engine::TypeBuilder<Menu>& t);

    engine::Ref<fighter::PlayerFall> act;
    engine::Ref<engine::GameObject> hx;  ///< carries the fighter's PlayerFall
    int Life = 0;                        ///< the fighter's HP at the start; what a refill restores
    engine::Ref<engine::GameObject> pauseMenu;
    engine::Ref<engine::GameObject> Controls;
    engine::Ref<engine::GameObject> Loading;
    engine::Ref<engine::GameObject> Camera;
    engine::Ref<engine::GameObject> Player;
    int levelmanager = 0;  ///< level the play button opens, 0 to the level count - 1 (saved as "levelmanager")
    engine::Ref<engine::GameObject> Tutor;
    int Music = 1;  ///< 1 on, 0 off (saved as "Music")
    engine::Ref<engine::GameObject> MusicSource;
    engine::Ref<engine::GameObject> MusicOffImg;
    int targetScore = 0;  ///< knock-outs needed to win this level
    int Score = 0;        ///< knock-outs so far in this scene
    engine::Ref<engine::GameObject> winPan;
    engine::Ref<engine::GameObject> HpBar;

    void cliclStart();
    void nextLevel();
    void Level1();
    void Restart();
    void ToMenu();
    void Pause();
    void Resume();
    void Help();
    void HelpCallback();
    void MusicOnOff();
    void MoreGames();
    void Exit();
    void TutorOff();

    engine::Routine startFixDelay();
    engine::Routine WinDelay();
    engine::Routine startDelay();
    engine::Routine nextDelay();
    engine::Routine level1Delay();
    engine::Routine restartDelay();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    bool iswin = false;
    /// Back from the background: a level in a fight shows its pause panel.
    void backInForeground();
    int foregroundSub = -1;

    /// A level picked on the title behind the furthest one reached is being played (and the ones
    /// after it, up to the furthest): winning it, or going back to level 1, leaves the saved
    /// level as it is. The start button plays the saved level and clears it.
    static inline bool replaying = false;

    /// A target the title scene's score never reaches.
    static constexpr int kUnreachableTarget = 1000000;

private:
    /// Unguarded host call with its banner and printed line; a failure stops the caller.
    void hostCall(const std::string& banner, ads::HostMethod method);
    /// The level index saved, 0 when none or none of this build's.
    int savedLevel();
    /// Scene changes offered while paused still happen, and the new scene runs.
    void changeScene(int buildIndex);
    /// The background music's switch moved (settings panel or this controller): the switch follows.
    void musicOn() { followMusic(1); }
    void musicOff() { followMusic(0); }
    void followMusic(int on);
    /// A point a body earned for the match carrying `at` (its "MenuSc").
    void pointScored(engine::GameObject& at);
    /// The fighter's blow on an enemy of this match: graded for the feedback.
    void enemyHit(enemies::EnemyFall& enemy);
};

}  // namespace match
