// Paints the game's icon with the game's own art and writes it as PNG files, one a size: the web
// game's manifest icons and the desktop game's icon theme both come from here. The builds run it
// (the web's under Node.js).
//
//   paint-icons SIZE:PATH...     e.g. paint-icons 192:site/icon-192.png 512:site/icon-512.png

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/Art.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: paint-icons SIZE:PATH...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string request = argv[i];
        const auto colon = request.find(':');
        char* end = nullptr;
        const long size = colon == std::string::npos ? 0 : std::strtol(request.c_str(), &end, 10);
        if (colon == std::string::npos || end != request.c_str() + colon || size < 16 || size > 1024 ||
            colon + 1 == request.size()) {
            std::fprintf(stderr, "paint-icons: %s is not SIZE:PATH with a size from 16 to 1024\n", argv[i]);
            return 2;
        }
        const std::filesystem::path path = request.substr(colon + 1);
        std::error_code ec;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
        const engine::TextureRef picture = content::IconPicture(static_cast<int>(size));
        const auto& rgba = picture->Pixels();
        if (!stbi_write_png(path.c_str(), picture->width, picture->height, 4, rgba.data(), picture->width * 4)) {
            std::fprintf(stderr, "paint-icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
