// The 3D view: cameras, a directional light, lit primitives with per-object colour, glass,
// 3D text, particle bursts and a follow camera; and the render system that turns a frame's
// scene into a packet of instanced batches for the GPU backend, UI drawn on top.
//
// Without a backend (headless) nothing is gathered: the null renderer costs nothing.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace engine {

/// Poses of an object at the last two physics steps, so drawing can sit between them.
struct TextLayout;
struct TextStyle;

struct PoseHistory {
    Vec3 p0, p1;                  ///< positions at t0 and t1
    Quat q0, q1;                  ///< rotations at t0 and t1
    double t0 = -1, t1 = -1;      ///< game time of the samples; negative: none yet
    std::int64_t seenFrame = -2;  ///< last frame drawn; a gap restarts the history
};

/// Column-major 4×4 matrix.
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    /// Element at a row and column.
    float& operator()(int row, int col) { return m[col * 4 + row]; }
    float operator()(int row, int col) const { return m[col * 4 + row]; }
    Mat4 operator*(const Mat4& o) const;
    /// Point through the matrix, divided by w.
    Vec3 transformPoint(Vec3 p) const;
    /// Translation, rotation and scale.
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    /// GL orthographic projection of a box in view space.
    static Mat4 ortho(float left, float right, float bottom, float top, float near, float far);
    /// GL projection, vertical field of view in degrees.
    static Mat4 perspective(float fovYDeg, float aspect, float near, float far);
    /// View matrix of a camera at `pos` looking along its rotation's forward (+Z).
    static Mat4 view(Vec3 pos, Quat rot);
    /// Inverse (identity when singular).
    Mat4 inverse() const;
};

/// A ray from a camera through a screen point (direction normalised).
struct ScreenRay {
    Vec3 origin, direction;  ///< starts on the near plane
    /// Point `t` units along.
    Vec3 at(float t) const { return origin + direction * t; }
};

/// A camera looking along its object's forward. The enabled one tagged "MainCamera" (or the
/// first enabled one) is the main camera.
class Camera : public Component {
public:
    static constexpr std::string_view typeName = "Camera";
    static void reflect(TypeBuilder<Camera>& t);

    float fieldOfView = 60;  ///< vertical, degrees, on a 16:9 screen or wider
    float nearClipPlane = 0.3f;  ///< nearest distance drawn
    float farClipPlane = 1000;   ///< farthest distance drawn
    float depth = 0;  ///< higher draws later
    Color backgroundColor{0.16f, 0.19f, 0.25f, 1};  ///< clear colour behind the scene

    /// The main camera of the engine, or nullptr.
    static Camera* main(Engine& e);
    /// Every enabled camera, by depth.
    static std::vector<Camera*> allCameras(Engine& e);
    /// Ray through a point of the 1280×720 reference frame (origin top left).
    ScreenRay screenPointToRay(Vec2 referencePoint) const;
    /// Reference-frame point of a world position (z: distance in front, negative behind).
    Vec3 worldToScreenPoint(Vec3 world) const;
    /// World to camera space (GL convention: looking down −z).
    Mat4 viewMatrix() const;
    /// Pose history for drawing between physics steps (the renderer's own).
    PoseHistory drawPose;
    /// Camera to clip space for a target of this aspect ratio.
    Mat4 projectionMatrix(float aspect) const;
    /// tan(half the vertical view angle) on a screen of this aspect: narrower than 16:9, the
    /// view opens vertically so the sides a level was laid out for stay in sight.
    float tanHalfFov(float aspect) const;
};

/// The sun: a directional light along its object's forward.
class Light : public Component {
public:
    static constexpr std::string_view typeName = "Light";
    static void reflect(TypeBuilder<Light>& t);
    Color color{1, 0.97f, 0.9f, 1};  ///< of the light
    float intensity = 1;             ///< multiplies the colour
    float ambient = 0.35f;  ///< share of light that reaches faces turned away
};

/// Primitive a mesh renderer draws.
enum class ShapeKind { Box, Sphere, Capsule, ConvexMesh };

/// Convex mesh data (triangles, counter-clockwise seen from outside).
struct Mesh {
    std::vector<Vec3> vertices;        ///< object space
    std::vector<std::uint32_t> indices;  ///< three per triangle
};
/// Shared, immutable mesh data.
using MeshPtr = std::shared_ptr<const Mesh>;

/// Draws a lit primitive with the object's transform. Box `size` is the full extent; sphere
/// `size.x` the diameter; capsule `size.x` the diameter and `size.y` the full height along y.
class MeshRenderer : public Component {
public:
    static constexpr std::string_view typeName = "MeshRenderer";
    static void reflect(TypeBuilder<MeshRenderer>& t);

    ShapeKind shape = ShapeKind::Box;  ///< which primitive
    Vec3 size = Vec3::one();           ///< see the class comment; times the transform's scale
    Color color{0.8f, 0.8f, 0.8f, 1};  ///< per-object colour; alpha for glass
    bool transparent = false;  ///< glass: blended, drawn after the solid things
    bool castShadow = true;    ///< throws a shadow from the sun
    MeshPtr mesh;              ///< ConvexMesh only
    bool glass = false;        ///< a transparent box drawn as glass: bright edges and a shine
    bool fadeWhenBlocking = false;  ///< turns see-through while it hides what the camera keeps in sight
    float seeThrough = 0;           ///< 0 solid … 1 faded (the renderer's own)
    /// Where something else (a wall, see-through or not, a body) stands between it and the
    /// camera, its silhouette is drawn over what covers it: it is never lost from view.
    bool showThrough = false;
    /// Pose history for drawing between physics steps (the renderer's own).
    PoseHistory drawPose;
};

/// Text floating in the scene (damage numbers), always turned to the camera.
class TextMesh : public Component {
public:
    static constexpr std::string_view typeName = "TextMesh";
    static void reflect(TypeBuilder<TextMesh>& t);

    std::string text;  ///< UTF-8
    int fontSize = 48;          ///< glyph raster size in pixels
    float characterSize = 0.02f;  ///< world units per glyph pixel
    TextAnchor anchor = TextAnchor::MiddleCenter;  ///< which point of the text sits on the object
    Color color{1, 0.9f, 0.2f, 1};                 ///< glyph colour
    bool bold = true;                              ///< bold face
};

/// A burst of small pieces flying apart under gravity (hit sparks, glass dust).
class ParticleBurst : public Component {
public:
    static constexpr std::string_view typeName = "ParticleBurst";
    static void reflect(TypeBuilder<ParticleBurst>& t);

    int count = 24;                  ///< pieces per burst
    float speed = 4;                 ///< top speed, units per second
    float lifetime = 0.8f;           ///< seconds of game time until a piece vanishes
    float size = 0.08f;              ///< edge of a piece
    float gravity = 9.81f;           ///< pull down, units per second squared
    Color color{1, 0.85f, 0.4f, 1};  ///< fades out with age
    bool playOnEnable = true;        ///< bursts when enabled

    /// Starts a new burst at the object's position.
    void play();
    /// Pieces still alive.
    int alive() const { return static_cast<int>(parts.size()); }
    void onEnable() override;
    void update() override;

    /// One piece in flight.
    struct Part { Vec3 pos, vel; float age; };
    /// Pieces in flight.
    const std::vector<Part>& particles() const { return parts; }

private:
    std::vector<Part> parts;
};

/// Keeps a target in view from behind and above, without flipping over it, and frames a point
/// near it that its owner names beside it. It keeps its distance at walls: walls that hide what it keeps in
/// sight are drawn see-through by the renderer instead.
class FollowCamera : public Component {
public:
    static constexpr std::string_view typeName = "FollowCamera";
    static void reflect(TypeBuilder<FollowCamera>& t);

    Ref<GameObject> target;  ///< what it follows
    Vec3 offset{0, 6, -8};  ///< from the target, world axes
    float smoothTime = 0.15f;  ///< seconds to close most of a gap
    float nearbyRange = 7;     ///< a nearby point closer than this is framed with the target
    float nearbyShare = 0.35f; ///< how far the view's centre moves towards it
    /// The point near the target (at `from`) to take into view too, if any: the owner's to say.
    std::function<std::optional<Vec3>(Vec3 from)> nearbyProbe;
    /// Objects that must never be hidden by a wall.
    std::vector<Ref<GameObject>> keepInSight;

    void lateUpdate() override;
    /// Jumps to the resting place now (scene start, respawn).
    void snap();
    /// The point the camera looks at this frame.
    Vec3 focusPoint() const { return focus; }

private:
    Vec3 aim() const;
    Vec3 desired(Vec3 aimAt) const;
    Vec3 focus;
    bool hasFocus = false;
};

/// One instance of a primitive: model matrix, colour, shape extra (capsule's cylinder half length).
struct Instance {
    Mat4 model;       ///< object to world
    Color color;      ///< per-instance colour
    float extra = 0;  ///< capsule: cylinder half length in diameters; −1: a glass box
};

/// How finely a sphere or capsule is cut: segments around, rings from the equator to a pole.
struct RoundDetail {
    int segments, rings;
    /// Widest gap between the cut outline and the true one, as a share of the radius.
    float outlineError() const;
};
/// The round shapes' tessellations, finest first; small or far ones are drawn with coarser ones.
inline constexpr std::array<RoundDetail, 4> kRoundDetails{{{16, 5}, {12, 4}, {8, 3}, {6, 2}}};
/// The coarsest tessellation whose outline strays at most `tolerance` from a round shape's
/// true one, for a radius of `radius` in the same units (pixels on screen, texels in a map).
int roundDetailFor(float radius, float tolerance);
/// Triangles of one instance of a builtin shape (0 box, 1 sphere, 2 capsule) at a detail.
int builtinTriangles(int mesh, int detail);

/// Instances that share a mesh and blend mode: one draw call.
struct MeshBatch {
    int mesh = 0;  ///< 0 box, 1 sphere, 2 capsule, 3… convex meshes of the packet
    bool transparent = false;        ///< blended after the solid batches
    bool castShadow = true;          ///< also drawn into the sun's shadow map
    std::vector<Instance> instances;  ///< drawn in one call
    int detail = 0;        ///< sphere and capsule: index into kRoundDetails on screen
    int shadowDetail = 0;  ///< the same, in the sun's shadow map
    bool onScreen = true;  ///< false: out of view, drawn only into the shadow map
    /// Drawn last, only where something else covers it (MeshRenderer::showThrough).
    bool silhouette = false;
};

/// A vertex of the 2D overlay, pixels from the top left. mode 0 solid, 1 glyph coverage, 2 picture.
struct UiVertex {
    float x, y, u, v;   ///< position and texture coordinate
    float r, g, b, a;   ///< colour
    float mode;         ///< 0 solid, 1 glyph, 2 picture
};
/// A run of overlay triangles sharing one picture (or the glyph atlas page).
struct UiBatch {
    SpritePtr sprite;   ///< picture of the run, or none
    int atlasPage = 0;  ///< glyph page of the run
    int first = 0, count = 0;  ///< vertices
};
/// A vertex of 3D text, world space.
struct TextVertex {
    float x, y, z, u, v;  ///< world position and atlas coordinate
    float r, g, b, a;     ///< colour
};

/// Everything the GPU draws in one frame, gathered on the CPU.
struct FramePacket {
    int width = 1280, height = 720;          ///< target size in pixels
    /// The 3D scene's own size: the target's, or less on a large screen (then scaled up to it
    /// before the UI is drawn over it at the target's size).
    int sceneWidth = 1280, sceneHeight = 720;
    bool hasCamera = false;                  ///< false: the UI alone
    Mat4 view, projection;                   ///< of the main camera
    Vec3 cameraPosition;                     ///< for highlights
    Color clearColor{0.1f, 0.1f, 0.12f, 1};  ///< the camera's background
    Vec3 lightDirection{-0.4f, -1, 0.3f};    ///< the sun's direction of travel
    Color lightColor{1, 1, 1, 1};            ///< colour times intensity
    float ambient = 0.35f;                   ///< light on faces turned away
    bool sunShadows = false;                 ///< draw a shadow map from the sun first
    Mat4 lightViewProjection;                ///< world to the shadow map's clip space
    std::vector<MeshBatch> batches;          ///< solid first, then glass, then silhouettes
    std::vector<MeshPtr> meshes;      ///< convex meshes, index + 3 in MeshBatch::mesh
    std::vector<Instance> particles;  ///< small cubes
    std::vector<TextVertex> text3d;   ///< triangles, glyph atlas page 0
    std::vector<UiVertex> ui;         ///< triangles
    std::vector<UiBatch> uiBatches;     ///< runs of `ui`
    const FontSystem* fonts = nullptr;  ///< glyph atlas for text and 3D text
};

/// Frame figures of the last draw.
struct RenderStats {
    int drawCalls = 0;  ///< GL draw calls issued
    int instances = 0;  ///< primitives and particles
    int uiQuads = 0;    ///< overlay rectangles and glyphs
    int triangles = 0;        ///< of the lit things (particles included), as drawn on screen
    int shadowTriangles = 0;  ///< of the things drawn into the shadow map
    double gatherMs = 0;  ///< CPU time to build the packet
    double submitMs = 0;  ///< CPU time to issue the GL calls
};

/// What draws a packet: the GL backend, or a test double.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    /// Draws to the window (or the offscreen target). Returns draw calls issued.
    virtual int draw(const FramePacket& p) = 0;
    /// Draws `p` into an image and writes it as PNG; "" or one line saying what failed.
    virtual std::string capture(const FramePacket& p, const std::string& pngPath) = 0;
    /// The context went away and took every GPU object with it: forget them without a GL
    /// call, here or in the destructor (there may be no context to call into).
    virtual void contextLost() {}
    /// GL errors raised since the last look, by name ("GL_INVALID_OPERATION"); clears them.
    virtual std::vector<std::string> takeErrors() { return {}; }
};

/// The render system: gathers at the frame's render step and hands the packet to the backend.
class Render : public Service {
public:
    /// Hooks the render step of the frame.
    explicit Render(Engine& e);
    ~Render() override;

    /// Installs the GPU backend (nullptr: the null renderer).
    void setBackend(std::unique_ptr<RenderBackend> b) { backend = std::move(b); }
    RenderBackend* currentBackend() const { return backend.get(); }  ///< nullptr: null renderer
    /// Skip drawing (minimised window); the game still runs.
    void setPaused(bool p) { paused = p; }
    bool isPaused() const { return paused; }  ///< drawing is skipped
    /// Height of the ground: the shadow map is centred where the view meets it.
    float shadowPlaneY = 0;
    /// Half the width of the ground the shadow map covers around the view's centre, metres.
    float shadowReach = 14;
    /// The most pixels the 3D scene is drawn with: a larger screen gets the scene at this many
    /// (its shape kept) scaled up, the UI at its own size. A weak GPU pays per pixel shaded;
    /// 0: the screen's own. The default is 1280×720's.
    int sceneMaxPixels = 1280 * 720;
    /// Texels along each side of the sun's shadow map: 18 mm over the 28 m it covers, about a
    /// pixel at 1280×720 near the fighter; one filtered tap softens its edges over one (4.5 MB).
    static constexpr int shadowMapSize = 1536;
    /// How far, in pixels, a round shape's drawn outline may stray from its true one: what
    /// picks the coarser tessellations for small and far spheres and capsules.
    float roundTolerancePixels = 0.5f;
    /// The same for the shadow map, in its texels (its filtered tap softens about one).
    float roundToleranceTexels = 1.0f;
    /// Draw moving things between their last two physics steps (one step behind, but steady).
    bool interpolate = true;
    /// Where an object is drawn this frame: its pose between physics steps.
    std::pair<Vec3, Quat> drawnPose(PoseHistory& h, const Transform& t);
    /// Whether a box (centre, rotation, full size) grown by `margin` crosses the segment a–b.
    static bool segmentHitsBox(Vec3 a, Vec3 b, Vec3 centre, Quat rot, Vec3 size, float margin);

    /// Builds the packet of the current scene for a w×h target.
    FramePacket gather(int w, int h);
    /// The same into `p`, whose lists keep their room (a frame refills one packet).
    void gather(FramePacket& p, int w, int h);
    /// Draws the current scene now (outside the frame) and writes a PNG; "" or the error.
    std::string screenshot(const std::string& pngPath);
    const RenderStats& stats() const { return last; }  ///< of the last frame drawn

private:
    void renderStep();
    void gatherUi(FramePacket& p);
    void gatherText3d(FramePacket& p, Quat cameraRotation);
    /// The text's layout, and how far its glyphs are to be moved (its box moved, the lines did not).
    const TextLayout& laidOut(const Component* owner, FontSystem& fonts, const std::string& text, const TextStyle& st, Vec2& shift);
    void forgetOldLayouts();

    Engine& eng;
    double sampledAt = -1;   // fixed time of the last pose sample
    bool sampleNow = false;  // a physics step ran since the last gather
    std::int64_t fadedFrame = -1;  // see-through walls move once a frame
    std::unique_ptr<RenderBackend> backend;
    bool paused = false;
    RenderStats last;
    int hook = 0;
    // Kept from frame to frame so a steady frame allocates nothing.
    FramePacket packet;
    std::vector<MeshBatch> spareBatches;
    std::vector<Vec3> sightScratch;
    std::vector<UiDrawItem> uiItems;
    struct Layouts;  // texts as last laid out, by their component
    std::unique_ptr<Layouts> layouts;
};

/// Registers this folder's component types by name (see registerType).
void registerRenderTypes();

/// Writes an RGBA image (rows from the top, 4 bytes a pixel) as a PNG file; "" or one line
/// saying what failed (the screenshot's own writer).
std::string writePngFile(const std::string& path, int width, int height, const unsigned char* rgba);

}  // namespace engine
