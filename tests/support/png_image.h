// A PNG read back for checks on what a screenshot shows. One test file of the program defines
// STB_IMAGE_IMPLEMENTATION before including this.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "engine/core/math.h"

namespace testing_support {

struct Png {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    bool load(const std::string& path) {
        int n = 0;
        unsigned char* d = stbi_load(path.c_str(), &w, &h, &n, 4);
        if (!d) return false;
        px.assign(d, d + static_cast<std::size_t>(w) * h * 4);
        stbi_image_free(d);
        return true;
    }
    /// 0xRRGGBB of a pixel, for counting colours.
    std::uint32_t rgb(int x, int y) const {
        const unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
        return p[0] << 16 | p[1] << 8 | p[2];
    }
    engine::Color at(int x, int y) const {
        const unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
};

}  // namespace testing_support
