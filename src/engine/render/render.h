// The 3D view: cameras, a directional light, lit primitives with per-object colour, glass,
// 3D text, particle bursts and a follow camera; and the render system that turns a frame's
// scene into a packet of instanced batches for the GPU backend, UI drawn on top.
//
// Without a backend (headless) nothing is gathered: the null renderer costs nothing.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace engine {

/// Column-major 4×4 matrix.
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& operator()(int row, int col) { return m[col * 4 + row]; }
    float operator()(int row, int col) const { return m[col * 4 + row]; }
    Mat4 operator*(const Mat4& o) const;
    Vec3 transformPoint(Vec3 p) const;
    /// Translation, rotation and scale.
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    static Mat4 perspective(float fovYDeg, float aspect, float near, float far);
    /// View matrix of a camera at `pos` looking along its rotation's forward (+Z).
    static Mat4 view(Vec3 pos, Quat rot);
    Mat4 inverse() const;
};

/// A ray from a camera through a screen point (direction normalised).
struct ScreenRay {
    Vec3 origin, direction;
    Vec3 at(float t) const { return origin + direction * t; }
};

/// A camera looking along its object's forward. The enabled one tagged "MainCamera" (or the
/// first enabled one) is the main camera.
class Camera : public Component {
public:
    static constexpr std::string_view typeName = "Camera";
    static void reflect(TypeBuilder<Camera>& t);

    float fieldOfView = 60;  ///< vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;  ///< higher draws later
    Color backgroundColor{0.16f, 0.19f, 0.25f, 1};

    /// The main camera of the engine, or nullptr.
    static Camera* main(Engine& e);
    /// Every enabled camera, by depth.
    static std::vector<Camera*> allCameras(Engine& e);
    /// Ray through a point of the 1280×720 reference frame (origin top left).
    ScreenRay screenPointToRay(Vec2 referencePoint) const;
    /// Reference-frame point of a world position (z: distance in front, negative behind).
    Vec3 worldToScreenPoint(Vec3 world) const;
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
};

/// The sun: a directional light along its object's forward.
class Light : public Component {
public:
    static constexpr std::string_view typeName = "Light";
    static void reflect(TypeBuilder<Light>& t);
    Color color{1, 0.97f, 0.9f, 1};
    float intensity = 1;
    float ambient = 0.35f;  ///< share of light that reaches faces turned away
};

enum class ShapeKind { Box, Sphere, Capsule, ConvexMesh };

/// Convex mesh data (triangles, counter-clockwise seen from outside).
struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
};
using MeshPtr = std::shared_ptr<const Mesh>;

/// Draws a lit primitive with the object's transform. Box `size` is the full extent; sphere
/// `size.x` the diameter; capsule `size.x` the diameter and `size.y` the full height along y.
class MeshRenderer : public Component {
public:
    static constexpr std::string_view typeName = "MeshRenderer";
    static void reflect(TypeBuilder<MeshRenderer>& t);

    ShapeKind shape = ShapeKind::Box;
    Vec3 size = Vec3::one();
    Color color{0.8f, 0.8f, 0.8f, 1};
    bool transparent = false;  ///< glass: blended, drawn after the solid things
    bool castShadow = true;    ///< a blob shadow on the ground below it
    MeshPtr mesh;              ///< ConvexMesh only
};

/// Text floating in the scene (damage numbers), always turned to the camera.
class TextMesh : public Component {
public:
    static constexpr std::string_view typeName = "TextMesh";
    static void reflect(TypeBuilder<TextMesh>& t);

    std::string text;
    int fontSize = 48;          ///< glyph raster size in pixels
    float characterSize = 0.02f;  ///< world units per glyph pixel
    TextAnchor anchor = TextAnchor::MiddleCenter;
    Color color{1, 0.9f, 0.2f, 1};
    bool bold = true;
};

/// A burst of small pieces flying apart under gravity (hit sparks, glass dust).
class ParticleBurst : public Component {
public:
    static constexpr std::string_view typeName = "ParticleBurst";
    static void reflect(TypeBuilder<ParticleBurst>& t);

    int count = 24;
    float speed = 4;
    float lifetime = 0.8f;
    float size = 0.08f;
    float gravity = 9.81f;
    Color color{1, 0.85f, 0.4f, 1};
    bool playOnEnable = true;

    /// Starts a new burst at the object's position.
    void play();
    /// Pieces still alive.
    int alive() const { return static_cast<int>(parts.size()); }
    void onEnable() override;
    void update() override;

    struct Part { Vec3 pos, vel; float age; };
    const std::vector<Part>& particles() const { return parts; }

private:
    std::vector<Part> parts;
};

/// Keeps a target in view from behind and above, without flipping over it, and pulls in
/// when a wall stands between the two.
class FollowCamera : public Component {
public:
    static constexpr std::string_view typeName = "FollowCamera";
    static void reflect(TypeBuilder<FollowCamera>& t);

    Ref<GameObject> target;
    Vec3 offset{0, 6, -8};  ///< from the target, world axes
    float smoothTime = 0.15f;
    float minDistance = 1.5f;
    /// Distance to the first obstacle along a ray (origin, direction, max length), if any.
    /// The physics layer provides it; without one the camera never pulls in.
    std::function<std::optional<float>(Vec3, Vec3, float)> obstacleProbe;

    void lateUpdate() override;
    /// Jumps to the resting place now (scene start, respawn).
    void snap();

private:
    Vec3 desired() const;
};

/// One instance of a primitive: model matrix, colour, shape extra (capsule's cylinder half length).
struct Instance {
    Mat4 model;
    Color color;
    float extra = 0;
};

/// Instances that share a mesh and blend mode: one draw call.
struct MeshBatch {
    int mesh = 0;  ///< 0 box, 1 sphere, 2 capsule, 3… convex meshes of the packet
    bool transparent = false;
    std::vector<Instance> instances;
};

/// A vertex of the 2D overlay, pixels from the top left. mode 0 solid, 1 glyph coverage, 2 picture.
struct UiVertex {
    float x, y, u, v;
    float r, g, b, a;
    float mode;
};
/// A run of overlay triangles sharing one picture (or the glyph atlas page).
struct UiBatch {
    SpritePtr sprite;
    int atlasPage = 0;
    int first = 0, count = 0;  ///< vertices
};
/// A vertex of 3D text, world space.
struct TextVertex {
    float x, y, z, u, v;
    float r, g, b, a;
};

/// Everything the GPU draws in one frame, gathered on the CPU.
struct FramePacket {
    int width = 1280, height = 720;
    bool hasCamera = false;
    Mat4 view, projection;
    Vec3 cameraPosition;
    Color clearColor{0.1f, 0.1f, 0.12f, 1};
    Vec3 lightDirection{-0.4f, -1, 0.3f};
    Color lightColor{1, 1, 1, 1};
    float ambient = 0.35f;
    std::vector<MeshBatch> batches;
    std::vector<MeshPtr> meshes;      ///< convex meshes, index + 3 in MeshBatch::mesh
    std::vector<Instance> shadows;    ///< flat discs on the ground
    std::vector<Instance> particles;  ///< small cubes
    std::vector<TextVertex> text3d;   ///< triangles, glyph atlas page 0
    std::vector<UiVertex> ui;         ///< triangles
    std::vector<UiBatch> uiBatches;
    const FontSystem* fonts = nullptr;
};

/// Frame figures of the last draw.
struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    int uiQuads = 0;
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
};

/// The render system: gathers at the frame's render step and hands the packet to the backend.
class Render : public Service {
public:
    explicit Render(Engine& e);
    ~Render() override;

    /// Installs the GPU backend (nullptr: the null renderer).
    void setBackend(std::unique_ptr<RenderBackend> b) { backend = std::move(b); }
    RenderBackend* currentBackend() const { return backend.get(); }
    /// Skip drawing (minimised window); the game still runs.
    void setPaused(bool p) { paused = p; }
    bool isPaused() const { return paused; }
    /// Height of the ground that blob shadows fall on.
    float shadowPlaneY = 0;

    /// Builds the packet of the current scene for a w×h target.
    FramePacket gather(int w, int h);
    /// Draws the current scene now (outside the frame) and writes a PNG; "" or the error.
    std::string screenshot(const std::string& pngPath);
    const RenderStats& stats() const { return last; }

private:
    void renderStep();
    void gatherUi(FramePacket& p);
    void gatherText3d(FramePacket& p, const Camera& cam);

    Engine& eng;
    std::unique_ptr<RenderBackend> backend;
    bool paused = false;
    RenderStats last;
    int hook = 0;
};

}  // namespace engine
