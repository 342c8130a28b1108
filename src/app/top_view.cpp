/*
 * Paints a level as a square RGBA picture seen from straight above, for a PNG file or an on-screen
 * sprite. The draw function first measures the ground the level covers, then fixes a
 * metres-to-pixels mapping in a Picture and paints layers into it, later ones blending over
 * earlier ones. Pieces, zones and spawns come from the level data, while the walkable mesh and
 * attack ranges come from the running engine, so the matching scene has to be built first. Shapes
 * reach the pixel buffer through plot, which does the clipping.
 */
#include "app/top_view.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/nav/navigation.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

namespace app {

namespace {

using engine::Vec3;

// Channels run from 0 to 1; a is how strongly the colour covers what is already painted, not an
// alpha stored in the picture.
struct Rgba {
    float r, g, b, a;
};

/// A small canvas over the level's ground plane: x to the right, z up the picture.
class Picture {
public:
    Picture(int size, float minX, float maxX, float minZ, float maxZ) : w(size), h(size), px(size * size * 4, 0) {
        // The longer side sets the span for both axes, so the scale is uniform and the shorter
        // side is centred with spare room around it. For 20 by 10 metres at 1024 pixels the span
        // is 20, the scale 51.2 pixels a metre, and z0 lies 10 metres below the centre. The span
        // must be above zero.
        float span = std::max(maxX - minX, maxZ - minZ);
        scale = static_cast<float>(size) / span;
        x0 = (minX + maxX) / 2 - span / 2;
        z0 = (minZ + maxZ) / 2 - span / 2;
        for (std::size_t i = 0; i < px.size(); i += 4) {
            px[i] = 24, px[i + 1] = 26, px[i + 2] = 34, px[i + 3] = 255;
        }
    }
    // Metres to pixels.
    float X(float x) const { return (x - x0) * scale; }
    // Rows count downwards while z grows upwards, so z is flipped: z0 falls on the bottom edge and
    // z0 plus the span on row 0.
    float Y(float z) const { return static_cast<float>(h) - (z - z0) * scale; }

    // Blends one pixel and drops those outside the picture, so callers may pass any coordinates.
    // Only the three colour bytes change; alpha stays 255. A red byte of 24 under red 1 at
    // strength 0.35 becomes 24 + 231 * 0.35 = 104.85, stored as 105. Plotting a pixel twice blends
    // it twice.
    void plot(int x, int y, Rgba c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        auto* p = &px[static_cast<std::size_t>((y * w + x) * 4)];
        for (int k = 0; k < 3; ++k) {
            float under = p[k] / 255.0f, over = k == 0 ? c.r : k == 1 ? c.g : c.b;
            p[k] = static_cast<unsigned char>(std::clamp(under + (over - under) * c.a, 0.0f, 1.0f) * 255 + 0.5f);
        }
    }
    /// A filled triangle of ground points.
    void triangle(Vec3 a, Vec3 b, Vec3 c, Rgba col) {
        float ax = X(a.x), ay = Y(a.z), bx = X(b.x), by = Y(b.z), cx = X(c.x), cy = Y(c.z);
        // The bounding box is cut to the picture; for a triangle wholly outside, the range comes
        // out empty and the loops do nothing.
        int x1 = std::max(0, static_cast<int>(std::floor(std::min({ax, bx, cx}))));
        int x2 = std::min(w - 1, static_cast<int>(std::ceil(std::max({ax, bx, cx}))));
        int y1 = std::max(0, static_cast<int>(std::floor(std::min({ay, by, cy}))));
        int y2 = std::min(h - 1, static_cast<int>(std::ceil(std::max({ay, by, cy}))));
        auto edge = [](float x0, float y0, float x1, float y1, float x, float y) { return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0); };
        float area = edge(ax, ay, bx, by, cx, cy);
        // Corners in a line, or all in one spot, enclose no pixels; without this the edge tests
        // would be zero all over and could pass for points outside.
        if (std::abs(area) < 1e-6f) return;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) {
                float fx = x + 0.5f, fy = y + 0.5f;
                float e0 = edge(ax, ay, bx, by, fx, fy), e1 = edge(bx, by, cx, cy, fx, fy), e2 = edge(cx, cy, ax, ay, fx, fy);
                // A pixel counts when its centre is on the same side of all three edges. Both
                // signs are accepted, so the corners may come in either winding.
                if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) plot(x, y, col);
            }
    }
    void line(Vec3 a, Vec3 b, Rgba c, float width = 1) {
        float ax = X(a.x), ay = Y(a.z), bx = X(b.x), by = Y(b.z);
        // Steps follow the longer axis, so neighbouring samples are less than a pixel apart and
        // leave no gaps. The added 1 keeps n above zero for the division below, even when both
        // ends coincide.
        int n = static_cast<int>(std::ceil(std::max(std::abs(bx - ax), std::abs(by - ay)))) + 1;
        // The brush is a square of 2r + 1 pixels, so width 1 gives one pixel, 2 and 3 both give
        // three, and 6 gives seven.
        int r = static_cast<int>(width / 2);
        for (int i = 0; i <= n; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(n);
            int x = static_cast<int>(ax + (bx - ax) * t), y = static_cast<int>(ay + (by - ay) * t);
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) plot(x + dx, y + dy, c);
        }
    }
    /// The box's footprint: centre, full sizes along x and z, turned by yaw degrees.
    std::vector<Vec3> box(Vec3 c, Vec3 size, float yaw) const {
        float a = yaw * 3.14159265f / 180, co = std::cos(a), si = std::sin(a);
        std::vector<Vec3> out;
        // Corners go round the box in order, so each one and the next form a side; fillBox and
        // outlineBox depend on that.
        for (auto [sx, sz] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
            float lx = sx * size.x / 2, lz = sz * size.z / 2;
            // Yaw turns the same way as in facing: at 90 degrees the box's own z axis points along
            // x, so a 4 by 2 box covers 2 by 4. Height is dropped.
            out.push_back({c.x + lx * co + lz * si, 0, c.z - lx * si + lz * co});
        }
        return out;
    }
    void fillBox(Vec3 c, Vec3 size, float yaw, Rgba col) {
        // In one pass, so the two halves of a see-through box do not show their seam.
        auto q = box(c, size, yaw);
        float xs[4], ys[4];
        for (int i = 0; i < 4; ++i) xs[i] = X(q[static_cast<std::size_t>(i)].x), ys[i] = Y(q[static_cast<std::size_t>(i)].z);
        int x1 = std::max(0, static_cast<int>(std::floor(*std::min_element(xs, xs + 4))));
        int x2 = std::min(w - 1, static_cast<int>(std::ceil(*std::max_element(xs, xs + 4))));
        int y1 = std::max(0, static_cast<int>(std::floor(*std::min_element(ys, ys + 4))));
        int y2 = std::min(h - 1, static_cast<int>(std::ceil(*std::max_element(ys, ys + 4))));
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) {
                float fx = x + 0.5f, fy = y + 0.5f;
                // The four corners form a convex shape, so a pixel is inside when no two sides
                // disagree about its sign. That works for either winding.
                bool pos = true, neg = true;
                for (int i = 0; i < 4; ++i) {
                    int j = (i + 1) % 4;
                    float e = (xs[j] - xs[i]) * (fy - ys[i]) - (ys[j] - ys[i]) * (fx - xs[i]);
                    pos = pos && e >= 0;
                    neg = neg && e <= 0;
                }
                if (pos || neg) plot(x, y, col);
            }
    }
    void outlineBox(Vec3 c, Vec3 size, float yaw, Rgba col, float width) {
        auto q = box(c, size, yaw);
        for (int i = 0; i < 4; ++i) line(q[static_cast<std::size_t>(i)], q[static_cast<std::size_t>((i + 1) % 4)], col, width);
    }
    void disc(Vec3 c, float radius, Rgba col) {
        // The radius comes in metres and is rounded to whole pixels; one that rounds to 0 still
        // leaves a single dot.
        int cx = static_cast<int>(X(c.x)), cy = static_cast<int>(Y(c.z)), r = static_cast<int>(radius * scale + 0.5f);
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r) plot(cx + x, cy + y, col);
    }
    void circle(Vec3 c, float radius, Rgba col) {
        // 96 straight chords stand in for the curve, each starting where the last one ended.
        for (int i = 0; i < 96; ++i) {
            float a0 = static_cast<float>(i) / 96 * 6.2831853f, a1 = static_cast<float>(i + 1) / 96 * 6.2831853f;
            line({c.x + radius * std::cos(a0), 0, c.z + radius * std::sin(a0)}, {c.x + radius * std::cos(a1), 0, c.z + radius * std::sin(a1)}, col, 2);
        }
    }
    std::string write(const std::string& path) const { return engine::writePngFile(path, w, h, px.data()); }
    // Copies the pixels, so the sprite outlives the Picture it came from.
    engine::SpritePtr sprite() const {
        auto s = std::make_shared<engine::Sprite>();
        s->name = "TopView";
        s->width = w, s->height = h;
        s->rgba.assign(px.begin(), px.end());
        return s;
    }

private:
    int w, h;
    std::vector<unsigned char> px;
    // Pixels per metre, and the ground position of the picture's left and bottom edges.
    float scale = 1, x0 = 0, z0 = 0;
};

// Yaw 0 points along z, up the picture, and 90 along x, to the right.
Vec3 facing(Vec3 at, float yaw, float length) {
    float a = yaw * 3.14159265f / 180;
    return {at.x + std::sin(a) * length, 0, at.z + std::cos(a) * length};
}

}  // namespace

namespace {

Picture draw(engine::Engine& e, const scenes::LevelData& L, int size) {
    using scenes::PieceKind;
    using scenes::ZoneKind;
    // The limits start inside out, so the first grow call replaces them all.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    auto grow = [&](Vec3 c, Vec3 size) {
        minX = std::min(minX, c.x - size.x / 2), maxX = std::max(maxX, c.x + size.x / 2);
        minZ = std::min(minZ, c.z - size.z / 2), maxZ = std::max(maxZ, c.z + size.z / 2);
    };
    // A turned piece takes the room its corners span, no more: the level fills the picture.
    for (const auto& a : L.arena) {
        // For a 4 by 2 piece at 30 degrees this gives 0.866 * 4 + 0.5 * 2 = 4.46 wide and 0.5 * 4
        // + 0.866 * 2 = 3.73 deep.
        float c = std::abs(std::cos(a.yaw * 3.14159265f / 180)), sn = std::abs(std::sin(a.yaw * 3.14159265f / 180));
        grow(a.center, {c * a.size.x + sn * a.size.z, 0, sn * a.size.x + c * a.size.z});
    }
    // Fall zones do not count towards the size, so a wide one cannot shrink the arena; whatever
    // lies beyond the edge is clipped.
    for (const auto& z : L.zones)
        if (z.kind != ZoneKind::Fall) grow(z.center, z.size);
    // Two metres square leaves room for a spawn's disc and tick, which reach 0.85 metres at most.
    // With the margin it also keeps the span at 5 metres or more.
    grow(L.fighterSpawn, {2, 0, 2});
    for (const auto& en : L.enemies) grow(en.spawn, {2, 0, 2});
    const float margin = 1.5f;
    Picture pic(size, minX - margin, maxX + margin, minZ - margin, maxZ + margin);

    // Inside the fall zone is out of the arena: what no piece covers there shows red.
    for (const auto& z : L.zones)
        if (z.kind == ZoneKind::Fall) pic.fillBox(z.center, z.size, 0, {0.55f, 0.08f, 0.08f, 0.45f});
    // The arena, lowest first: what stands higher is drawn over what it stands on.
    std::vector<const scenes::ArenaPiece*> pieces;
    for (const auto& a : L.arena) pieces.push_back(&a);
    // Sorted by the height of the top face, not the centre; pieces of equal height keep their
    // order in the level.
    std::stable_sort(pieces.begin(), pieces.end(), [](auto* a, auto* b) { return a->center.y + a->size.y / 2 < b->center.y + b->size.y / 2; });
    for (const auto* a : pieces) {
        float shade = a->kind == PieceKind::Wall ? 0.75f : a->kind == PieceKind::Block ? 0.85f : 1.0f;
        pic.fillBox(a->center, a->size, a->yaw, {a->color.r * shade, a->color.g * shade, a->color.b * shade, 1});
        pic.outlineBox(a->center, a->size, a->yaw, {0, 0, 0, 0.5f}, 1);
    }
    // Where the enemies can walk.
    auto tris = e.service<engine::Navigation>().triangles();
    // Each run of three points is one triangle. Edges wait for a second loop, so that no
    // neighbour's fill tints them.
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) pic.triangle(tris[i], tris[i + 1], tris[i + 2], {0.2f, 0.85f, 0.35f, 0.35f});
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
        for (int k = 0; k < 3; ++k) pic.line(tris[i + static_cast<std::size_t>(k)], tris[i + static_cast<std::size_t>((k + 1) % 3)], {0.1f, 0.5f, 0.2f, 0.6f});
    // Zones: the fall zone's edge where it shows (red), the finish (gold), the tutorial trigger (blue).
    for (const auto& z : L.zones) {
        Rgba c = z.kind == ZoneKind::Fall ? Rgba{0.95f, 0.2f, 0.2f, 0.9f} : z.kind == ZoneKind::Finish ? Rgba{1, 0.8f, 0.1f, 1} : Rgba{0.3f, 0.6f, 1, 1};
        if (z.kind == ZoneKind::Finish) pic.fillBox(z.center, z.size, 0, {1, 0.8f, 0.1f, 0.35f});
        pic.outlineBox(z.center, z.size, 0, c, z.kind == ZoneKind::Fall ? 6 : 3);
    }
    // Each enemy's reach, as the built scene has it: its attack range around it.
    for (auto* s : e.objectsOfType<engine::SphereCollider>())
        if (s->gameObject().name() == "AttackRange") pic.circle(s->transform().position(), s->radius(), {1, 0.45f, 0.35f, 0.8f});
    // Spawns: the fighter blue, the enemies by kind (standard red, heavy dark red and larger,
    // jabber orange and smaller), each with a tick the way it faces.
    for (const auto& en : L.enemies) {
        float r = en.kind == scenes::EnemyKind::Heavy ? 0.45f : en.kind == scenes::EnemyKind::Jabber ? 0.25f : 0.35f;
        Rgba c = en.kind == scenes::EnemyKind::Heavy ? Rgba{0.55f, 0.05f, 0.05f, 1}
                 : en.kind == scenes::EnemyKind::Jabber ? Rgba{1, 0.55f, 0.1f, 1} : Rgba{0.9f, 0.15f, 0.15f, 1};
        pic.disc(en.spawn, r, c);
        // The tick starts at the centre and shows 0.4 metres beyond the disc, whatever the enemy's
        // size.
        pic.line(en.spawn, facing(en.spawn, en.yaw, r + 0.4f), {1, 1, 1, 1}, 3);
    }
    pic.disc(L.fighterSpawn, 0.35f, {0.2f, 0.45f, 1, 1});
    pic.line(L.fighterSpawn, facing(L.fighterSpawn, L.fighterYaw, 0.75f), {1, 1, 1, 1}, 3);
    return pic;
}

}  // namespace

std::string drawTopView(engine::Engine& e, const scenes::LevelData& L, const std::string& path) { return draw(e, L, 1024).write(path); }

engine::SpritePtr topViewPicture(engine::Engine& e, const scenes::LevelData& L, int size) { return draw(e, L, size).sprite(); }

}  // namespace app
