// Paints the pictures of the market's first frame with the game's own art, as the game paints them
// when it first draws them, and writes them as a C++ source for the web game (PaintedPictures.h).
// The build runs it under Node.js: the same code, compiled the same way, paints the same bytes.
//
//   node make-pictures.js SOURCE.cpp

#include <cstdio>
#include <string>
#include <vector>

#include "apps/web/PaintedPictures.h"
#include "content/InterfaceArt.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-pictures SOURCE.cpp\n");
        return 2;
    }
    std::string source = "// Made by the build (tools/painters/MakePictures.cpp); not to be edited.\n"
                         "#include \"apps/web/PaintedPictures.h\"\n\nnamespace web {\n\nnamespace {\n\n";
    std::string table;
    int index = 0;
    for (const engine::TextureRef& picture : content::FirstFramePictures()) {
        // The coin's bytes would cost the site more than painting it costs the start.
        if (picture->name == "picture/coin") continue;
        const std::vector<std::uint8_t>& rgba = picture->Pixels();
        source += "const std::uint8_t kBytes" + std::to_string(index) + "[] = {";
        for (std::size_t i = 0; i < rgba.size(); ++i) {
            if (i % 32 == 0) source += "\n   ";
            source += " " + std::to_string(rgba[i]) + ",";
        }
        source += "\n};\n\n";
        table += "    {\"" + picture->name + "\", " + std::to_string(picture->width) + ", " +
                 std::to_string(picture->height) + ", kBytes" + std::to_string(index) + "},\n";
        ++index;
    }
    source += "}  // namespace\n\nconst PaintedPicture kPaintedPictures[] = {\n" + table + "};\n" +
              "const std::size_t kPaintedPictureCount = " + std::to_string(index) + ";\n\n}  // namespace web\n";
    FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(source.data(), 1, source.size(), out) != source.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "make-pictures: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
