#pragma once
// A text fitted to its rectangle. The interface is laid out for its English words, and a
// translation may run longer: such a text is drawn smaller, as large as lets it fit its
// rectangle (its lines wrapped at the rectangle's width, no more of them than the text allows,
// and their block no taller than the rectangle), but never below kLeastFit of its own size, where
// it is left to run over (and the layout test asks for a shorter translation). A text that fits
// is drawn at its own size, as it always was.

#include <string_view>

#include "engine/Math.h"
#include "render/Font.h"

namespace render {

inline constexpr float kLeastFit = 0.7f;

// Whether the text laid out at `size` fits `room` in at most `lines` lines (0: any number).
bool Fits(const Font& font, std::string_view text, float size, engine::Vec2 room, int lines);
// The size to draw the text at: `size` where it fits, else the largest that fits, in steps of a
// hundredth, down to kLeastFit of `size`.
float FittedSize(const Font& font, std::string_view text, float size, engine::Vec2 room, int lines);

}  // namespace render
