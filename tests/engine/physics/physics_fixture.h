// A physics scene in a test: bodies, static blocks and trigger volumes in a line each.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

namespace physics_test {

/// Writes every trigger callback as "label:kind:other@step" into a shared list.
class TriggerLog : public engine::Component {
public:
    static constexpr std::string_view typeName = "TriggerLog";
    static void reflect(engine::TypeBuilder<TriggerLog>&) {}
    // While this is null, note drops the event silently; PhysicsScene::log points it at the
    // scene's list.
    std::vector<std::string>* out = nullptr;
    std::string label;
    void onTriggerEnter(engine::Collider& o) override { note("enter", o); }
    void onTriggerStay(engine::Collider& o) override { note("stay", o); }
    void onTriggerExit(engine::Collider& o) override { note("exit", o); }

private:
    void note(const char* kind, engine::Collider& o) {
        // Gives lines such as "Zone:enter:Crate@3". The number is the frame count, which matches
        // the physics steps only while each frame runs exactly one, as steps arranges.
        if (out) out->push_back(label + ":" + kind + ":" + o.gameObject().name() + "@" + std::to_string(time().frameCount));
    }
};

struct PhysicsScene {
    engine::Engine e;
    // Shared by every TriggerLog that log creates, so entries of different labels stand in the
    // order their callbacks ran.
    std::vector<std::string> events;

    engine::Physics& physics() { return e.service<engine::Physics>(); }

    engine::GameObject& object(const std::string& name, engine::Vec3 at, engine::GameObject* parent = nullptr) {
        auto& go = e.createObject(name, parent);
        go.transform().setPosition(at);
        return go;
    }
    /// A box with a rigid body (mass > 0) or a static one (mass 0).
    engine::GameObject& box(const std::string& name, engine::Vec3 at, engine::Vec3 size, float mass, bool trigger = false) {
        auto& go = object(name, at);
        // Stays open until the size, the trigger flag and any body are set, so the object is
        // complete before the scope closes. The optional allows closing it with reset ahead of the
        // return.
        std::optional<engine::BuildScope> build(std::in_place, e);
        auto& c = go.addComponent<engine::BoxCollider>();
        c.setSize(size);
        c.setTrigger(trigger);
        if (mass > 0) go.addComponent<engine::Rigidbody>().setMass(mass);
        build.reset();
        return go;
    }
    engine::GameObject& sphere(const std::string& name, engine::Vec3 at, float radius, float mass, bool trigger = false) {
        auto& go = object(name, at);
        std::optional<engine::BuildScope> build2(std::in_place, e);
        auto& c = go.addComponent<engine::SphereCollider>();
        c.setRadius(radius);
        c.setTrigger(trigger);
        // A mass of 0 adds no Rigidbody, so body must not be called on such an object.
        if (mass > 0) go.addComponent<engine::Rigidbody>().setMass(mass);
        build2.reset();
        return go;
    }
    TriggerLog& log(engine::GameObject& go, const std::string& label) {
        auto& l = go.addComponent<TriggerLog>();
        // Stores the address of this scene's list, so the scene must not be moved or copied once a
        // log exists.
        l.out = &events;
        l.label = label;
        return l;
    }
    // Requires an object that has a Rigidbody, because the pointer is dereferenced unchecked.
    engine::Rigidbody& body(engine::GameObject& go) { return *go.getComponent<engine::Rigidbody>(); }
    void floor(float y = 0, int layer = 0) {
        // The centre lies half a metre below y, so the top surface is exactly at y.
        auto& f = box("Floor", {0, y - 0.5f, 0}, {40, 1, 40}, 0);
        f.setLayer(layer);
    }
    /// Runs `n` frames of exactly one physics step each.
    void steps(int n = 1) {
        for (int i = 0; i < n; ++i) e.frame(engine::Time::fixedDeltaTime);
    }
    // Adding the colon makes the label match whole, so "A" does not pick up the events of "AB".
    // The order of events is kept.
    std::vector<std::string> eventsOf(const std::string& label) const {
        std::vector<std::string> out;
        for (auto& s : events)
            if (s.rfind(label + ":", 0) == 0) out.push_back(s);
        return out;
    }
    // Matches any leading part of an entry: "Zone:enter" counts all entries into the zone, but a
    // prefix ending in "@1" also counts step 12.
    int count(const std::string& prefix) const {
        int n = 0;
        for (auto& s : events) n += s.rfind(prefix, 0) == 0;
        return n;
    }
};

}  // namespace physics_test
