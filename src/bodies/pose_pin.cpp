/*
 * Runs after the frame's updates to keep hips, guide and head turned the same way. The enabled
 * state of PlayerFixCoords picks the direction: pinned, the guide's heading drives the hips;
 * unpinned, the hips may drive the guide. The parts' layer is settled first, whether or not a
 * guide exists.
 */
#include "bodies/pose_pin.h"

#include <cmath>

#include "bodies/player_fix_coords.h"
#include "bodies/tags.h"
#include "bodies/tuning.h"

namespace bodies {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;
namespace T = tuning;

// Flattens the turned forward axis onto the ground: (1, 0, 0) gives atan2(1, 0), a yaw of 90
// degrees. A nearly vertical forward has no heading and yields identity.
Quat yawOf(Quat q) {
    Vec3 f = q * Vec3::forward();
    if (f.x * f.x + f.z * f.z < 1e-8f) return Quat::identity();
    return Quat::euler(0, engine::pmath::atan2(f.x, f.z) * engine::kRad2Deg, 0);
}

void PosePin::reflect(engine::TypeBuilder<PosePin>& t) {
    t.field("guide", &PosePin::guide);
    t.field("headFrame", &PosePin::headFrame);
    t.field("head", &PosePin::head);
    t.field("controller", &PosePin::controller);
    t.field("parts", &PosePin::parts);
}

void PosePin::lateUpdate() {
    // A thrown body's parts carry the fists' tag until it rises; only then may they be heard.
    if (parts.size() > T::kChest && parts[T::kChest]) {
        int want = parts[T::kChest]->compareTag(tags::kPlayerFists) ? T::kThrownBody : T::kEnemyBody;
        // The first part stands for all of them, so the loop runs only when the layer has to
        // change.
        if (parts[0] && parts[0]->layer() != want)
            for (auto& p : parts)
                if (p) p->setLayer(want);
    }
    auto* pin = gameObject().getComponent<PlayerFixCoords>();
    GameObject* g = guide.get();
    if (!pin || !g) return;
    if (!pin->enabled()) {
        if (auto* c = controller.get(); c && c->enabled()) g->transform().setRotation(transform().rotation());
        return;
    }
    Quat heading = yawOf(g->transform().rotation());
    g->transform().setRotation(heading);  // level again after a flight
    transform().setRotation(heading);
    if (GameObject* frame = headFrame.get())
        if (GameObject* h = head.get()) {
            // Turning the parent frame would carry the head round with it, so its world position
            // is saved and put back.
            Vec3 at = h->transform().position();
            frame->transform().setRotation(heading);
            h->transform().setPosition(at);
            h->transform().setLocalRotation(Quat::identity());
        }
}

}  // namespace bodies
