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
