#pragma once
// Text laid out once and kept: every text of the interface and of the scene keeps its layout from
// frame to frame, made again only when its words, size, width or alignment change, so a frame
// whose texts stand still lays out nothing and allocates nothing; so is the size it is fitted to
// its rectangle at. Layouts of texts not drawn for a
// while are given back.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Object.h"
#include "render/Font.h"
#include "render/TextFit.h"

namespace render {

class TextLayouts {
public:
    explicit TextLayouts(const Font* font) : font_(font) {}

    // The layout of `owner`'s text as Font::Layout makes it. The reference holds until the next
    // call for the same owner or the next Forget.
    const TextLayout& Layout(engine::ObjectId owner, std::string_view text, float size, float maxWidth,
                             LineAlign align);
    // How `owner`'s text fits its room, as FitText (TextFit.h) finds it, kept like its layout.
    TextFit Fit(engine::ObjectId owner, std::string_view text, float size, engine::Vec2 room, int lines, float widest);
    // Gives back the layouts not asked for since the previous Forget.
    void Forget();

private:
    struct Entry {
        std::string text;
        float size = 0.0f;
        float maxWidth = 0.0f;
        LineAlign align = LineAlign::Left;
        TextLayout layout;
        // The fit, and what it was found for.
        std::string fitText;
        float fitSize = 0.0f;
        engine::Vec2 fitRoom{0.0f};
        int fitLines = 0;
        float fitWidest = 0.0f;
        TextFit fit;
        bool used = false;
    };

    const Font* font_;
    std::unordered_map<std::uint64_t, Entry> kept_;  // by owner id
};

}  // namespace render
