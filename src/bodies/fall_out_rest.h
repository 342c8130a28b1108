// FallOutRest: a body that dropped out of the arena leaves the physics.
#pragma once
#include <vector>

#include "engine/core/engine.h"

namespace bodies {

/// On the hips: a body whose guide is gone (it dropped out of the arena) leaves the physics a
/// few seconds later, far below: it costs nothing, logs nothing and never nears the speed cap.
class FallOutRest : public engine::Component {
public:
    static constexpr std::string_view typeName = "FallOutRest";
    static void reflect(engine::TypeBuilder<FallOutRest>& t);

    std::vector<engine::Ref<engine::GameObject>> parts;
    float after = 4.0f;  ///< seconds of falling before it rests
    float fallen = 0;
    void update() override;
};

}  // namespace bodies
