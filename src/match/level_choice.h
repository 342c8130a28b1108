// LevelChoice: the title's choice of a level to play again. Every level up to the furthest one
// reached (the saved `levelmanager`) can be picked, the later ones are shown locked; a pick
// opens that level as the start button opens the saved one. The saved level stays the furthest
// reached: a level played again from here neither lowers it nor moves it on (Menu::replaying).
#pragma once
#include <vector>

#include "engine/core/engine.h"

namespace match {

class LevelChoice : public engine::Component {
public:
    static constexpr std::string_view typeName = "LevelChoice";
    static void reflect(engine::TypeBuilder<LevelChoice>& t);

    /// One button per level, in order; each carries a LevelPick.
    std::vector<engine::Ref<engine::GameObject>> buttons;
    int reached = 0;  ///< the furthest level reached, as an index (read when the panel opens)

    /// The panel opens: the levels up to the furthest reached open, the others locked.
    void onEnable() override;
};

/// A level's button in the choice.
class LevelPick : public engine::Component {
public:
    static constexpr std::string_view typeName = "LevelPick";
    static void reflect(engine::TypeBuilder<LevelPick>& t);

    int level = 0;                         ///< the level's index, from 0
    engine::Ref<engine::GameObject> canvas;  ///< carries the title's Menu

    void Pick();

private:
    engine::Routine pickDelay();
};

}  // namespace match
