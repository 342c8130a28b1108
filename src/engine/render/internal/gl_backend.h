// The OpenGL backend: instanced lit primitives, glass, sun shadows, particles, 3D text and
// the UI overlay, on OpenGL 3.3 core or OpenGL ES 3.0 (the shaders keep to what both run).
#pragma once
#include <memory>
#include <string>

#include "engine/render/render.h"

namespace engine {

/// Makes the GL backend on the context current on this thread; nullptr (and `error`) when
/// the context is unusable (too old, shaders refused).
std::unique_ptr<RenderBackend> makeGlBackend(bool gles, std::string* error);

/// Writes RGBA rows (top row first) as a PNG through a temporary file; "" or the error.
std::string writePng(const std::string& path, int w, int h, const unsigned char* rgba);

}  // namespace engine
