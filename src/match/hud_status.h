// HudStatus: the level's HUD that tells — which level, knock-outs against the target (or the
// finish to reach), the level's tip as a banner for its first seconds, whether the fighter is
// holding something, why a level was lost and how a won one went.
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

    /// The last level's win panel: the game is cleared, and next level goes back to level 1.
    static constexpr const char* kClearedHeading = "全部通关！";
    static constexpr const char* kClearedNext = "回到第一关";

    /// The goal line as shown now ("击倒 N/M" or the finish).
    std::string goalText() const;

    void start() override;
    void update() override;
    void lateUpdate() override;

private:
    double startedAt = 0;
    bool loseShown = false, winShown = false;
    int lastScore = -1, lastPick = -1;
};

}  // namespace match
