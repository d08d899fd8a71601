#pragma once
// Pictures of the game's own art painted at build time (tools/painters/MakePictures.cpp), built into
// the web game so that its first frame has them without painting them. Their pixels are kept as they
// are: flat colours with soft edges, which the site's compression packs well.

#include <cstddef>
#include <cstdint>

namespace web {

struct PaintedPicture {
    const char* name;
    int width;
    int height;
    const std::uint8_t* rgba;  // width * height * 4, top row first
};

extern const PaintedPicture kPaintedPictures[];
extern const std::size_t kPaintedPictureCount;

}  // namespace web
