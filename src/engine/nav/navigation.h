// Walking by a map: a Recast navigation mesh built from a level's static colliders and a Detour
// crowd agent per walker (no Recast/Detour type is visible here).
//
// The mesh is built at the first navigation step after each scene load (and on demand with
// build()). A level whose mesh cannot be built says so in one log line; its agents then
// stand still (speed 0) until the next load or build().
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class Navigation;

namespace detail {
struct NavState;
}

/// Walks its object over the navigation mesh towards `target`'s current world position (or a
/// destination set by code), stopping within `stoppingDistance`, and hands the achieved speed
/// (0…1 of `speed`) to `onSpeed`. Moved by code, it is re-seated on the mesh
/// where it was put; put where the mesh is not under it (in the air beside a bridge, say), it
/// drops under gravity until the mesh is. One that makes no headway for a few seconds while
/// its goal is still far asks for its path again.
class NavMeshAgent : public Component {
public:
    static constexpr std::string_view typeName = "NavMeshAgent";
    static void reflect(TypeBuilder<NavMeshAgent>& t);
    ~NavMeshAgent() override;

    float speed = 2.5f;             ///< m/s
    float acceleration = 8.0f;      ///< m/s²
    float angularSpeed = 360.0f;    ///< degrees per second
    float stoppingDistance = 0.8f;  ///< metres from the target at which it stands
    float radius = 0.3f;
    float height = 1.8f;
    float baseOffset = 0.0f;        ///< height of the object's origin above the mesh
    float replanInterval = 0.25f;   ///< shortest time between two re-plans for a moving target
    Ref<GameObject> target;         ///< followed each step while set
    /// Called every navigation step with the speed made, 0…1 of `speed`, and with 0 as it
    /// stands (disabled, off the mesh, no mesh): what the game shows of the walk.
    std::function<void(NavMeshAgent&, float)> onSpeed;

    /// Walks to a fixed point (used when no target is set).
    void setDestination(Vec3 p);
    /// Current planar velocity.
    Vec3 velocity() const { return vel; }
    /// On the mesh and walking or standing normally.
    bool isOnNavMesh() const { return slot >= 0; }
    /// Stands within stopping distance of where it is going.
    bool hasArrived() const { return arrived; }
    /// How many move requests the agent has made (re-plans included).
    int planCount() const { return plans; }
    /// How many of them were made because it stood stuck.
    int stuckReplans() const { return stuckPlans; }
    /// Off the mesh and dropping.
    bool isFalling() const { return fallSpeed > 0; }

    void onEnable() override;
    void onDisable() override;

private:
    void madeSpeed(float v) {
        if (onSpeed) onSpeed(*this, v);
    }
    friend class Navigation;
    friend struct detail::NavState;
    int slot = -1;          // crowd agent index
    int seatedOn = 0;       // mesh generation it was added to
    Vec3 written;           // where it last put its object
    bool wroteOnce = false;
    Vec3 requested;
    bool hasRequest = false;
    double lastPlan = -1e9;
    Vec3 destination;
    bool hasDestination = false;
    bool arrived = false;
    bool seatFailedLogged = false;
    int plans = 0;
    int stuckPlans = 0;
    float fallSpeed = 0;
    Vec3 progressFrom;
    double progressSince = 0;
    Vec3 vel;
};

/// Build settings of the navigation mesh.
struct NavSettings {
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    float agentHeight = 1.8f;
    float agentRadius = 0.3f;
    float maxClimb = 0.35f;
    float maxSlope = 45.0f;
    int maxGridCells = 800 * 800;  ///< larger levels get coarser cells, to keep the build fast
    std::uint32_t layerMask = 0xFFFFFFFFu;  ///< layers whose static colliders make the mesh
};

/// The navigation mesh and crowd of one engine.
class Navigation : public Service {
public:
    explicit Navigation(Engine& e);
    ~Navigation() override;

    /// The crowd keeps at most 256 polygons per agent corridor (and asserts on reaching it):
    /// a mesh of at most this many polygons, with corridors cut back below kMaxCorridor, never
    /// gets there.
    static constexpr int kMaxPolygons = 120;
    static constexpr int kMaxCorridor = 96;

    NavSettings settings;
    /// Builds the mesh now from the static colliders; false (with one log line) when it cannot.
    bool build();
    /// A mesh is built and usable.
    bool ready() const;
    /// Polygons of the built mesh (0 when none).
    int polygonCount() const;
    /// The built mesh as triangles, three corners each (empty when none): for drawing it.
    std::vector<Vec3> triangles() const;
    /// Milliseconds the last build took.
    double lastBuildMilliseconds() const { return buildMs; }
    /// How many builds this service has run.
    int buildCount() const { return builds; }
    /// Nearest point on the mesh within `reach` metres, if any.
    std::optional<Vec3> nearestPoint(Vec3 p, float reach = 2.0f) const;
    /// Straight-line corners of a path from a to b over the mesh (empty when none).
    std::vector<Vec3> findPath(Vec3 a, Vec3 b) const;
    /// The same into `out`, whose room is kept (one asking every half second allocates nothing).
    void findPath(Vec3 a, Vec3 b, std::vector<Vec3>& out) const;
    /// Runs one navigation step of dt seconds (the engine's physics-step hook calls it).
    void step(float dt);

private:
    friend class NavMeshAgent;
    Engine& eng;
    std::unique_ptr<detail::NavState> s;
    std::vector<Ref<NavMeshAgent>> agents;
    bool needBuild = true;
    bool failed = false;
    double buildMs = 0;
    int builds = 0;
    int hook = 0, loadSub = 0;
    void addAgent(NavMeshAgent& a);
    void removeAgent(NavMeshAgent& a);
    void stepAgent(NavMeshAgent& a, float dt);
};

/// Registers this folder's component types by name (see registerType).
void registerNavTypes();

}  // namespace engine
