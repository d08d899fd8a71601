// Reading the renderer's screenshots back.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "RenderFixture.h"

namespace rendertest {

// Decodes a PNG with stb_image and copies the pixels into a vector, so the caller has nothing to
// free.
std::vector<std::uint8_t> ReadPng(const std::string& path, int& width, int& height) {
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) return {};
    // Widening first keeps the product out of int; a 2 x 2 picture gives 16 bytes.
    std::vector<std::uint8_t> out(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return out;
}

}  // namespace rendertest
