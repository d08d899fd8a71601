// Paints the web game's icons with the game's own art and writes them as PNG files into the folder
// given: icon-192.png and icon-512.png for the web app manifest, apple-touch-icon.png (180 pixels)
// for phones that read the page's own link. The build runs it under Node.js.
//
//   node make-icons.js FOLDER

#include <cstdio>
#include <string>

#include "content/Art.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-icons FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const struct {
        const char* name;
        int size;
    } icons[] = {{"icon-192.png", 192}, {"icon-512.png", 512}, {"apple-touch-icon.png", 180}};
    for (const auto& icon : icons) {
        const engine::TextureRef picture = content::IconPicture(icon.size);
        const std::string path = folder + "/" + icon.name;
        const auto& rgba = picture->Pixels();
        if (!stbi_write_png(path.c_str(), picture->width, picture->height, 4, rgba.data(), picture->width * 4)) {
            std::fprintf(stderr, "make-icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
