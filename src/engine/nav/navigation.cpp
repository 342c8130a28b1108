/*
 * Turns the level's static colliders into a Detour navigation mesh through Recast and walks agents
 * over it with a Detour crowd. A newly built scene only marks the mesh stale; the next physics
 * step that has an agent builds it. Each step first lets every agent take a seat in the crowd and
 * ask for a path, then updates the crowd once, then writes positions, headings and speeds back to
 * the transforms. An agent's slot number means something only together with the generation of the
 * mesh it was seated on. After a failed build the agents stand still until a later build succeeds.
 */
#include "engine/nav/navigation.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "engine/physics/physics.h"

namespace engine {

namespace detail {

// Owns the Detour objects of one build. The filter lets through a polygon with at least one flag
// bit set, so build() must give walkable polygons a non-zero flag.
struct NavState {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    // Goes up with each build and is not reset by clear(), so a slot from an earlier crowd can be
    // told from a current one.
    int generation = 0;
    int polygons = 0;
    static constexpr int maxAgents = 128;
    NavState() {
        filter.setIncludeFlags(0xffff);
        filter.setExcludeFlags(0);
    }
    ~NavState() { clear(); }
    // The crowd and the query both point into the mesh, so the mesh is freed last. Nulling the
    // pointers makes a second call harmless and turns ready() false.
    void clear() {
        if (crowd) dtFreeCrowd(crowd);
        if (query) dtFreeNavMeshQuery(query);
        if (mesh) dtFreeNavMesh(mesh);
        crowd = nullptr;
        query = nullptr;
        mesh = nullptr;
        polygons = 0;
    }
};

}  // namespace detail

namespace {

// Frees Recast's build intermediates however the build ends.
struct RecastBuild {
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    // The rcFree functions accept null, so a build that stops halfway frees just what it had
    // allocated.
    ~RecastBuild() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// Half sizes of the box searched for mesh around a point: 2 m to each side, 4 m up and down.
// Seats, goals and both ends of a path use it.
const float kExtents[3] = {2.0f, 4.0f, 2.0f};
// Mesh further above an agent's feet than this is not under it: it drops instead of climbing.
constexpr float kSeatClimb = 0.6f;
// Headway an agent must make within kStuckSeconds, or it plans its path again.
constexpr float kStuckDistance = 0.3f;
constexpr double kStuckSeconds = 2.0;

}  // namespace

// ---- the agent ----

void NavMeshAgent::reflect(TypeBuilder<NavMeshAgent>& t) {
    t.field("speed", &NavMeshAgent::speed);
    t.field("acceleration", &NavMeshAgent::acceleration);
    t.field("angularSpeed", &NavMeshAgent::angularSpeed);
    t.field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    t.field("radius", &NavMeshAgent::radius);
    t.field("height", &NavMeshAgent::height);
    t.field("baseOffset", &NavMeshAgent::baseOffset);
    t.field("replanInterval", &NavMeshAgent::replanInterval);
    t.field("target", &NavMeshAgent::target);
}

NavMeshAgent::~NavMeshAgent() = default;

// A non-finite point is ignored and the earlier destination stays. Clearing hasRequest lets the
// next step plan without waiting for replanInterval. While `target` is set, stepAgent() follows
// that instead.
void NavMeshAgent::setDestination(Vec3 p) {
    if (!p.isFinite()) return;
    destination = p;
    hasDestination = true;
    hasRequest = false;
}

void NavMeshAgent::onEnable() { engine().service<Navigation>().addAgent(*this); }

// Gives the crowd seat back and zeroes the speed, since step() no longer updates an agent that has
// left the list.
void NavMeshAgent::onDisable() {
    engine().service<Navigation>().removeAgent(*this);
    vel = {};
    madeSpeed(0);
}

// ---- the service ----

Navigation::Navigation(Engine& e) : eng(e), s(std::make_unique<detail::NavState>()) {
    // Both callbacks capture `this`, so the destructor has to take them back before the service
    // goes.
    hook = e.addHook(Phase::PhysicsStep, [this] { step(Time::fixedDeltaTime); });
    // Heard as the scene is woken, before the checks that build the mesh to test the level.
    loadSub = e.scenes().sceneBuilt.subscribe([this](const SceneInfo&) {
        // Nothing is built here: step() does it once there is an agent.
        needBuild = true;
        failed = false;
    });
}

Navigation::~Navigation() {
    eng.removeHook(hook);
    eng.scenes().sceneBuilt.unsubscribe(loadSub);
    for (auto& r : agents)
        if (auto* a = r.get()) a->slot = -1;
}

// build() clears everything when a late stage fails, so mesh, query and crowd exist together or
// not at all.
bool Navigation::ready() const { return s->mesh && s->crowd; }

int Navigation::polygonCount() const { return ready() ? s->polygons : 0; }

std::vector<Vec3> Navigation::triangles() const {
    std::vector<Vec3> out;
    if (!s->mesh) return out;
    const dtNavMesh& mesh = *s->mesh;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        // getMaxTiles() counts tile slots, and an unused slot has no header.
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& p = tile->polys[i];
            // An off-mesh connection is a link between two points and has no surface.
            if (p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            auto at = [&](int k) {
                const float* v = &tile->verts[p.verts[k] * 3];
                return Vec3{v[0], v[1], v[2]};
            };
            // Detour's polygons are convex: a fan from the first corner.
            for (int k = 2; k < p.vertCount; ++k) {
                // A polygon of five corners gives (0,1,2), (0,2,3) and (0,3,4): nine points, three
                // per triangle.
                out.push_back(at(0));
                out.push_back(at(k - 1));
                out.push_back(at(k));
            }
        }
    }
    return out;
}

// Only lists the agent; stepAgent() seats it on the next step. With wroteOnce false, its starting
// position is not mistaken for a move made by other code.
void Navigation::addAgent(NavMeshAgent& a) {
    agents.push_back(&a);
    a.slot = -1;
    a.wroteOnce = false;
    a.hasRequest = false;
}

void Navigation::removeAgent(NavMeshAgent& a) {
    // The generation is compared because the same number in a newer crowd may belong to another
    // agent.
    if (a.slot >= 0 && s->crowd && a.seatedOn == s->generation) s->crowd->removeAgent(a.slot);
    a.slot = -1;
    std::erase_if(agents, [&a](const Ref<NavMeshAgent>& r) { return !r || r.get() == &a; });
}

// Rebuilds from nothing and returns whether the mesh is usable. `failed` is set first and cleared
// only at the very end, so each early return leaves the service marked as failed. needBuild is
// cleared first too, so a level that cannot be built is not tried again every step.
bool Navigation::build() {
    auto t0 = std::chrono::steady_clock::now();
    ++builds;
    needBuild = false;
    failed = true;
    // The slots are just forgotten, since clear() frees the whole crowd they belong to.
    for (auto& r : agents)
        if (auto* a = r.get()) a->slot = -1;
    s->clear();
    ++s->generation;
    auto fail = [&](const std::string& why) {
        eng.log().error("navigation: the level's navigation mesh could not be built (" + why + "); its agents stand still");
        buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        return false;
    };

    std::vector<float> verts;
    std::vector<int> tris;
    // Colliders carried by walkers (an agent's or a mover's own) are not the level's floor or walls.
    eng.service<Physics>().staticGeometry(verts, tris, settings.layerMask, [](const Collider& c) {
        // The walk goes up through the parents, so a collider on a child object of a walker is
        // left out as well.
        for (const Transform* t = &c.transform(); t; t = t->parent()) {
            const GameObject& go = t->gameObject();
            if (go.getComponent("NavMeshAgent") || go.getComponent("CharacterMover")) return false;
        }
        return true;
    });
    const int nv = static_cast<int>(verts.size() / 3), nt = static_cast<int>(tris.size() / 3);
    if (nt == 0) return fail("no static colliders");

    const NavSettings& st = settings;
    rcConfig cfg{};
    // A cell size that is tiny, negative or NaN fails the comparison and gets the default, which
    // keeps the divisions below sound.
    cfg.cs = st.cellSize > 0.01f ? st.cellSize : 0.15f;
    cfg.ch = st.cellHeight > 0.01f ? st.cellHeight : 0.1f;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    // Checked before the grid size is worked out, because converting a non-finite value to int is
    // undefined.
    for (float v : {cfg.bmin[0], cfg.bmin[1], cfg.bmin[2], cfg.bmax[0], cfg.bmax[1], cfg.bmax[2]})
        if (!std::isfinite(v)) return fail("non-finite geometry");
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Multiplied as double, since width times height can overflow an int.
    double cells = static_cast<double>(cfg.width) * cfg.height;
    if (cells > st.maxGridCells) {
        // Cells grow by the square root of the excess: with a limit of 1,000,000, a 2000 by 2000
        // grid is four times too big, so the cell size doubles and the grid becomes about 1000 by
        // 1000. Coarser cells also make the edges of the mesh less exact.
        cfg.cs *= static_cast<float>(std::sqrt(cells / st.maxGridCells));
        rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    }
    if (cfg.width <= 0 || cfg.height <= 0 || static_cast<double>(cfg.width) * cfg.height > 4.0 * st.maxGridCells)
        return fail("level too large");
    cfg.walkableSlopeAngle = st.maxSlope;
    // Height and radius round up and climb rounds down, so rounding never lets an agent through
    // where it would not fit. With cells 0.1 high, a height of 1.75 becomes 18 cells and a climb
    // of 0.35 becomes 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(st.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(st.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(st.agentRadius / cfg.cs));
    // Edges of 12 m, but never more than ~16 pieces along a side: a huge level's borders would
    // otherwise be cut into more polygons than a crowd corridor holds.
    cfg.maxEdgeLen = std::max(static_cast<int>(12.0f / cfg.cs), std::max(cfg.width, cfg.height) / 16);
    cfg.maxSimplificationError = 1.3f;
    // Areas are in cells too: an isolated patch under 64 cells is dropped, and regions under 400
    // are merged into neighbours where possible. At 0.15 m cells, 64 of them are 1.44 square
    // metres.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 6 * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;

    rcContext ctx(false);
    RecastBuild b;
    b.hf = rcAllocHeightfield();
    if (!b.hf || !rcCreateHeightfield(&ctx, *b.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("out of memory for the height field");
    // Zero means not walkable; marking raises only the triangles within the slope limit.
    std::vector<unsigned char> areas(nt, 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *b.hf, cfg.walkableClimb))
        return fail("rasterising failed");
    // The order matters: low obstacles an agent can step onto become walkable first, then ledges
    // and places without headroom are taken away again. All three must run before compaction,
    // which works from the walkable marks.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *b.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *b.hf);
    b.chf = rcAllocCompactHeightfield();
    if (!b.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf, *b.chf))
        return fail("compacting failed");
    // Shrinks the floor by the agent's radius so that paths can treat the agent as a point.
    // Passages narrower than twice that radius disappear.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.chf)) return fail("eroding failed");
    // rcBuildRegions grows its regions from this distance field, so it has to come first.
    if (!rcBuildDistanceField(&ctx, *b.chf)) return fail("distance field failed");
    if (!rcBuildRegions(&ctx, *b.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions failed");
    b.cset = rcAllocContourSet();
    if (!b.cset || !rcBuildContours(&ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset))
        return fail("contours failed");
    b.pmesh = rcAllocPolyMesh();
    if (!b.pmesh || !rcBuildPolyMesh(&ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh)) return fail("polygons failed");
    b.dmesh = rcAllocPolyMeshDetail();
    if (!b.dmesh || !rcBuildPolyMeshDetail(&ctx, *b.pmesh, *b.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *b.dmesh))
        return fail("detail mesh failed");
    if (b.pmesh->npolys == 0) return fail("no walkable floor");
    if (b.pmesh->npolys > kMaxPolygons)
        return fail(std::to_string(b.pmesh->npolys) + " polygons, at most " + std::to_string(kMaxPolygons));
    // A polygon with flag 0 is refused by the query's filter and the crowd's alike, whatever its
    // area says.
    for (int i = 0; i < b.pmesh->npolys; ++i) b.pmesh->flags[i] = b.pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    dtNavMeshCreateParams p{};
    p.verts = b.pmesh->verts;
    p.vertCount = b.pmesh->nverts;
    p.polys = b.pmesh->polys;
    p.polyAreas = b.pmesh->areas;
    p.polyFlags = b.pmesh->flags;
    p.polyCount = b.pmesh->npolys;
    p.nvp = b.pmesh->nvp;
    p.detailMeshes = b.dmesh->meshes;
    p.detailVerts = b.dmesh->verts;
    p.detailVertsCount = b.dmesh->nverts;
    p.detailTris = b.dmesh->tris;
    p.detailTriCount = b.dmesh->ntris;
    // Detour takes these three in world units, not in the cell counts Recast was given above.
    p.walkableHeight = st.agentHeight;
    p.walkableRadius = st.agentRadius;
    p.walkableClimb = st.maxClimb;
    rcVcopy(p.bmin, b.pmesh->bmin);
    rcVcopy(p.bmax, b.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return fail("too many polygons for one tile");
    s->mesh = dtAllocNavMesh();
    if (!s->mesh || dtStatusFailed(s->mesh->init(data, size, DT_TILE_FREE_DATA))) {
        // The mesh takes over the buffer only when init succeeds, so after a failure it is still
        // ours to free.
        dtFree(data);
        s->clear();
        return fail("mesh init failed");
    }
    s->query = dtAllocNavMeshQuery();
    s->crowd = dtAllocCrowd();
    if (!s->query || dtStatusFailed(s->query->init(s->mesh, 2048)) || !s->crowd ||
        !s->crowd->init(detail::NavState::maxAgents, 2.0f, s->mesh)) {
        s->clear();
        return fail("query init failed");
    }
    // The crowd plans with a filter of its own, separate from NavState's; both must admit the same
    // polygons or findPath() and the agents would disagree.
    s->crowd->getEditableFilter(0)->setIncludeFlags(0xffff);
    s->polygons = b.pmesh->npolys;
    failed = false;
    buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return true;
}

// Searches `reach` to each side and twice that up and down: a reach of 1 covers 2 m above and
// below. Empty when there is no mesh yet or none within the box; it does not start a build.
std::optional<Vec3> Navigation::nearestPoint(Vec3 p, float reach) const {
    if (!s->query || !p.isFinite()) return std::nullopt;
    float ext[3] = {reach, reach * 2, reach};
    dtPolyRef ref = 0;
    float out[3];
    float in[3] = {p.x, p.y, p.z};
    if (dtStatusFailed(s->query->findNearestPoly(in, ext, &s->filter, &ref, out)) || !ref) return std::nullopt;
    return Vec3{out[0], out[1], out[2]};
}

std::vector<Vec3> Navigation::findPath(Vec3 a, Vec3 b) const {
    std::vector<Vec3> out;
    findPath(a, b, out);
    return out;
}

// `out` is emptied first and stays empty without a mesh, with non-finite points, or when either
// end has no mesh near it. If b cannot be reached, Detour gives the path to the closest polygon it
// found, so the last point may lie short of b. Paths are limited to 256 polygons and 64 corners.
void Navigation::findPath(Vec3 a, Vec3 b, std::vector<Vec3>& out) const {
    out.clear();
    if (!s->query || !a.isFinite() || !b.isFinite()) return;
    float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z}, na[3], nb[3];
    dtPolyRef ra = 0, rb = 0;
    s->query->findNearestPoly(pa, kExtents, &s->filter, &ra, na);
    s->query->findNearestPoly(pb, kExtents, &s->filter, &rb, nb);
    if (!ra || !rb) return;
    dtPolyRef polys[256];
    int n = 0;
    if (dtStatusFailed(s->query->findPath(ra, rb, na, nb, &s->filter, polys, &n, 256)) || n == 0) return;
    float corners[3 * 64];
    unsigned char flags[64];
    dtPolyRef refs[64];
    int nc = 0;
    s->query->findStraightPath(na, nb, polys, n, corners, flags, refs, &nc, 64);
    for (int i = 0; i < nc; ++i) out.push_back({corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]});
}

// Every agent is prepared before the single crowd update, because avoidance and separation look at
// the neighbours as well.
void Navigation::step(float dt) {
    // Destroyed agents go first, so the empty check below counts living ones only.
    std::erase_if(agents, [](const Ref<NavMeshAgent>& r) { return !r; });
    if (agents.empty()) return;
    if (needBuild) build();
    if (failed || !ready()) {
        for (auto& r : agents)
            if (auto* a = r.get()) {
                a->vel = {};
                a->madeSpeed(0);
            }
        return;
    }
    for (auto& r : agents)
        if (auto* a = r.get()) stepAgent(*a, dt);
    s->crowd->update(dt, nullptr);
    for (auto& r : agents) {
        NavMeshAgent* a = r.get();
        // An agent without a slot is falling or waiting for a seat; stepAgent() has dealt with it
        // already.
        if (!a || a->slot < 0) continue;
        const dtCrowdAgent* ag = s->crowd->getAgent(a->slot);
        if (!ag || !ag->active) continue;
        Transform& t = a->transform();
        // The crowd keeps the point on the mesh; baseOffset lifts the transform above it, and
        // stepAgent() takes it off again when seating.
        Vec3 p{ag->npos[0], ag->npos[1] + a->baseOffset, ag->npos[2]};
        Vec3 v{ag->vel[0], 0, ag->vel[2]};
        if (!p.isFinite() || !v.isFinite()) continue;
        a->vel = v;
        t.setPosition(p);
        // Read back instead of using p, so that the next step compares like with like when it
        // looks for moves made by other code.
        a->written = t.position();
        a->wroteOnce = true;
        float sp = v.length();
        // At a crawl the direction of travel is mostly noise, so the heading is kept.
        if (sp > 0.05f) {
            // x comes before z, so yaw 0 faces +z and a velocity of (3, 0, 0) gives 90 degrees.
            // The turn is limited per step: 120 degrees a second at a step of 0.02 s is 2.4
            // degrees.
            float targetYaw = engine::pmath::atan2(v.x, v.z) * kRad2Deg;
            float cur = t.eulerAngles().y;
            t.setRotation(Quat::euler(0, moveTowardsAngle(cur, targetYaw, a->angularSpeed * dt), 0));
        }
        a->madeSpeed(a->speed > 0 ? clamp01(sp / a->speed) : 0);
    }
}

// Prepares one agent for the crowd update: seats it or lets it fall, passes on changed speeds,
// picks the goal, and asks for a path when one is due. It needs a ready mesh, which step() has
// checked.
void Navigation::stepAgent(NavMeshAgent& a, float dt) {
    Transform& t = a.transform();
    Vec3 here = t.position();
    if (!here.isFinite()) return;
    // More than a millimetre away from what was last written means other code moved the agent. The
    // crowd keeps its own position and would pull it back, so the agent gives up its seat and
    // takes a new one where it now stands.
    bool movedByCode = a.wroteOnce && distance(here, a.written) > 1e-3f;
    if (a.slot >= 0 && (movedByCode || a.seatedOn != s->generation)) {
        if (a.seatedOn == s->generation) s->crowd->removeAgent(a.slot);
        a.slot = -1;
    }
    if (a.slot < 0) {
        Vec3 feet = here - Vec3{0, a.baseOffset, 0};
        float in[3] = {feet.x, feet.y, feet.z}, on[3];
        dtPolyRef ref = 0;
        s->query->findNearestPoly(in, kExtents, &s->filter, &ref, on);
        // The box also finds mesh overhead: with feet at 1.0, mesh at 1.5 gives a seat, while mesh
        // at 1.8 is more than 0.6 above and the agent falls. Mesh up to 4 m below is in reach, so
        // the last part of a drop ends in one step.
        if (!ref || on[1] > feet.y + kSeatClimb) {
            if (!a.seatFailedLogged)
                eng.log().info("navigation: " + a.gameObject().path() + " is off the navigation mesh; it drops until the mesh is under it");
            // Keeps the message to one per fall; taking a seat clears it.
            a.seatFailedLogged = true;
            // Down it goes, as anything in the air does; far below the level it stops.
            if (here.y > -1000.0f) {
                // Speed grows before the move: at a step of 0.02 s the first drop is 0.196 m/s
                // times 0.02 s, about 4 mm.
                a.fallSpeed += 9.81f * dt;
                t.setPosition(here - Vec3{0, a.fallSpeed * dt, 0});
            }
            a.written = t.position();
            a.wroteOnce = true;
            a.vel = {};
            a.madeSpeed(0);
            return;
        }
        a.fallSpeed = 0;
        dtCrowdAgentParams ap{};
        ap.radius = a.radius;
        ap.height = a.height;
        ap.maxAcceleration = a.acceleration;
        ap.maxSpeed = a.speed;
        // Radius and height, and the ranges derived from the radius, are read only when the agent
        // is seated; later only speed and acceleration are passed on.
        ap.collisionQueryRange = a.radius * 12;
        ap.pathOptimizationRange = a.radius * 30;
        ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        ap.obstacleAvoidanceType = 3;
        ap.separationWeight = 2;
        int idx = s->crowd->addAgent(on, &ap);
        // The crowd refuses an agent when all 128 seats are taken; this one stays where it is and
        // tries again next step.
        if (idx < 0) return;
        a.slot = idx;
        a.seatedOn = s->generation;
        a.hasRequest = false;
        a.seatFailedLogged = false;
        a.progressFrom = here;
        a.progressSince = eng.time().fixedTime;
    }
    // A long-lived corridor grows as the target wanders; a fresh request starts it short again.
    if (a.hasRequest && s->crowd->getAgent(a.slot)->corridor.getPathCount() > kMaxCorridor) a.hasRequest = false;
    dtCrowdAgentParams ap = s->crowd->getAgent(a.slot)->params;
    if (ap.maxSpeed != a.speed || ap.maxAcceleration != a.acceleration) {
        ap.maxSpeed = a.speed;
        ap.maxAcceleration = a.acceleration;
        s->crowd->updateAgentParameters(a.slot, &ap);
    }

    std::optional<Vec3> goal;
    // A living target goes before a destination and is followed as it moves.
    if (GameObject* tg = a.target.get()) goal = tg->transform().position();
    else if (a.hasDestination) goal = a.destination;
    if (!goal || !goal->isFinite()) {
        if (a.hasRequest) s->crowd->resetMoveTarget(a.slot);
        a.hasRequest = false;
        // Having no goal counts as arrived too.
        a.arrived = true;
        return;
    }
    const dtCrowdAgent* ag = s->crowd->getAgent(a.slot);
    Vec3 pos{ag->npos[0], ag->npos[1], ag->npos[2]};
    Vec3 flat = *goal - pos;
    // Height is left out, so a goal straight above or below the agent counts as reached.
    flat.y = 0;
    if (flat.length() <= a.stoppingDistance) {
        if (a.hasRequest) s->crowd->resetMoveTarget(a.slot);
        a.hasRequest = false;
        a.arrived = true;
        return;
    }
    a.arrived = false;
    double now = eng.time().fixedTime;
    bool stuck = false;
    // The stuck clock restarts after 0.3 m of headway, or while no request is open. An agent that
    // has moved only 0.2 m in 2 s with a request open plans again.
    if (!a.hasRequest || distance(pos, a.progressFrom) > kStuckDistance) {
        a.progressFrom = pos;
        a.progressSince = now;
    } else if (now - a.progressSince >= kStuckSeconds) {
        // Standing still with the goal out of reach: a fresh path, from where it stands.
        stuck = true;
        s->crowd->resetMoveTarget(a.slot);
        a.progressFrom = pos;
        a.progressSince = now;
        ++a.stuckPlans;
    }
    // The first request goes out at once. Later ones need both the interval to have passed and the
    // goal to have moved more than 0.1 m from the one last requested, so a still goal is not
    // planned for again unless the agent is stuck. The tiny tolerance keeps rounding in the time
    // from delaying a plan by one step.
    bool due = stuck || !a.hasRequest ||
               (now - a.lastPlan >= a.replanInterval - 1e-6 && distance(*goal, a.requested) > 0.1f);
    if (!due) return;
    float in[3] = {goal->x, goal->y, goal->z}, on[3];
    dtPolyRef ref = 0;
    s->query->findNearestPoly(in, kExtents, &s->filter, &ref, on);
    // Without mesh near the goal, `requested` and `lastPlan` stay as they were and no plan is
    // counted.
    if (!ref) return;
    s->crowd->requestMoveTarget(a.slot, ref, on);
    // Stores the goal itself, not the point on the mesh. Otherwise a still goal 0.5 m off the mesh
    // would look moved at every interval and be planned for again.
    a.requested = *goal;
    a.hasRequest = true;
    a.lastPlan = now;
    ++a.plans;
}

}  // namespace engine
