// Pictures shown by images: RGBA pixels made in code or loaded by the game.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/reflect.h"

namespace engine {

/// An RGBA8 picture, rows top to bottom.
struct Sprite {
    std::string name;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    /// A picture of one colour (panels, buttons, promotional placeholders).
    static std::shared_ptr<const Sprite> solid(std::string name, int w, int h, Color c);
};
using SpritePtr = std::shared_ptr<const Sprite>;

template <>
struct FieldCodec<SpritePtr> {
    static constexpr const char* kind = "sprite";
    static Value to(const SpritePtr& s) { return s ? Value(s->name) : Value(nullptr); }
    static std::string from(SpritePtr& s, const Value& x, Engine&) {
        if (x.isNull()) { s.reset(); return {}; }
        return "pictures are assigned by code";
    }
};

}  // namespace engine
