// Menu: the controller of one scene (title or level), on the UI root "Canvas". It counts the
// level's knock-outs towards its target.
#pragma once
#include "engine/core/engine.h"

namespace match {

class Menu : public engine::Component {
public:
    static constexpr std::string_view typeName = "Menu";
    static void reflect(engine::TypeBuilder<Menu>& t);

    /// Knock-outs needed to win this level (scene data).
    int targetScore = 0;
    /// Knock-outs so far in this scene.
    int Score = 0;
};

}  // namespace match
