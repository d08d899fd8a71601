#include "render/TextFit.h"

#include <cmath>

namespace render {

namespace {
constexpr float kSlack = 0.01f;  // of a unit: what rounding may add to a block that fits
}

bool Fits(const Font& font, std::string_view text, float size, engine::Vec2 room, int lines) {
    const TextLayout layout = font.Layout(text, size, room.x);
    return layout.width <= room.x + kSlack && layout.height <= room.y + kSlack && (lines <= 0 || layout.lines <= lines);
}

float FittedSize(const Font& font, std::string_view text, float size, engine::Vec2 room, int lines) {
    if (room.x <= 0.0f || room.y <= 0.0f || Fits(font, text, size, room, lines)) return size;
    for (int step = 99; step >= static_cast<int>(std::lround(kLeastFit * 100.0f)); --step) {
        const float smaller = size * static_cast<float>(step) / 100.0f;
        if (Fits(font, text, smaller, room, lines)) return smaller;
    }
    return size * kLeastFit;
}

}  // namespace render
