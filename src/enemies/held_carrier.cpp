/*
 * Moves a hidden body as one rigid piece so that its hips meet the throw point, and leaves it
 * alone while it is active or a reference is gone.
 */
#include "enemies/held_carrier.h"

namespace enemies {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

void HeldCarrier::reflect(engine::TypeBuilder<HeldCarrier>& t) {
    t.field("freeForm", &HeldCarrier::freeForm);
    t.field("hips", &HeldCarrier::hips);
    t.field("thrower", &HeldCarrier::thrower);
}

void HeldCarrier::lateUpdate() {
    GameObject *body = freeForm.get(), *h = hips.get(), *at = thrower.get();
    if (!body || !h || !at || body->activeSelf()) return;
    engine::Transform& root = body->transform();
    // This rotation takes the hips' to the thrower's. Turning the root's offset by it as well
    // keeps the pose intact, and normalizing stops rounding errors from building up over the
    // frames.
    Quat turn = at->transform().rotation() * h->transform().rotation().conjugate();
    Vec3 offset = root.position() - h->transform().position();
    root.setPositionAndRotation(at->transform().position() + turn * offset, (turn * root.rotation()).normalized());
}

}  // namespace enemies
