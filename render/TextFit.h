#pragma once
// A text fitted to its rectangle. The interface is laid out for its English words, and a
// translation may run longer: such a text is drawn smaller, as large as lets it fit its
// rectangle (its lines broken at the rectangle's width, or at the text's widest line where it is
// narrower, no more of them than the text allows, and their block no taller than the rectangle),
// but never below kLeastFit of its own size, where it is left to run over (and the layout test
// asks for a shorter translation). A text that fits as it always did is laid out as it always was.

#include <string_view>

#include "engine/Math.h"
#include "render/Font.h"

namespace render {

inline constexpr float kLeastFit = 0.7f;

struct TextFit {
    float size = 0.0f;      // what to draw it at
    bool narrower = false;  // its lines break at its widest line, short of the rectangle's width
    bool fits = true;       // false: even at kLeastFit it runs over
};

// How the text fits `room` in at most `lines` lines (0: any number), with no line wider than
// `widest` (0: the room's width); all in the same units as `size`.
TextFit FitText(const Font& font, std::string_view text, float size, engine::Vec2 room, int lines, float widest = 0.0f);

}  // namespace render
