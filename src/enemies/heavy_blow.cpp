/*
 * Registers a blow's direction and strengths by name; landedAt is left out.
 */
#include "enemies/heavy_blow.h"

namespace enemies {

void HeavyBlow::reflect(engine::TypeBuilder<HeavyBlow>& t) {
    t.field("facing", &HeavyBlow::facing);
    t.field("push", &HeavyBlow::push);
    t.field("lift", &HeavyBlow::lift);
}

}  // namespace enemies
