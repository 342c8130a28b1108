// OffScreenMarks: where the fight is not on screen. Each standing enemy out of the camera's view
// gets a mark at the screen's edge on the line from the middle towards it, in its kind's colour,
// with a tip on the side it stands. The marks keep inside the layout area (clear of a notch
// and rounded corners) and off the controls they are told of; a panel up hides them.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace feedback {

/// One mark: whom it points at and which way (screen pixels, y down, length 1). Read by tests.
class EnemyMark : public engine::Component {
public:
    static constexpr std::string_view typeName = "EnemyMark";
    static void reflect(engine::TypeBuilder<EnemyMark>& t);
    engine::Ref<engine::GameObject> target;  ///< carries the enemy's EnemyFall
    engine::Vec2 towards;
};

class OffScreenMarks : public engine::Component {
public:
    static constexpr std::string_view typeName = "OffScreenMarks";
    static void reflect(engine::TypeBuilder<OffScreenMarks>& t);

    float markSize = 44;  ///< canvas units
    float margin = 12;    ///< canvas units between a mark and the layout area's edge
    float clearance = 10; ///< canvas units kept between a mark and a control
    engine::Ref<engine::GameObject> camera;  ///< carries the Camera
    /// A UI object stretched over its canvas: the marks are made under it.
    engine::Ref<engine::GameObject> layer;
    /// Controls and HUD lines a mark must not cover (those drawn now count).
    std::vector<engine::Ref<engine::GameObject>> keepClear;
    int shown = 0;  ///< marks up now

    /// Marks an enemy (`target`, which carries its EnemyFall) by its `body` while `stands` says
    /// it is still in the fight and the body is out of view, in `color`. The enemies are a
    /// layer above: the scene says what standing is.
    void track(engine::GameObject& target, engine::GameObject& body, std::function<bool()> stands, engine::Color color);
    void lateUpdate() override;

private:
    struct Mark {
        engine::Ref<engine::GameObject> body;
        std::function<bool()> stands;
        engine::Ref<engine::GameObject> go, tip;
    };
    std::vector<Mark> marks;
    std::vector<engine::Rect> blocked;  // this frame's controls, pixels (kept for its room)
};

}  // namespace feedback
