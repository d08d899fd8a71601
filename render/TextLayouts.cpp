// Kept text layouts, made again only when what they show changes.
#include "render/TextLayouts.h"

namespace render {

const TextLayout& TextLayouts::Layout(engine::ObjectId owner, std::string_view text, float size, float maxWidth,
                                      LineAlign align) {
    const std::uint64_t key = (static_cast<std::uint64_t>(owner.index) << 32) | owner.generation;
    auto [it, added] = kept_.try_emplace(key);
    Entry& kept = it->second;
    kept.used = true;
    if (added || kept.text != text || kept.size != size || kept.maxWidth != maxWidth || kept.align != align) {
        kept.text.assign(text);
        kept.size = size;
        kept.maxWidth = maxWidth;
        kept.align = align;
        kept.layout = font_->Layout(text, size, maxWidth, align);
    }
    return kept.layout;
}

TextFit TextLayouts::Fit(engine::ObjectId owner, std::string_view text, float size, engine::Vec2 room, int lines,
                         float widest) {
    const std::uint64_t key = (static_cast<std::uint64_t>(owner.index) << 32) | owner.generation;
    Entry& kept = kept_.try_emplace(key).first->second;
    kept.used = true;
    // The room comes from a rectangle and its scale: rounded, so that a text being scaled by a
    // tween is not fitted again for the last bits of each frame's figures.
    room = glm::round(room * 64.0f) / 64.0f;
    if (kept.fit.size <= 0.0f || kept.fitText != text || kept.fitSize != size || kept.fitRoom != room ||
        kept.fitLines != lines || kept.fitWidest != widest) {
        kept.fitText.assign(text);
        kept.fitSize = size;
        kept.fitRoom = room;
        kept.fitLines = lines;
        kept.fitWidest = widest;
        kept.fit = FitText(*font_, text, size, room, lines, widest);
    }
    return kept.fit;
}

void TextLayouts::Forget() {
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (!it->second.used) {
            it = kept_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

}  // namespace render
