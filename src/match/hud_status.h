// HudStatus: the level's HUD that tells — which level, knock-outs against the target (or the
// finish to reach), the HP left as a number beside the bar (and what a blow took, fading off the
// bar), the level's tip as a banner for its first seconds, whether the fighter is holding
// something, why a level was lost and how a won one went.
#pragma once
#include <string>

#include "engine/core/engine.h"

namespace match {

class HudStatus : public engine::Component {
public:
    static constexpr std::string_view typeName = "HudStatus";
    static void reflect(engine::TypeBuilder<HudStatus>& t);

    int levelNumber = 1;        ///< the level's number, from 1
    bool finishGoal = false;    ///< won by reaching the finish, not by knock-outs
    float tipSeconds = 6;       ///< how long the tip banner stays (game time)
    engine::Ref<engine::GameObject> canvas;        ///< carries Menu
    engine::Ref<engine::GameObject> levelLabel, goalLabel, tipBanner, holdLabel, grabButton;
    engine::Ref<engine::GameObject> losePanel, loseReason, winPanel, winSummary;
    engine::Ref<engine::GameObject> fighterHealth;  ///< carries PlayerFall
    engine::Ref<engine::GameObject> fighterBody;    ///< carries PlayerController
    /// The HP as "left/most" beside the bar, and the bar's part a blow took, lit and fading.
    engine::Ref<engine::GameObject> hpLabel, hpLost;
    float lostHold = 0.3f;  ///< seconds (real) the lost part stays lit before it fades
    float lostFade = 0.6f;  ///< seconds (real) of its fading

    /// The last level's win panel: the game is cleared, and next level goes back to level 1.
    static constexpr const char* kClearedHeading = "全部通关！";
    static constexpr const char* kClearedNext = "回到第一关";

    /// The goal line as shown now ("击倒 N/M" or the finish).
    std::string goalText() const;

    void start() override;
    void update() override;
    void lateUpdate() override;

private:
    void showHp();
    double startedAt = 0;
    int shownHp = -1, shownMost = -1;
    float lostFrom = 0, lostAge = 0;  // the share the bar had before the blow; real seconds since
    bool loseShown = false, winShown = false;
    int lastScore = -1, lastPick = -1;
};

}  // namespace match
