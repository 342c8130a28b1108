/*
 * Keeps a ring on the floor beneath the followed hips. buildGroundMarker makes a root carrying the
 * component and a child holding the visible parts; lateUpdate then casts a ray down each frame,
 * moves the root to the hit and shows or hides the child.
 */
#include "feedback/ground_marker.h"

#include <cmath>

#include "engine/physics/physics.h"
#include "engine/render/render.h"

namespace feedback {

using engine::Vec3;

void GroundMarker::reflect(engine::TypeBuilder<GroundMarker>& t) {
    t.field("hips", &GroundMarker::hips);
    t.field("look", &GroundMarker::look);
    t.field("floorLayer", &GroundMarker::floorLayer);
    t.field("reach", &GroundMarker::reach);
    t.field("lift", &GroundMarker::lift);
}

void GroundMarker::lateUpdate() {
    engine::GameObject* h = hips.get();
    if (!h) return;
    // The ray starts 0.3 above the hips and is 0.3 longer than reach, so it still ends exactly
    // reach below them. The layer number becomes a one-bit mask: layer 3 gives 8.
    const Vec3 at = h->transform().position();
    // From a little above the hips: lying flat, they are almost on the floor.
    auto hit = engine().service<engine::Physics>().raycast({at + Vec3{0, 0.3f, 0}, {0, -1, 0}}, reach + 0.3f, 1u << floorLayer);
    // Only the child is switched, so the root stays active and this method can show the ring again
    // once there is floor below.
    if (look && look->activeSelf() != hit.has_value()) look->setActive(hit.has_value());
    if (!hit) return;
    // The height comes from the floor and the rotation is reset, so the ring stays level however
    // the hips turn.
    transform().setPositionAndRotation({at.x, hit->point.y + lift, at.z}, engine::Quat::identity());
}

GroundMarker& buildGroundMarker(engine::Engine& e, engine::GameObject& parent, engine::GameObject& hips,
                                engine::Color color, float radius, int floorLayer) {
    auto& go = e.createObject("GroundMarker", &parent);
    go.transform().setPosition(hips.transform().position());
    auto& look = e.createObject("Ring", &go);
    // A faint disc inside a bright ring of short flat bars: seen from the camera's height as an
    // ellipse round the feet, the fighter's colour and no other's.
    auto& disc = e.createObject("Disc", &look);
    // Flattens the sphere below into a disc: with radius 0.5 it is 1 wide and 0.02 thick.
    disc.transform().setLocalScale({1, 0.02f, 1});
    auto& fill = disc.addComponent<engine::MeshRenderer>();
    fill.shape = engine::ShapeKind::Sphere;
    fill.size = Vec3::one() * (radius * 2);
    fill.color = {color.r, color.g, color.b, 0.3f};
    fill.transparent = true;
    fill.castShadow = false;
    constexpr int kBars = 24;
    // Each bar takes 80% of its share of the circumference, leaving gaps: for radius 0.5 the share
    // is about 0.131 and the bar 0.105.
    const float bar = 2 * 3.14159265f * radius / kBars * 0.8f;
    for (int i = 0; i < kBars; ++i) {
        float a = 360.0f * i / kBars;
        auto& seg = e.createObject("Bar", &look);
        float r = a * 3.14159265f / 180;
        seg.transform().setLocalPosition({radius * engine::pmath::sin(r), 0.01f, radius * engine::pmath::cos(r)});
        // Turning the bar by its own angle lays its long x side along the circle: at 90 degrees it
        // sits at +x and runs along z.
        seg.transform().setLocalEulerAngles({0, a, 0});
        auto& m = seg.addComponent<engine::MeshRenderer>();
        m.shape = engine::ShapeKind::Box;
        m.size = {bar, 0.02f, 0.06f};
        m.color = color;
        m.castShadow = false;
    }
    auto& marker = go.addComponent<GroundMarker>();
    marker.hips = &hips;
    marker.look = &look;
    marker.floorLayer = floorLayer;
    return marker;
}

}  // namespace feedback
