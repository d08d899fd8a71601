#pragma once
// A font baked once into one small glyph atlas of signed distances, so that the same texture draws
// the interface's numbers and labels crisp at every size and gives their outlines for free. The font
// arrives as the bytes of a TrueType file; the game's own is built into the program: DejaVu Sans
// Bold cut down at build time to the printable ASCII and the letters of the game's translations.
// Its atlas holds exactly those letters, and any other letter is drawn as a question mark. Layout is
// plain arithmetic on the baked metrics, with y up and sizes in whatever unit the caller draws in
// (pixels on screen, world units for text in the scene).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Math.h"

namespace render {

enum class LineAlign { Left, Center, Right };

struct GlyphQuad {
    engine::Vec2 min{0.0f};  // lower-left corner
    engine::Vec2 max{0.0f};
    engine::Vec2 uvMin{0.0f};  // texture coordinates of the lower-left corner (v = 0 is the atlas' bottom row)
    engine::Vec2 uvMax{0.0f};
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    // The block spans x from 0 to width and y from -height to 0 (the first line's top at y = 0).
    float width = 0.0f;
    float height = 0.0f;
    int lines = 0;
};

class Font {
public:
    // The printable ASCII, space to tilde: the atlas holds these first, then the letters of the
    // game's other languages that the font has.
    static constexpr char32_t kFirstLetter = U' ';
    static constexpr char32_t kLastLetter = U'~';

    // When the atlas gets its letters: all of them as the font is made, or each one when a text
    // first lays it out (a start that must be quick), the rest through FillSome in spare time.
    enum class Fill { AtOnce, WhenLaidOut };

    // The game's font, as built into the program.
    static std::span<const unsigned char> ShippedBytes();
    static std::shared_ptr<const Font> Shipped(std::string* error = nullptr, Fill fill = Fill::AtOnce);
    // Null, with the reason in `error`, when the bytes are not a font this can read.
    static std::shared_ptr<const Font> FromBytes(std::vector<unsigned char> ttf, std::string* error = nullptr,
                                                 Fill fill = Fill::AtOnce);
    static std::shared_ptr<const Font> FromFile(const std::string& path, std::string* error = nullptr);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The atlas: one byte a pixel, 128 on a glyph's edge, higher inside; bottom row first. Every
    // letter has its place in it from the start, whenever its pixels come; a letter's pixels are
    // the same whenever they are made.
    int AtlasWidth() const { return atlasWidth_; }
    int AtlasHeight() const { return atlasHeight_; }
    const std::vector<std::uint8_t>& AtlasPixels() const { return atlas_; }
    // Counts up each time letters are added to the atlas; the rows they changed since `since` was
    // read, as [first, end) (empty when none).
    std::uint64_t AtlasVersion() const { return atlasVersion_; }
    std::pair<int, int> AtlasRowsChangedSince(std::uint64_t since) const;
    // Makes the pixels of up to `letters` letters still missing; false once none are missing.
    bool FillSome(int letters) const;
    // Makes missing letters for about `seconds` (at least one a call); false once none are missing.
    bool FillFor(double seconds) const;
    // The letters whose pixels are still missing, in the atlas' order.
    std::vector<char32_t> MissingLetters() const;
    // A letter's pixels as its place in the atlas holds them (its bottom row first), made if they
    // are missing; empty for a letter without pixels or not in the font. Another copy of the same
    // font takes them with PutLetter: a font made elsewhere (a worker) hands its letters over so.
    std::vector<std::uint8_t> LetterPixels(char32_t codepoint) const;
    // Puts a missing letter's pixels in its place, as LetterPixels gave them; false (and nothing
    // changed) when the letter is there already, or the pixels are not of its size.
    bool PutLetter(char32_t codepoint, std::span<const std::uint8_t> pixels) const;
    // How far, in units of the distance stored in the atlas (0..1), the distance changes across one
    // em of text: the interface uses it to turn an outline width into a distance threshold.
    float DistancePerEm() const { return distancePerEm_; }

    bool HasGlyph(char32_t codepoint) const;
    // Text `size` units high from the top of the tallest letter to the bottom of the deepest one.
    float LineAdvance(float size) const;
    float Ascent(float size) const;
    // The height of the capitals (the letter H) for text `size` units high.
    float CapHeight(float size) const;
    // The width of the widest line (lines end at '\n').
    float Width(std::string_view utf8, float size) const;
    // Lays the text out in lines: at every '\n', and, when maxWidth > 0, before a word that would
    // pass maxWidth. Each line is aligned within the block's width.
    TextLayout Layout(std::string_view utf8, float size, float maxWidth = 0.0f,
                      LineAlign align = LineAlign::Left) const;

    static std::u32string DecodeUtf8(std::string_view utf8);

private:
    struct Glyph {
        char32_t codepoint = 0;
        int index = 0;             // the font's own glyph index, for kerning
        float advance = 0.0f;      // at bake size
        engine::Vec2 offset{0.0f};  // quad's lower-left corner from the pen, at bake size
        engine::Vec2 size{0.0f};
        engine::Vec2 uvMin{0.0f};
        engine::Vec2 uvMax{0.0f};
        int atlasX = 0, atlasY = 0;  // its place in the atlas (its bottom row at atlasY)
        mutable bool filled = true;  // its pixels are in the atlas (a letter without any is)
    };
    struct Metrics;

    Font() = default;
    bool Bake(std::string* error, Fill fill);
    void FillGlyph(const Glyph& glyph) const;
    void MarkFilled(const Glyph& glyph) const;
    const Glyph* Find(char32_t codepoint) const;
    float Kerning(const Glyph& left, const Glyph& right) const;
    float LineWidth(const std::u32string& line) const;  // at bake size

    std::vector<unsigned char> ttf_;
    std::unique_ptr<Metrics> metrics_;
    std::vector<Glyph> glyphs_;  // sorted by codepoint
    const Glyph* fallback_ = nullptr;
    float bakeSize_ = 48.0f;
    float ascent_ = 0.0f;   // at bake size
    float capHeight_ = 0.0f;  // at bake size
    float descent_ = 0.0f;  // negative
    float lineGap_ = 0.0f;
    float distancePerEm_ = 0.0f;
    int atlasWidth_ = 0;
    int atlasHeight_ = 0;
    mutable std::vector<std::uint8_t> atlas_;
    mutable std::uint64_t atlasVersion_ = 0;
    // For each version, the rows its letters changed, to upload no more than those.
    mutable std::vector<std::pair<int, int>> changedRows_;
    mutable std::size_t unfilled_ = 0;
};

}  // namespace render
