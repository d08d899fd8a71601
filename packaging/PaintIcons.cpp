// Paints the desktop game's icon with the game's own art at the sizes given and writes each as a
// PNG file where the icon theme looks for it: FOLDER/NxN/apps/NAME.png. The build runs it.
//
//   gg_paint_icons FOLDER NAME SIZE...

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/Art.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: gg_paint_icons FOLDER NAME SIZE...\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::string name = argv[2];
    for (int i = 3; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (*end || size < 16 || size > 1024) {
            std::fprintf(stderr, "gg_paint_icons: %s is not a size from 16 to 1024\n", argv[i]);
            return 2;
        }
        const std::string square = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path dir = folder / square / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const engine::TextureRef picture = content::IconPicture(static_cast<int>(size));
        const std::string path = (dir / (name + ".png")).string();
        const auto& rgba = picture->Pixels();
        if (!stbi_write_png(path.c_str(), picture->width, picture->height, 4, rgba.data(), picture->width * 4)) {
            std::fprintf(stderr, "gg_paint_icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
