// Small transform helpers the framework's components use when they set themselves up.
#pragma once

#include "engine/core/gameobject.h"

namespace ads {

struct Vorn_KuoZhan {
    /// World origin, unrotated, local scale 1; returns the same transform.
    static engine::Transform& Zero(engine::Transform& t_transform);
};

}  // namespace ads
