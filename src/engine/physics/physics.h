// Rigid bodies, colliders, trigger volumes, joints and ray casts, simulated by Bullet behind
// this header (no Bullet type is visible here).
//
// Contracts:
// - Bodies live in the world while their component is enabled and its object active; the
//   world is brought up to date lazily, before each physics step and before each query.
// - After each step every dynamic body's object takes the body's pose; a pose set from code on
//   a body's object (or one of its parents) moves the body at once at the next step (teleport).
// - Trigger pairs: one collider is a trigger and at least one of the two has a rigid body.
//   Events are gathered once per step and delivered, enters first, then stays, then leaves, to
//   the components of both objects (and of the rigid body's object when the collider sits
//   below it), disabled components included. The step in which a pair starts touching sends
//   enter and stay; every later step while it touches sends stay; the first step without
//   contact sends leave.
// - A collider that is switched off, deactivated or destroyed while touching ends its pairs
//   silently, on both sides: no leave is sent. Switched on again while still overlapping, it
//   sends a fresh enter. The same holds for its rigid body being switched off or destroyed.
// - Moving triggers (and bodies moving into triggers) are swept over the step, so a small
//   fast volume that crosses another one within a single step still enters it (and leaves at
//   the next step).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class Rigidbody;
class Physics;

namespace detail {
struct PhysWorld;
struct BodyRec;
struct ColRec;
struct JointRec;
}  // namespace detail

/// How addForce applies its vector.
enum class ForceMode : int {
    Force = 0,           ///< continuous force (N), summed until the next physics step
    Impulse = 1,         ///< instant change of momentum (N·s)
    Acceleration = 5,    ///< continuous acceleration (m/s²), mass ignored
    VelocityChange = 2,  ///< instant change of velocity (m/s), mass ignored
};

/// Axes a rigid body may not move or turn on (bit values as the usual engine numbers them).
enum RigidbodyConstraints : int {
    FreezeNone = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

/// A simulated body: its object follows it, and forces and impulses push it.
class Rigidbody : public Component {
public:
    static constexpr std::string_view typeName = "Rigidbody";
    static void reflect(TypeBuilder<Rigidbody>& t);
    ~Rigidbody() override;

    /// Mass in kilograms (positive; other values are refused with a log line).
    float mass() const { return massValue; }
    void setMass(float m);
    /// Linear drag: velocity shrinks by 1 / (1 + drag·dt) per step.
    float drag() const { return dragValue; }
    void setDrag(float d);
    /// Angular drag, the same law as drag for the turning speed.
    float angularDrag() const { return angularDragValue; }
    void setAngularDrag(float d);
    /// Whether the world's gravity pulls it.
    bool useGravity() const { return gravityOn; }
    void setUseGravity(bool on);
    /// A kinematic body is moved only by its transform and ignores forces and impulses.
    bool isKinematic() const { return kinematic; }
    void setKinematic(bool on);
    /// RigidbodyConstraints bits.
    int constraints() const { return constraintBits; }
    void setConstraints(int bits);

    /// Linear velocity, world space (non-finite values are refused with a log line).
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    /// Angular velocity, radians per second, world space.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    /// World position of the body (its object's position).
    Vec3 position() const;

    /// Adds a world-space force or impulse at the centre of mass.
    void addForce(Vec3 f, ForceMode mode = ForceMode::Force);
    /// Adds a world-space torque (Force/Acceleration) or angular impulse (Impulse/VelocityChange).
    void addTorque(Vec3 t, ForceMode mode = ForceMode::Force);
    /// Sum of the continuous forces waiting for the next physics step.
    Vec3 pendingForce() const { return accumulatedForce; }
    /// Resting bodies sleep until something touches, pushes or moves them.
    bool isSleeping() const;
    /// Wakes it at once.
    void wakeUp();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend struct detail::PhysWorld;
    friend class Physics;
    Physics& physics() const;
    float massValue = 1, dragValue = 0, angularDragValue = 0.05f;
    bool gravityOn = true, kinematic = false;
    int constraintBits = FreezeNone;
    Vec3 accumulatedForce, accumulatedTorque;
    Vec3 storedVelocity, storedAngularVelocity;  // while not in the world
    detail::BodyRec* rec = nullptr;
};

/// A collision shape on an object. With a rigid body on the object or a parent it moves with
/// that body; without one it is static. As a trigger it reports overlaps instead of colliding.
class Collider : public Component {
public:
    static constexpr std::string_view typeName = "Collider";
    static void reflect(TypeBuilder<Collider>& t);
    ~Collider() override;

    /// A trigger reports overlaps and lets things through; it can be switched at run time.
    bool isTrigger() const { return trigger; }
    void setTrigger(bool on);
    /// Offset of the shape from the object's origin, in the object's space.
    Vec3 center() const { return centre; }
    void setCenter(Vec3 c);
    /// The rigid body this collider moves with, if any.
    Rigidbody* attachedRigidbody() const;
    /// World-space bounds as (min, max), from the live shape; zero box when not in the world.
    std::pair<Vec3, Vec3> bounds() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    void shapeChanged();

private:
    friend struct detail::PhysWorld;
    bool trigger = false;
    Vec3 centre;
    detail::ColRec* rec = nullptr;
};

/// An axis-aligned box in the object's space.
class BoxCollider : public Collider {
public:
    static constexpr std::string_view typeName = "BoxCollider";
    static void reflect(TypeBuilder<BoxCollider>& t);
    /// Full edge lengths.
    Vec3 size() const { return extent; }
    void setSize(Vec3 s);

private:
    Vec3 extent = Vec3::one();
};

/// A sphere around the centre.
class SphereCollider : public Collider {
public:
    static constexpr std::string_view typeName = "SphereCollider";
    static void reflect(TypeBuilder<SphereCollider>& t);
    /// Radius, scaled by the object's largest scale.
    float radius() const { return r; }
    void setRadius(float v);

private:
    float r = 0.5f;
};

/// A capsule along one local axis; `height` includes both caps.
class CapsuleCollider : public Collider {
public:
    static constexpr std::string_view typeName = "CapsuleCollider";
    static void reflect(TypeBuilder<CapsuleCollider>& t);
    /// Radius of the caps and the cylinder.
    float radius() const { return r; }
    void setRadius(float v);
    /// End-to-end length along `direction`.
    float height() const { return h; }
    void setHeight(float v);
    /// 0 = X, 1 = Y, 2 = Z.
    int direction() const { return dir; }
    void setDirection(int d);

private:
    float r = 0.5f, h = 2.0f;
    int dir = 1;
};

/// A convex hull of points in the object's space (a unit cube when no points are given).
class MeshCollider : public Collider {
public:
    static constexpr std::string_view typeName = "MeshCollider";
    static void reflect(TypeBuilder<MeshCollider>& t);
    /// Points whose convex hull is the shape.
    std::vector<Vec3> vertices() const { return points; }
    void setVertices(std::vector<Vec3> v);
    /// Only convex hulls are simulated; the flag is kept for the scene data.
    bool convex() const { return convexFlag; }
    void setConvex(bool on) { convexFlag = on; }

private:
    std::vector<Vec3> points;
    bool convexFlag = true;
};

/// Adds a world-space force (and torque) to the rigid body on its object every physics step
/// while enabled.
class ConstantForce : public Component {
public:
    static constexpr std::string_view typeName = "ConstantForce";
    static void reflect(TypeBuilder<ConstantForce>& t);
    Vec3 force;   ///< world-space force, N
    Vec3 torque;  ///< world-space torque, N·m
    void onEnable() override;
    void onDisable() override;

private:
    friend struct detail::PhysWorld;
    int slot = -1;
};

/// A ragdoll joint between the body on its object and `connectedBody`: the child bone twists
/// about `axis` and swings about `swingAxis` and the third axis, within the given half-angles.
class CharacterJoint : public Component {
public:
    static constexpr std::string_view typeName = "CharacterJoint";
    static void reflect(TypeBuilder<CharacterJoint>& t);
    ~CharacterJoint() override;

    Ref<Rigidbody> connectedBody;
    /// Pivot in this object's space.
    Vec3 anchor;
    /// Twist axis (along the bone) in this object's space.
    Vec3 axis = Vec3::up();
    /// Main bend axis in this object's space.
    Vec3 swingAxis = Vec3::right();
    float swing1Limit = 30;  ///< degrees about swingAxis
    float swing2Limit = 30;  ///< degrees about the third axis
    float twistLimit = 20;   ///< degrees about axis
    bool enableCollision = false;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    /// Separation of the two pivots in metres (0 when the joint is not in the world).
    float pivotError() const;

private:
    friend struct detail::PhysWorld;
    detail::JointRec* rec = nullptr;
};

/// A ray: origin and unit direction.
struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1};
};

/// What a ray cast hit.
struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

/// The ray from a perspective camera through a screen point (pixels, origin top left).
Ray screenPointToRay(Vec3 cameraPosition, Quat cameraRotation, float verticalFovDeg, Vec2 screenSize, Vec2 point);

/// Counters of the last physics step.
struct PhysicsStats {
    int bodies = 0, activeBodies = 0, colliders = 0, triggerPairs = 0, joints = 0, sweeps = 0;
};

/// The physics world of one engine: steps Bullet at each fixed step and delivers triggers.
class Physics : public Service {
public:
    explicit Physics(Engine& e);
    ~Physics() override;

    static constexpr std::uint32_t allLayers = 0xFFFFFFFFu;  ///< layer mask of every layer

    /// World gravity, m/s² (default 9.81 down).
    Vec3 gravity() const;
    void setGravity(Vec3 g);
    /// Makes colliders on layers a and b pass through each other (or collide again).
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    /// Whether layers a and b pass through each other.
    bool getIgnoreLayerCollision(int a, int b) const;

    /// Nearest hit along the ray within maxDistance on the masked layers; triggers are skipped unless asked.
    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask = allLayers,
                                      bool hitTriggers = false);

    /// Speed (m/s) above which a body counts as blown up and is put back.
    float maxSpeed = 200.0f;

    /// Advances the world by dt: sync from transforms, step, write back, triggers. The engine's
    /// physics-step hook calls it; tests may too.
    void step(float dt);
    /// Brings the world up to date with the components and transforms now (queries do this).
    void sync();
    /// Counters of the last step.
    const PhysicsStats& stats() const { return lastStats; }

    /// A static triangle soup of every solid collider without a rigid body (or kinematic), for
    /// navigation meshes: 3 floats per vertex, 3 indices per triangle, wound with outward normals.
    void staticGeometry(std::vector<float>& vertices, std::vector<int>& triangles, std::uint32_t layerMask = allLayers,
                        const std::function<bool(const Collider&)>& include = {});

    /// Internal access for the world implementation.
    detail::PhysWorld& world() { return *w; }
    /// The engine this world belongs to.
    Engine& engine() { return eng; }

private:
    Engine& eng;
    std::unique_ptr<detail::PhysWorld> w;
    PhysicsStats lastStats;
    int hookId = 0;
};

/// Registers this folder's component types by name (see registerType).
void registerPhysicsTypes();

}  // namespace engine
