// PosePin: a body's hips stand on its guide's heading.
#pragma once
#include <vector>

#include "engine/core/engine.h"

namespace bodies {

/// What walks a body's guide while it stands (an enemy's controller is one): while it is on, a
/// thrown body's guide turns with its hips.
class GuideWalker : public engine::Component {
public:
    static constexpr std::string_view typeName = "GuideWalker";
};

/// The heading (rotation about Y only) of a rotation.
engine::Quat yawOf(engine::Quat q);

/// On the hips: while their pinning is on, the hips take the guide's heading every frame. With
/// `headFrame` set (the fighter), the head's parent frame turns with the guide too, so the
/// head's reset local rotation faces the way the fighter walks. With `controller` set (an
/// enemy), a thrown body's guide turns with its hips while it flies: the controller keeps
/// copying the guide's rotation to the head, and a head turned against the body would tear
/// at the neck. With `parts` set (an enemy), the parts move to the thrown layer while they
/// carry the fists' tag, so that standing enemies' hit volumes never hear their own limbs.
class PosePin : public engine::Component {
public:
    static constexpr std::string_view typeName = "PosePin";
    static void reflect(engine::TypeBuilder<PosePin>& t);

    engine::Ref<engine::GameObject> guide;
    engine::Ref<engine::GameObject> headFrame, head;
    engine::Ref<GuideWalker> controller;
    std::vector<engine::Ref<engine::GameObject>> parts;
    void lateUpdate() override;
};

}  // namespace bodies
