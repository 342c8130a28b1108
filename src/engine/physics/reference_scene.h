// A level-sized physics load (ragdolls, loose debris, a walled arena) built either through
// the engine's components or directly in Bullet, so that benchmarks can compare the two.
#pragma once
#include <memory>
#include <span>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/ragdoll.h"

namespace engine {

/// Where everything of a level-sized load stands.
struct LevelLoad {
    std::vector<RagdollPart> body;  ///< every ragdoll's table
    std::vector<Vec3> ragdollFeet;
    std::vector<Vec3> debris;  ///< centres of 0.3 m boxes
    float arenaHalf = 15;      ///< half the floor's edge
};

/// `ragdolls` ragdolls of `body` on a 1.5 m grid and `debris` boxes scattered above a walled floor.
LevelLoad levelLoad(std::span<const RagdollPart> body, int ragdolls, int debris, std::uint64_t seed = 7);

/// Builds the load as scene objects with the engine's physics components.
void buildLevelLoad(Engine& e, const LevelLoad& load);

/// The same load stepped in Bullet with no engine layer (same shapes, masses, joints, world settings).
class RawBulletScene {
public:
    explicit RawBulletScene(const LevelLoad& load);
    ~RawBulletScene();
    RawBulletScene(const RawBulletScene&) = delete;
    RawBulletScene& operator=(const RawBulletScene&) = delete;
    /// One step of dt seconds.
    void step(float dt = 0.02f);
    int bodyCount() const;
    /// Position of body i (statics first, then ragdoll parts in order, then debris).
    Vec3 bodyPosition(int i) const;
    /// Bodies not asleep.
    int activeCount() const;
    /// Largest joint pivot separation, metres.
    float worstJointError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace engine
