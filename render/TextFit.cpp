#include "render/TextFit.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

constexpr float kSlack = 0.01f;  // of a unit: what rounding may add to a block that fits

bool Fits(const Font& font, std::string_view text, float size, engine::Vec2 room, int lines, float wrap) {
    const TextLayout layout = font.Layout(text, size, wrap);
    return layout.width <= wrap + kSlack && layout.height <= room.y + kSlack && (lines <= 0 || layout.lines <= lines);
}

}  // namespace

TextFit FitText(const Font& font, std::string_view text, float size, engine::Vec2 room, int lines, float widest) {
    if (room.x <= 0.0f || room.y <= 0.0f) return {size, false, true};
    const float narrow = widest > 0.0f ? std::min(widest, room.x) : room.x;
    const int least = static_cast<int>(std::lround(kLeastFit * 100.0f));
    for (int step = 100; step >= least; --step) {
        const float s = size * static_cast<float>(step) / 100.0f;
        // Its lines as the rectangle breaks them, where none is wider than the text allows;
        // else broken at that width.
        if (Fits(font, text, s, room, lines, room.x) && font.Layout(text, s, room.x).width <= narrow + kSlack)
            return {s, false, true};
        if (narrow < room.x && Fits(font, text, s, room, lines, narrow)) return {s, true, true};
    }
    return {size * kLeastFit, narrow < room.x, false};
}

}  // namespace render
