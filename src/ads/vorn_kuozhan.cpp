/*
 * Resets a transform in place and hands back the same reference, for chaining.
 */
#include "ads/vorn_kuozhan.h"

namespace ads {

engine::Transform& Vorn_KuoZhan::Zero(engine::Transform& t_transform) {
    t_transform.setPosition({0, 0, 0});
    t_transform.setEulerAngles({0, 0, 0});
    t_transform.setLocalScale({1, 1, 1});
    return t_transform;
}

}  // namespace ads
