/*
 * Draws the engine's frame packets with OpenGL 3.3 core or ES 3.0 and writes captures of them as
 * PNG files. makeGlBackend builds the programs and fixed meshes once; after that draw and capture
 * each choose a target framebuffer and share one render. A frame goes in a fixed order: instance
 * upload, shadow map, solid batches, particles, transparent batches, silhouettes, floating text,
 * scale-up, overlay. Meshes, sprites and atlas pages are uploaded on first use and cached.
 * Everything belongs to one GL context, which must be current for the calls; contextLost has to
 * come before destruction when that context is gone.
 */
#include "engine/render/internal/gl_backend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/core/internal/files.h"
#include "engine/ui/internal/font.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_FLOAT
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

// Checks the name first, then encodes the picture in memory and hands the finished bytes to
// writeFileAtomically, so a bad name or a failed encode touches no file. `rgba` must hold w × h ×
// 4 bytes, top row first. The result is empty on success, else one line saying why.
std::string writePng(const std::string& path, int w, int h, const unsigned char* rgba) {
    // The C calls of the write would stop at a NUL and write to the name before it.
    if (path.find('\0') != std::string::npos) return "screenshot path contains a NUL byte";
    std::filesystem::path target(path);
    // The comparison is exact, case included: shot.PNG is turned away, and so is a file called
    // just .png, which the filesystem library takes for a name without an extension.
    if (target.extension() != ".png") return "screenshot path must end in .png: " + path;
    std::error_code ec;
    auto dir = target.parent_path();
    // A bare file name has an empty parent and means the working folder, so there is nothing to
    // check. With the error_code a folder that cannot be looked up counts as missing instead of
    // throwing.
    if (!dir.empty() && !std::filesystem::is_directory(dir, ec)) return "no such folder for the screenshot: " + dir.string();
    std::string png;
    // The encoder takes a plain function pointer, so the lambda may capture nothing and reaches
    // the string through `ctx`.
    auto append = [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); };
    if (!stbi_write_png_to_func(append, &png, w, h, 4, rgba, w * 4)) return "cannot encode " + path;

    if (std::string why = writeFileAtomically(target, png); !why.empty()) return "cannot write " + path + ": " + why;
    return {};
}

namespace {

// One source, two programs: solid things pass 9 interpolated floats between the shaders; the
// glass program adds what its edges and shine need. On a software rasteriser every varying is
// paid per triangle and per pixel; the colour is the instance's, so it is not interpolated.
const char* const kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aSide;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in float iExtra;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uCamPos;
out vec3 vNormal;
out vec3 vToEye;
out vec3 vLight;
flat out vec4 vColor;
#ifdef GLASS
out vec3 vLocal;
flat out vec3 vScale;
flat out float vGlass;
#endif
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos + vec3(0.0, aSide * max(iExtra, 0.0), 0.0), 1.0);
    vToEye = uCamPos - w.xyz;
#ifdef GLASS
    vLocal = aPos;
    vScale = vec3(length(iM0.xyz), length(iM1.xyz), length(iM2.xyz));
    vGlass = iExtra < -0.5 ? 1.0 : 0.0;
#endif
    vNormal = mat3(m) * aNormal;
    vColor = iColor;
    vec4 l = uLightViewProj * w;
    vLight = l.xyz / l.w * 0.5 + 0.5;
    gl_Position = uViewProj * w;
}
)";

// Depth only, from the sun: the shadow map.
const char* const kDepthVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in float aSide;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 8) in float iExtra;
uniform mat4 uLightViewProj;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    gl_Position = uLightViewProj * (m * vec4(aPos + vec3(0.0, aSide * max(iExtra, 0.0), 0.0), 1.0));
}
)";

// No colour target: nothing to write but the depth the rasteriser makes.
const char* const kDepthFs = R"(
void main() {}
)";

// The scene scaled up to the window: one triangle over the screen, the sampler's own filter.
// A software rasteriser's blit does the same with more state around it.
const char* const kUpVs = R"(
out vec2 vUv;
void main() {
    vec2 c = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = c;
    gl_Position = vec4(c * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Blending is off when render draws this, so the scene's alpha overwrites the target's and is not
// mixed with it.
const char* const kUpFs = R"(
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() {
    fragColor = texture(uScene, vUv);
}
)";

// Adds up sky-tinted ambient light, the sun's share, a highlight (24th power, times 0.2) and a rim
// at grazing angles. An upward face in full white sun with uAmbient 0.4 gets 0.4 × 1 + 0.6 × 1 = 1
// times its colour before highlight and rim; a downward face's sky factor is 0.6. Points outside
// the shadow map count as lit. For glass, `edge` is the middle one of the three distances to the
// box's sides: on a face the smallest is 0, so the middle one is the distance to that face's
// nearest edge.
const char* const kMeshFs = R"(
in vec3 vNormal;
in vec3 vToEye;
in vec3 vLight;
flat in vec4 vColor;
#ifdef GLASS
in vec3 vLocal;
flat in vec3 vScale;
flat in float vGlass;
#endif
uniform vec3 uLightDir;  // normalised
uniform vec3 uLightColor;
uniform float uAmbient;
uniform float uShadows;
uniform highp sampler2DShadow uShadowMap;
out vec4 fragColor;
float sunLight(vec3 n, vec3 l) {
    if (uShadows < 0.5) return 1.0;
    if (any(lessThan(vLight, vec3(0.0))) || any(greaterThan(vLight, vec3(1.0)))) return 1.0;
    // Slope-scaled bias against acne. One tap: the sampler compares the four texels around it
    // and blends them, so edges are soft over a texel. A software rasteriser pays each tap on
    // every pixel, taken or not: four taps cost more than the rest of the frame.
    float bias = 0.0008 + 0.002 * (1.0 - max(dot(n, l), 0.0));
    return texture(uShadowMap, vec3(vLight.xy, vLight.z - bias));
}
void main() {
    vec3 n = normalize(vNormal);
    vec3 l = -uLightDir;
    float facing = max(dot(n, l), 0.0);
    // Faces turned from the sun get none of it, shadow or not: no taps for them.
    float diffuse = facing > 0.0 ? facing * sunLight(n, l) : 0.0;
    float sky = 0.6 + 0.4 * (0.5 + 0.5 * n.y);
    vec3 v = normalize(vToEye);
    // Whole powers by multiplying: a software rasteriser's pow() is two transcendental calls.
    float sp = max(dot(reflect(-l, n), v), 0.0);
    float sp3 = sp * sp * sp, sp6 = sp3 * sp3, sp12 = sp6 * sp6;
    float spec = sp12 * sp12 * 0.2;
    float facingEye = 1.0 - max(dot(n, v), 0.0);
    float rim = facingEye * facingEye * facingEye * 0.25;
    vec3 c = vColor.rgb * (uAmbient * sky + (1.0 - uAmbient) * diffuse * uLightColor) + vec3(spec + rim);
    float a = vColor.a < 1.0 ? mix(vColor.a, 1.0, rim) : 1.0;
#ifdef GLASS
    if (vGlass > 0.5) {
        // Glass: a tinted body, bright rims a few centimetres wide, two streaks of shine and
        // more reflection at grazing angles.
        vec3 d = (0.5 - abs(vLocal)) * vScale;
        float edge = d.x + d.y + d.z - min(d.x, min(d.y, d.z)) - max(d.x, max(d.y, d.z));
        float rimLine = 1.0 - smoothstep(0.015, 0.04, edge);
        float t = vLocal.x + vLocal.y + vLocal.z;
        float shine = (1.0 - smoothstep(0.0, 0.06, abs(t - 0.12))) * 0.55 + (1.0 - smoothstep(0.0, 0.025, abs(t - 0.3))) * 0.4;
        float fres = facingEye * facingEye;
        c = mix(c, vec3(0.85, 0.95, 1.0), max(rimLine * 0.8, shine));
        a = clamp(vColor.a + 0.35 * fres + rimLine * 0.6 + shine * 0.5 + spec, 0.0, 0.95);
    }
#endif
    fragColor = vec4(c, a);
}
)";

// Overlay positions are pixels from the top left with y down. On a 1280×720 screen (0, 0) becomes
// (−1, 1) in clip space, (640, 360) the centre and (1280, 720) becomes (1, −1).
const char* const kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// One program for each kind of overlay quad (UI_MODE 0 solid, 1 glyph, 2 picture): a software
// rasteriser runs every branch of a shader on every pixel, so one program for all three read
// both textures even for a plain rectangle.
const char* const kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
uniform sampler2D uSprite;
out vec4 fragColor;
void main() {
#if UI_MODE == 0
    fragColor = vColor;
#elif UI_MODE == 1
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
#else
    fragColor = vColor * texture(uSprite, vUv);
#endif
}
)";

// The corners arrive already placed in the world, so there is no model matrix here, only the
// camera's.
const char* const kTextVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The atlas has one channel, the glyph's coverage. It scales alpha alone, so soft edges fade into
// what lies behind without darkening the text's colour.
const char* const kTextFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r); }
)";

// One mesh corner as it lies in the vertex buffer: seven floats, 28 bytes. upload gives GL the
// offsets 0, 12 and 24 by hand, so a change of order or type here needs the same change there.
// `side` is 1, −1 or 0; times the instance's extra value, when that is positive, it moves the
// corner up or down before the model matrix applies.
struct Vertex {
    float x, y, z, nx, ny, nz, side;
};

// GL names of one uploaded mesh and its index count. These are plain handles: copying one copies
// no GPU data and destroying one frees nothing, which is left to release. A `vao` of 0 marks an
// empty entry.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

// Each face gets four corners of its own, because neighbouring faces need different normals at the
// same point. The corners must go round so that (b − a) × (c − a) points along `n`: for the +x
// face of the box that is (0, 1, 0) × (0, 1, 1) = (1, 0, 0). cullBackFaces relies on this turn; a
// face listed the other way round would vanish from outside.
void addQuadFace(std::vector<Vertex>& v, std::vector<std::uint32_t>& idx, Vec3 n, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    auto base = static_cast<std::uint32_t>(v.size());
    for (Vec3 p : {a, b, c, d}) v.push_back({p.x, p.y, p.z, n.x, n.y, n.z, 0});
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A cube of side 1 around the origin, 24 vertices and 36 indices, so the scale in the model matrix
// is the box's full size. The glass shader counts on the half size of 0.5 when it measures the
// distance to an edge.
void boxMesh(std::vector<Vertex>& v, std::vector<std::uint32_t>& idx) {
    const float h = 0.5f;
    addQuadFace(v, idx, {1, 0, 0}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h});
    addQuadFace(v, idx, {-1, 0, 0}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h});
    addQuadFace(v, idx, {0, 1, 0}, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h});
    addQuadFace(v, idx, {0, -1, 0}, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h});
    addQuadFace(v, idx, {0, 0, 1}, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h});
    addQuadFace(v, idx, {0, 0, -1}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h});
}

/// A sphere of radius 0.5 cut `d` finely; with `capsule` its upper half is tagged to move up
/// and its lower half down, so that the stretch between the two equators forms the cylinder.
/// Triangles turn counter-clockwise seen from outside, as the box's do.
void roundMesh(std::vector<Vertex>& v, std::vector<std::uint32_t>& idx, bool capsule, RoundDetail d) {
    const int seg = d.segments, half = d.rings;
    std::vector<std::pair<float, float>> rings;  // latitude, side
    // Latitudes go from the north pole down to the equator, both included. With `half` 4 they are
    // 90°, 67.5°, 45°, 22.5° and 0°.
    for (int i = 0; i <= half; ++i) rings.push_back({kPi * 0.5f - i * (kPi * 0.5f / half), capsule ? 1.0f : 0.0f});
    // A capsule repeats the equator, now with side −1; the band between the two has no height
    // until an instance's extra value pulls it apart. A sphere has its equator already and starts
    // one step below it. With `half` 4 that makes 10 rings for a capsule and 9 for a sphere.
    for (int i = capsule ? 0 : 1; i <= half; ++i) rings.push_back({-i * (kPi * 0.5f / half), capsule ? -1.0f : 0.0f});
    for (auto& [lat, side] : rings)
        for (int j = 0; j <= seg; ++j) {
            // `j` runs up to and including `seg`, so the last column lies on the first again and
            // each ring has seg + 1 vertices. The index arithmetic below uses that as its row
            // length.
            float lon = j * 2 * kPi / seg;
            Vec3 n{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
            v.push_back({n.x * 0.5f, n.y * 0.5f, n.z * 0.5f, n.x, n.y, n.z, side});
        }
    for (std::uint32_t r = 0; r + 1 < rings.size(); ++r)
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(seg); ++j) {
            // `a` is a corner on ring r and `b` the one below it. With seg 8, r 1 and j 2, a is 1
            // × 9 + 2 = 11 and b is 20, giving the triangles 11-12-20 and 12-21-20. At each pole
            // one triangle of every pair shrinks to practically nothing, as the ring there is a
            // single point.
            std::uint32_t a = r * (seg + 1) + j, b = a + seg + 1;
            idx.insert(idx.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
}

// Gives the shader's name, or 0 with the driver's log in `err`, cut to 1023 characters. A shader
// that failed is deleted here, so the caller has nothing to clean up.
GLuint compile(GLenum kind, const std::string& src, std::string* err) {
    GLuint s = glCreateShader(kind);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (err) *err = std::string("shader did not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Holds the GL objects of a single context. `lost` is never set back, so a new context needs a new
// backend. Of the frame's state only the caches, the offscreen targets and reusable buffers live
// on between calls.
class GlBackend final : public RenderBackend {
public:
    // Builds whatever does not depend on a frame. False may leave the object half built: the
    // destructor then frees what was made, and GL ignores the names that are still 0.
    bool init(bool gles, std::string* err) {
        // GLSL wants #version before anything else, so it leads the header, and the #define lines
        // of the variants are added after it. The shader texts carry no version of their own. ES
        // has no default float precision in fragment shaders, hence the extra line.
        std::string header = gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
        mesh = program(header, kMeshVs, kMeshFs, err);
        glass = program(header + "#define GLASS\n", kMeshVs, kMeshFs, err);
        // A failure does not stop the programs after it from being built; they are checked
        // together below, and `err` then holds the message of the last one that failed.
        for (int m = 0; m < 3; ++m) ui[m] = program(header + "#define UI_MODE " + std::to_string(m) + "\n", kUiVs, kUiFs, err);
        text = program(header, kTextVs, kTextFs, err);
        depth = program(header, kDepthVs, kDepthFs, err);
        up = program(header, kUpVs, kUpFs, err);
        if (!mesh || !glass || !ui[0] || !ui[1] || !ui[2] || !text || !depth || !up) return false;

        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
        filter(GL_LINEAR);
        // With comparison on, a lookup gives 1 where the reference depth is at most the stored one
        // and 0 elsewhere. Together with GL_LINEAR the driver blends those answers, not the
        // depths, which is what softens the shadow's edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        GLenum none = GL_NONE;
        // The framebuffer has no colour attachment. Desktop GL may call it incomplete while its
        // draw or read buffer still names one.
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        // If the driver refuses a framebuffer with depth only, setup still goes on: render then
        // leaves out the shadow pass and lights everything fully.
        shadowsOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

        // A window made without depth and stencil (a screen larger than the scene's pixels,
        // whose scene is drawn offscreen anyway) gets every scene drawn offscreen.
        GLint depthBits = 0, stencilBits = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
        // If an error is pending after the queries their numbers are not used, and windowDepth
        // keeps its default of true: scenes of the window's size are drawn straight into it.
        if (glGetError() == GL_NO_ERROR) windowDepth = depthBits > 0 && stencilBits > 0;

        glGenBuffers(1, &instanceVbo);
        for (std::size_t k = 0; k < builtin.size(); ++k) {
            std::vector<Vertex> v;
            std::vector<std::uint32_t> idx;
            // Index 0 is the box, then come the spheres, then the capsules, one for each detail.
            // With three details, 1 to 3 are spheres and 4 to 6 capsules: k = 5 is a capsule (5 >
            // 3) of detail (5 − 1) % 3 = 1. meshFor counts the same way and must change along with
            // this.
            if (k == 0) boxMesh(v, idx);
            else roundMesh(v, idx, k > kRoundDetails.size(), kRoundDetails[(k - 1) % kRoundDetails.size()]);
            builtin[k] = upload(v, idx);
        }
        glGenVertexArrays(1, &uiVao);
        glGenBuffers(1, &uiVbo);
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        glEnableVertexAttribArray(0);
        // The byte offsets are written out by hand and follow UiVertex: two floats of position,
        // two of uv, four of colour, then the mode at byte 32. Reordering that struct without
        // these lines would scramble the overlay.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(8));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(16));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(32));
        // The scale-up makes its corners from gl_VertexID, so this vertex array has no attributes.
        // It exists because the core profile will not draw without one bound.
        glGenVertexArrays(1, &upVao);
        glGenVertexArrays(1, &textVao);
        glGenBuffers(1, &textVbo);
        glBindVertexArray(textVao);
        glBindBuffer(GL_ARRAY_BUFFER, textVbo);
        glEnableVertexAttribArray(0);
        // The position has three floats here, so the uv starts at byte 12 and the colour at 20,
        // unlike in the overlay's layout.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TextVertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TextVertex), reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(TextVertex), reinterpret_cast<void*>(20));
        glBindVertexArray(0);

        // A 1×1 white picture stands in wherever no texture is bound.
        const unsigned char white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTex);
        glBindTexture(GL_TEXTURE_2D, whiteTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        filter(GL_NEAREST);
        // Atlas pages have one byte a pixel and rows without padding. GL's default alignment of 4
        // would misread rows whose length is not a multiple of 4. It is set once here and counted
        // on by the later uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // GL keeps an error until somebody asks, so one look here covers the objects made above.
        // The code is printed in decimal: 1282, for instance, is GL_INVALID_OPERATION.
        if (GLenum e = glGetError(); e != GL_NO_ERROR) {
            if (err) *err = "GL error " + std::to_string(e) + " while setting up the renderer";
            return false;
        }
        return true;
    }

    // Needs the context current unless it was reported lost. Cached meshes and sprites are freed
    // whether or not their owners still live, because the GPU copies belong to this object alone.
    ~GlBackend() override {
        if (lost) return;  // the objects went with their context
        for (auto& m : builtin) release(m);
        for (auto& [_, m] : convex) release(m.gpu);
        for (auto& [_, t] : sprites) glDeleteTextures(1, &t.tex);
        for (auto& t : atlasTex) glDeleteTextures(1, &t.tex);
        GLuint bufs[] = {instanceVbo, uiVbo, textVbo};
        glDeleteBuffers(3, bufs);
        GLuint vaos[] = {uiVao, textVao, upVao};
        glDeleteVertexArrays(3, vaos);
        glDeleteTextures(1, &whiteTex);
        glDeleteProgram(mesh);
        glDeleteProgram(glass);
        for (GLuint u : ui) glDeleteProgram(u);
        glDeleteProgram(text);
        glDeleteProgram(depth);
        glDeleteProgram(up);
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteTextures(1, &shadowTex);
        if (fbo) {
            glDeleteFramebuffers(1, &fbo);
            glDeleteRenderbuffers(2, rbo);
        }
        if (sceneFbo) {
            glDeleteFramebuffers(1, &sceneFbo);
            glDeleteTextures(1, &sceneTex);
            glDeleteRenderbuffers(1, &sceneDepth);
        }
    }

    // Framebuffer 0 is the window's own. `target` tells the passes that switch away where to come
    // back to. The result is the number of draw calls made.
    int draw(const FramePacket& p) override {
        target = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return render(p);
    }

    // Renders the packet once more into a framebuffer of its own, reads the pixels back and writes
    // them, so the window's picture is not touched. The framebuffer is kept between captures and
    // made anew only when the packet's size changes. Gives "" or one error line.
    std::string capture(const FramePacket& p, const std::string& path) override {
        if (!fbo || fboW != p.width || fboH != p.height) {
            if (fbo) {
                glDeleteFramebuffers(1, &fbo);
                glDeleteRenderbuffers(2, rbo);
            }
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(2, rbo);
            glBindRenderbuffer(GL_RENDERBUFFER, rbo[0]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, p.width, p.height);
            glBindRenderbuffer(GL_RENDERBUFFER, rbo[1]);
            // Depth and stencil are both needed: a scene of the target's own size is drawn
            // straight into this framebuffer, silhouettes included.
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, p.width, p.height);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rbo[0]);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rbo[1]);
            fboW = p.width;
            fboH = p.height;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return "cannot make an offscreen image to capture";
        // `target` keeps this value after the capture; draw sets it back to 0 itself before the
        // next frame.
        target = fbo;
        render(p);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        std::vector<unsigned char> px(static_cast<std::size_t>(p.width) * p.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // GL rows start at the bottom; PNG rows at the top.
        std::vector<unsigned char> flipped(px.size());
        std::size_t row = static_cast<std::size_t>(p.width) * 4;
        for (int y = 0; y < p.height; ++y)
            std::copy_n(&px[static_cast<std::size_t>(p.height - 1 - y) * row], row, &flipped[static_cast<std::size_t>(y) * row]);
        // Blending lowers the stored alpha: half-transparent colour over an opaque pixel leaves
        // 0.5 × 0.5 + 1 × 0.5 = 0.75. A PNG viewer would take that for transparency, so every
        // pixel is made opaque.
        for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
        return writePng(path, p.width, p.height, flipped.data());
    }

    // From here on the destructor and takeErrors leave GL alone. The old names mean nothing any
    // more, and in a new context the same numbers may belong to another backend's objects.
    void contextLost() override { lost = true; }

    /// The offscreen scene of w×h (colour, depth and the silhouette's stencil), made or resized; false if the driver
    /// will not have it (the scene is then drawn at the target's size).
    bool sceneTarget(int w, int h) {
        // One refusal is final for this backend: the flag is never cleared, so a driver that
        // cannot do it is not asked again every frame.
        if (sceneFailed) return false;
        if (sceneFbo && sceneW == w && sceneH == h) return true;
        if (!sceneFbo) {
            glGenFramebuffers(1, &sceneFbo);
            glGenTextures(1, &sceneTex);
            glGenRenderbuffers(1, &sceneDepth);
        }
        // Colour in a texture, so the scale-up can sample it.
        glBindTexture(GL_TEXTURE_2D, sceneTex);
        // A change of size gives the same texture and renderbuffer new storage, so the names made
        // above last as long as the backend does.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        filter(GL_LINEAR);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTex, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        sceneFailed = glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE;
        // Back to `target`, not to 0, since the caller may be capturing rather than drawing to the
        // window.
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        sceneW = w;
        sceneH = h;
        return !sceneFailed;
    }

    // Reading an error also clears it in GL, so each one is handed out once. After a loss the list
    // is empty.
    std::vector<std::string> takeErrors() override {
        std::vector<std::string> out;
        if (lost) return out;
        // A lost context may report GL_CONTEXT_LOST on every call: a bounded drain.
        for (int i = 0; i < 16; ++i) {
            GLenum e = glGetError();
            if (e == GL_NO_ERROR) break;
            out.push_back(errorName(e));
        }
        return out;
    }

private:
    // The caches are keyed by address, and a new object can get the address of a freed one.
    // `owner` tells them apart: it locks to the given pointer only while the uploaded object is
    // the same. Being weak, it keeps no sprite or mesh alive.
    struct Tex { std::weak_ptr<const Sprite> owner; GLuint tex = 0; };
    // `version` is the page's version that was last uploaded; −1 stands for none so far.
    struct AtlasTex { GLuint tex = 0; int version = -1; };
    struct Convex { std::weak_ptr<const Mesh> owner; GpuMesh gpu; };

    static std::string errorName(GLenum e) {
        switch (e) {
            case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
            case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
            case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
            case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
            case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
            case GL_CONTEXT_LOST: return "GL_CONTEXT_LOST";
            default: return "GL error " + std::to_string(e);
        }
    }

    // Works on the texture bound to the active unit. It cannot be left out: no mipmaps are made
    // here, and GL's default minifying filter would treat such a texture as incomplete. Clamping
    // keeps the border from blending with the opposite edge.
    static void filter(GLint f) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // Both stages get the same header, so a #define such as GLASS switches their matching outputs
    // and inputs together. Any failure gives 0.
    GLuint program(const std::string& header, const char* vs, const char* fs, std::string* err) {
        GLuint v = compile(GL_VERTEX_SHADER, header + vs, err);
        // The fragment shader is not tried after a failed vertex shader, so the vertex shader's
        // message stays in `err`.
        GLuint f = v ? compile(GL_FRAGMENT_SHADER, header + fs, err) : 0;
        if (!v || !f) return 0;
        GLuint p = glCreateProgram();
        glAttachShader(p, v);
        glAttachShader(p, f);
        glLinkProgram(p);
        // The program still holds both shaders, so GL only marks them here and drops them together
        // with the program.
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            glGetProgramInfoLog(p, sizeof log, nullptr, log);
            if (err) *err = std::string("shaders did not link: ") + log;
            glDeleteProgram(p);
            return 0;
        }
        return p;
    }

    // Makes one vertex array with the mesh's own corners and indices, ready for per-instance data.
    // The caller owns the result and must hand it to release.
    GpuMesh upload(const std::vector<Vertex>& v, const std::vector<std::uint32_t>& idx) {
        GpuMesh m;
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(24));
        // The index buffer's binding is stored in the vertex array, so it has to be made while
        // `m.vao` is bound; drawInstances then needs to bind only the array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
        // Per-instance attributes read the shared instance buffer; offsets are set per draw.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // Locations 3 to 6 are the model matrix's columns, 7 is the colour and 8 the extra value.
        // A divisor of 1 moves them on once an instance instead of once a vertex, and the vertex
        // array remembers it.
        for (int i = 3; i <= 8; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribDivisor(i, 1);
        }
        glBindVertexArray(0);
        m.count = static_cast<GLsizei>(idx.size());
        return m;
    }

    // Resetting the handle makes a second call do nothing, as `vao` is then 0.
    static void release(GpuMesh& m) {
        if (!m.vao) return;
        glDeleteVertexArrays(1, &m.vao);
        GLuint b[] = {m.vbo, m.ibo};
        glDeleteBuffers(2, b);
        m = {};
    }

    /// Builtin meshes: the box, then each cut of the sphere, then each cut of the capsule.
    const GpuMesh* meshFor(const FramePacket& p, int id, int detail = 0) {
        if (id == 0) return &builtin[0];
        if (id < 3) {
            // A detail outside the table takes the nearest one there is.
            auto d = static_cast<std::size_t>(std::clamp(detail, 0, static_cast<int>(kRoundDetails.size()) - 1));
            // With three details, a capsule (id 2) of detail 1 is entry 1 + (2 − 1) × 3 + 1 = 5,
            // the same one init built as a capsule of that detail.
            return &builtin[1 + (id - 1) * kRoundDetails.size() + d];
        }
        // Ids from 3 on count through the packet's own list, so id 5 is p.meshes[2]. The id must
        // lie within that list and its entry must not be null.
        const MeshPtr& src = p.meshes[static_cast<std::size_t>(id - 3)];
        auto it = convex.find(src.get());
        if (it != convex.end() && it->second.owner.lock() == src) return &it->second.gpu;
        // The address is known but belongs to another mesh now: the old GPU copy goes before the
        // new one takes its place.
        if (it != convex.end()) release(it->second.gpu);
        // Flat faces: each triangle gets its own vertices and normal.
        std::vector<Vertex> v;
        std::vector<std::uint32_t> idx;
        // One or two indices left over at the end are ignored, and a triangle that names a vertex
        // outside the list is skipped while the rest is still drawn.
        for (std::size_t i = 0; i + 2 < src->indices.size(); i += 3) {
            std::uint32_t ia = src->indices[i], ib = src->indices[i + 1], ic = src->indices[i + 2];
            if (ia >= src->vertices.size() || ib >= src->vertices.size() || ic >= src->vertices.size()) continue;
            Vec3 a = src->vertices[ia], b = src->vertices[ib], c = src->vertices[ic];
            // The normal points to the side from which the corners turn counter-clockwise, so the
            // winding of the mesh decides which side is lit as its front.
            Vec3 n = cross(b - a, c - a).normalized();
            for (Vec3 q : {a, b, c}) {
                idx.push_back(static_cast<std::uint32_t>(v.size()));
                v.push_back({q.x, q.y, q.z, n.x, n.y, n.z, 0});
            }
        }
        Convex entry{src, upload(v, idx)};
        // std::map does not move its entries, so this pointer survives later insertions into the
        // cache.
        return &(convex[src.get()] = entry).gpu;
    }

    /// Copies every instance of the frame into one buffer upload: a software driver stalls
    /// when a buffer it still reads is written again, so each frame writes it once.
    void uploadInstances(const FramePacket& p) {
        std::size_t total = p.particles.size();
        for (auto& b : p.batches) total += b.instances.size();
        // Each instance takes 24 floats, 96 bytes: 16 for the matrix, 4 for the colour, 1 for the
        // extra value and 3 to fill up. Two batches of 2 and 3 instances and 4 particles make 9
        // records, 864 bytes; offsets becomes 0 and 2, and particleFirst is 5.
        scratch.resize(total * 24);
        std::size_t at = 0;
        auto put = [&](const std::vector<Instance>& in) {
            std::size_t first = at;
            for (const Instance& i : in) {
                float* d = &scratch[at++ * 24];
                // The sixteen floats go over unchanged and the shader reads them as four columns,
                // so the matrix has to be stored column by column.
                std::copy(i.model.m.begin(), i.model.m.end(), d);
                d[16] = i.color.r;
                d[17] = i.color.g;
                d[18] = i.color.b;
                d[19] = i.color.a;
                d[20] = i.extra;
            }
            return first;
        };
        offsets.clear();
        for (auto& b : p.batches) offsets.push_back(put(b.instances));
        particleFirst = put(p.particles);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // A fresh store for the whole buffer, not a write into the old one, so the driver can let
        // earlier draws finish reading what they had.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(float)), scratch.data(), GL_STREAM_DRAW);
    }

    // Draws `count` instances from record `first` on, with whatever program and state the caller
    // has set. Nothing is drawn or counted for an empty batch or mesh.
    void drawInstances(const GpuMesh& m, std::size_t first, std::size_t count) {
        if (!count || !m.count) return;
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const GLsizei stride = 24 * sizeof(float);
        // GL 3.3 and ES 3.0 have no draw call that starts at a later instance, so the start goes
        // into the attribute pointers instead. For `first` 2 the matrix begins at byte 192, the
        // colour at 256 and the extra value at 272.
        auto off = [&](std::size_t bytes) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(first * stride + bytes)); };
        for (int c = 0; c < 4; ++c) glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride, off(c * 16));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, off(64));
        glVertexAttribPointer(8, 1, GL_FLOAT, GL_FALSE, stride, off(80));
        glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
        ++calls;
    }

    // Brings the page's texture up to date and returns it. Without fonts, or for a page that does
    // not exist, the white texture makes glyphs solid rectangles. It may bind a texture on the
    // active unit, so the caller picks the unit first and binds the result afterwards.
    GLuint atlasPage(const FramePacket& p, int page) {
        if (!p.fonts || page < 0 || page >= static_cast<int>(p.fonts->pages().size())) return whiteTex;
        if (atlasTex.size() <= static_cast<std::size_t>(page)) atlasTex.resize(page + 1);
        AtlasTex& t = atlasTex[page];
        const AtlasPage& src = *p.fonts->pages()[page];
        if (!t.tex) {
            glGenTextures(1, &t.tex);
            glBindTexture(GL_TEXTURE_2D, t.tex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, AtlasPage::kSize, AtlasPage::kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
            filter(GL_LINEAR);
        }
        // A new texture starts at version −1 and is filled here. Later the whole page is sent
        // again, but only when its version has changed.
        if (t.version != src.version) {
            glBindTexture(GL_TEXTURE_2D, t.tex);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, AtlasPage::kSize, AtlasPage::kSize, GL_RED, GL_UNSIGNED_BYTE, src.pixels.data());
            t.version = src.version;
        }
        return t.tex;
    }

    GLuint spriteTex(const SpritePtr& s) {
        // A null or empty sprite, or one with fewer bytes than its size calls for, is drawn as
        // plain white. This also keeps the upload from reading past the end of the pixels.
        if (!s || s->width <= 0 || s->height <= 0 || s->rgba.size() < static_cast<std::size_t>(s->width) * s->height * 4) return whiteTex;
        auto it = sprites.find(s.get());
        if (it != sprites.end() && it->second.owner.lock() == s) return it->second.tex;
        // When a new sprite sits at a freed one's address, it takes over the old texture name and
        // fills it anew, so that name is not left behind.
        GLuint tex = it != sprites.end() ? it->second.tex : 0;
        if (!tex) glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s->width, s->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, s->rgba.data());
        filter(GL_LINEAR);
        sprites[s.get()] = {s, tex};
        return tex;
    }

    /// Solid builtin shapes are closed and wound outwards (scaled positively): their far
    /// sides cannot show, so they are dropped before the rasteriser. The world is left-handed,
    /// so through the view its outward faces turn clockwise. Convex meshes come from outside
    /// and keep both sides.
    static void cullBackFaces(int mesh) {
        if (mesh < 3) {
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CW);
        } else {
            glDisable(GL_CULL_FACE);
        }
    }

    /// The sun's depth pass: every shadow-casting solid batch into the shadow map.
    void shadowPass(const FramePacket& p) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, kShadowSize, kShadowSize);
        glDepthMask(GL_TRUE);
        // Depth 1 is the far end. Where no caster is drawn, any point inside the map compares as
        // nearer or equal and is lit.
        glClearDepthf(1);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glUseProgram(depth);
        glUniformMatrix4fv(glGetUniformLocation(depth, "uLightViewProj"), 1, GL_FALSE, p.lightViewProjection.m.data());
        // onScreen is not asked here: a batch outside the camera's view can still throw its shadow
        // into it. shadowDetail may also pick a coarser or finer cut than the one shown.
        for (std::size_t i = 0; i < p.batches.size(); ++i)
            if (!p.batches[i].transparent && p.batches[i].castShadow) {
                cullBackFaces(p.batches[i].mesh);
                drawInstances(*meshFor(p, p.batches[i].mesh, p.batches[i].shadowDetail), offsets[i], p.batches[i].instances.size());
            }
        glDisable(GL_CULL_FACE);
        // Only the framebuffer is put back. The viewport still has the shadow map's size until
        // render sets it.
        glBindFramebuffer(GL_FRAMEBUFFER, target);
    }

    /// Silhouettes of the batches from `first` on, drawn only where something else covers
    /// them: first their own visible pixels are marked in the stencil (depth only, pulled a
    /// little towards the camera), then they are blended where they lie behind the depth
    /// drawn and unmarked, each pixel once.
    void silhouettePass(const FramePacket& p, const Mat4& vp, std::size_t first) {
        glEnable(GL_STENCIL_TEST);
        glDepthMask(GL_FALSE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glUseProgram(depth);
        // The depth program's matrix is called uLightViewProj but gets the camera's here, so the
        // same shader marks pixels from the player's view. shadowPass sets the sun's again next
        // time.
        glUniformMatrix4fv(glGetUniformLocation(depth, "uLightViewProj"), 1, GL_FALSE, vp.m.data());
        glEnable(GL_POLYGON_OFFSET_FILL);
        // A surface that an earlier program drew may come out slightly behind itself here. The
        // pull towards the camera lets it still pass GL_LEQUAL against its own depth.
        glPolygonOffset(-1, -4);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        // The three actions are for a failed stencil test, a failed depth test and a pass, so the
        // stencil becomes 1 just where the body is visible.
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        for (std::size_t i = first; i < p.batches.size(); ++i) {
            cullBackFaces(p.batches[i].mesh);
            drawInstances(*meshFor(p, p.batches[i].mesh, p.batches[i].detail), offsets[i], p.batches[i].instances.size());
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glUseProgram(glass);
        // Turned round from the usual test: now a fragment passes only if something nearer has
        // been drawn in front of it.
        glDepthFunc(GL_GREATER);
        glStencilFunc(GL_EQUAL, 0, 0xFF);
        // The first fragment on a pixel raises its stencil from 0 to 1, and GL_EQUAL 0 then
        // refuses the next one. Without this, overlapping limbs would blend twice and show as
        // darker or denser patches.
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        for (std::size_t i = first; i < p.batches.size(); ++i) {
            cullBackFaces(p.batches[i].mesh);
            drawInstances(*meshFor(p, p.batches[i].mesh, p.batches[i].detail), offsets[i], p.batches[i].instances.size());
        }
        glDisable(GL_CULL_FACE);
        // Depth test and stencil go back to what the rest of the frame expects. Depth writes stay
        // off; render turns them on again after the call.
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_STENCIL_TEST);
    }

    // Draws one packet into `target` and returns the number of draw calls, shadows and overlay
    // included. The batches must come sorted: solid ones first, then transparent ones, silhouettes
    // last. The first transparent batch ends the solid pass, and everything from the first
    // silhouette on is drawn as one.
    int render(const FramePacket& p) {
        calls = 0;
        bool sun = p.hasCamera && p.sunShadows && shadowsOk;
        // Has to come before any pass: it fills the buffer and the offsets that the shadow pass
        // and the scene both read.
        if (p.hasCamera) uploadInstances(p);
        if (sun) shadowPass(p);
        // A scene smaller than the target is drawn offscreen and scaled up into it; so is every
        // scene on a window without a depth buffer, copied at its size.
        bool resized = p.sceneWidth != p.width || p.sceneHeight != p.height;
        // sceneTarget is asked last, so nothing is allocated unless the detour is wanted. If it
        // refuses, the scene goes straight into the target at full size. A 960×540 scene for a
        // 1280×720 window is drawn small and stretched by 4/3. A capture of equal size needs no
        // detour, as its framebuffer has depth.
        bool scaled = p.hasCamera && (resized || (target == 0 && !windowDepth)) && sceneTarget(p.sceneWidth, p.sceneHeight);
        if (scaled) glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        glViewport(0, 0, scaled ? p.sceneWidth : p.width, scaled ? p.sceneHeight : p.height);
        glClearColor(p.clearColor.r, p.clearColor.g, p.clearColor.b, 1);
        glClearDepthf(1);
        glClearStencil(0);
        // glClear obeys the write masks, so both are opened before it. A stencil left over from
        // the last frame would hide parts of the silhouettes.
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

        if (p.hasCamera) {
            Mat4 vp = p.projection * p.view;
            // A direction shorter than about a millionth has no usable heading, and normalising it
            // would divide by almost zero. The sun then shines straight down.
            Vec3 sunDir = p.lightDirection.lengthSq() > 1e-12f ? p.lightDirection.normalized() : Vec3{0, -1, 0};
            // The shadow map lives on unit 2, because units 0 and 1 carry the atlas and the
            // sprites. Unit 0 is made active again for the binds that follow.
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, shadowTex);
            glActiveTexture(GL_TEXTURE0);
            // Uniforms belong to a program, so solid and glass each need the whole set, or the two
            // would be lit differently.
            for (GLuint prog : {mesh, glass}) {
                glUseProgram(prog);
                glUniformMatrix4fv(glGetUniformLocation(prog, "uViewProj"), 1, GL_FALSE, vp.m.data());
                glUniform3f(glGetUniformLocation(prog, "uLightDir"), sunDir.x, sunDir.y, sunDir.z);
                glUniform3f(glGetUniformLocation(prog, "uLightColor"), p.lightColor.r, p.lightColor.g, p.lightColor.b);
                glUniform3f(glGetUniformLocation(prog, "uCamPos"), p.cameraPosition.x, p.cameraPosition.y, p.cameraPosition.z);
                glUniform1f(glGetUniformLocation(prog, "uAmbient"), p.ambient);
                glUniformMatrix4fv(glGetUniformLocation(prog, "uLightViewProj"), 1, GL_FALSE, p.lightViewProjection.m.data());
                glUniform1f(glGetUniformLocation(prog, "uShadows"), sun ? 1.0f : 0.0f);
                glUniform1i(glGetUniformLocation(prog, "uShadowMap"), 2);
            }
            glUseProgram(mesh);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDisable(GL_BLEND);
            std::size_t i = 0;
            // `i` is kept after the loop: it then stands at the first transparent batch, where the
            // later passes go on.
            for (; i < p.batches.size() && !p.batches[i].transparent; ++i) {
                if (!p.batches[i].onScreen) continue;
                cullBackFaces(p.batches[i].mesh);
                drawInstances(*meshFor(p, p.batches[i].mesh, p.batches[i].detail), offsets[i], p.batches[i].instances.size());
            }
            glDisable(GL_CULL_FACE);
            // Particles: blended, they do not hide what is behind them.
            glEnable(GL_BLEND);
            // The depth test stays on, so solid things still cover particles; only their own depth
            // is not written.
            glDepthMask(GL_FALSE);
            // Particles are boxes drawn with the mesh program, which is still in use from the
            // solid batches.
            drawInstances(builtin[0], particleFirst, p.particles.size());
            glUseProgram(glass);
            // Ends up as the index of the first silhouette batch, or as the number of batches when
            // there is none.
            std::size_t silhouettes = i;
            while (silhouettes < p.batches.size() && !p.batches[silhouettes].silhouette) ++silhouettes;
            // Glass and faded walls keep their depth only when a silhouette needs to know what
            // stands in front of it.
            if (silhouettes < p.batches.size()) glDepthMask(GL_TRUE);
            // Culling is off here, so the far walls of a glass box show through the near ones. The
            // batches are blended in the order given.
            for (; i < silhouettes; ++i)
                drawInstances(*meshFor(p, p.batches[i].mesh, p.batches[i].detail), offsets[i], p.batches[i].instances.size());
            if (i < p.batches.size()) silhouettePass(p, vp, i);
            // Depth writes may still be off from the particles or the silhouettes.
            glDepthMask(GL_TRUE);

            if (!p.text3d.empty()) {
                // Damage numbers stay readable in front of the bodies they float over.
                glDisable(GL_DEPTH_TEST);
                // Blending is still on from the particles, which the soft edges of the glyphs
                // need. The glyphs come from atlas page 0.
                glUseProgram(text);
                glUniformMatrix4fv(glGetUniformLocation(text, "uViewProj"), 1, GL_FALSE, vp.m.data());
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, atlasPage(p, 0));
                glUniform1i(glGetUniformLocation(text, "uAtlas"), 0);
                glBindVertexArray(textVao);
                glBindBuffer(GL_ARRAY_BUFFER, textVbo);
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.text3d.size() * sizeof(TextVertex)), p.text3d.data(), GL_STREAM_DRAW);
                glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(p.text3d.size()));
                ++calls;
            }
        }
        // A scene of another size goes through a textured triangle with linear filtering; one of
        // the same size is copied pixel for pixel below, colour only, since the target may have no
        // depth to copy into.
        if (scaled && resized) {
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            glViewport(0, 0, p.width, p.height);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glUseProgram(up);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, sceneTex);
            glUniform1i(glGetUniformLocation(up, "uScene"), 0);
            glBindVertexArray(upVao);
            // The three ids give the corners (−1, −1), (3, −1) and (−1, 3) in clip space. That one
            // triangle covers the whole screen, and what sticks out is clipped away.
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++calls;
        } else if (scaled) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
            glBlitFramebuffer(0, 0, p.sceneWidth, p.sceneHeight, 0, 0, p.width, p.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            glViewport(0, 0, p.width, p.height);
        }

        // The overlay comes after the scale-up and is drawn at the target's full size, so menus
        // and text stay sharp however small the scene was.
        if (!p.ui.empty()) {
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_BLEND);
            for (GLuint u : ui) {
                glUseProgram(u);
                glUniform2f(glGetUniformLocation(u, "uScreen"), static_cast<float>(p.width), static_cast<float>(p.height));
                glUniform1i(glGetUniformLocation(u, "uAtlas"), 0);
                glUniform1i(glGetUniformLocation(u, "uSprite"), 1);
            }
            glBindVertexArray(uiVao);
            glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.ui.size() * sizeof(UiVertex)), p.ui.data(), GL_STREAM_DRAW);
            int bound = -1;
            // The mode is a float, so it is rounded (0.99 gives 1) and clamped to 0 to 2 before it
            // picks one of the three programs.
            auto kind = [&](int vertex) { return std::clamp(static_cast<int>(p.ui[static_cast<std::size_t>(vertex)].mode + 0.5f), 0, 2); };
            for (const UiBatch& b : p.uiBatches) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, atlasPage(p, b.atlasPage));
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, spriteTex(b.sprite));
                // The batch in runs of one kind of quad, in their order: blending keeps it.
                const int end = std::min(b.first + b.count, static_cast<int>(p.ui.size()));
                // A quad is six vertices, and its first one decides its kind, so a batch has to
                // start on a quad. With kinds solid, solid, glyph, 18 vertices from 0 on become
                // two draws: 0 to 12 and 12 to 18.
                for (int run = b.first; run < end;) {
                    int k = kind(run), next = run + 6;
                    while (next < end && kind(next) == k) next += 6;
                    // If the batch does not end on a whole quad, the last step of six goes past
                    // its end and is cut back here.
                    next = std::min(next, end);
                    // `bound` carries over from one batch to the next, so the program changes only
                    // when the kind does. It starts at −1, which matches no kind.
                    if (k != bound) glUseProgram(ui[k]);
                    bound = k;
                    glDrawArrays(GL_TRIANGLES, run, next - run);
                    ++calls;
                    run = next;
                }
            }
            // Leaves unit 0 active for binds that do not choose a unit themselves, such as those
            // in sceneTarget.
            glActiveTexture(GL_TEXTURE0);
        }
        glBindVertexArray(0);
        return calls;
    }

    static constexpr int kShadowSize = Render::shadowMapSize;
    GLuint mesh = 0, glass = 0, text = 0, depth = 0, up = 0;
    GLuint ui[3] = {0, 0, 0};  // solid, glyph, picture
    GLuint shadowTex = 0, shadowFbo = 0, target = 0;
    bool shadowsOk = false;
    bool windowDepth = true;  // the window's own framebuffer has depth and stencil
    std::array<GpuMesh, 1 + 2 * kRoundDetails.size()> builtin;
    std::map<const Mesh*, Convex> convex;
    std::map<const Sprite*, Tex> sprites;
    std::vector<AtlasTex> atlasTex;
    GLuint instanceVbo = 0, uiVao = 0, uiVbo = 0, textVao = 0, textVbo = 0, whiteTex = 0;
    // The framebuffer for captures, with colour in rbo[0] and depth and stencil in rbo[1]; fboW
    // and fboH are the size it was made for.
    GLuint fbo = 0, rbo[2] = {0, 0};
    GLuint sceneFbo = 0, sceneTex = 0, sceneDepth = 0, upVao = 0;
    int sceneW = 0, sceneH = 0;
    bool sceneFailed = false;
    int fboW = 0, fboH = 0;
    // Kept between frames so that its memory is used again.
    std::vector<float> scratch;
    // The first instance record of each batch, by the batch's index. It holds for the packet last
    // uploaded and no other.
    std::vector<std::size_t> offsets;
    std::size_t particleFirst = 0;
    int calls = 0;
    bool lost = false;
};

}  // namespace

// The context must be current, and `gles` must match its kind, because it picks the header the
// shaders are compiled with. On failure the half-built backend is destroyed on the way out and the
// result is nullptr; `error` may be null.
std::unique_ptr<RenderBackend> makeGlBackend(bool gles, std::string* error) {
    auto b = std::make_unique<GlBackend>();
    if (!b->init(gles, error)) return nullptr;
    return b;
}

}  // namespace engine
