#include "render/Font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <utility>

namespace render {

struct Font::Metrics {
    stbtt_fontinfo info{};
    float scale = 1.0f;  // font units to bake-size pixels
};

namespace {

constexpr int kPadding = 6;          // atlas pixels of distance around every glyph
constexpr unsigned char kOnEdge = 128;
constexpr float kDistanceScale = 128.0f / kPadding;  // stored value per pixel of distance
constexpr int kAtlasWidth = 1024;

// Where the letters of the game's languages are, in the order the atlas takes them: the printable
// ASCII first, then the Latin, Greek and Cyrillic letters and the punctuation of the translations.
// A font has those of them it has (the game's own, those of its texts).
constexpr std::pair<char32_t, char32_t> kLetterRanges[] = {
    {Font::kFirstLetter, Font::kLastLetter}, {0xA0, 0x24F}, {0x370, 0x52F}, {0x1E00, 0x1EFF}, {0x2010, 0x205E}};

}  // namespace

// Defined by the source the build makes from the game's font file (cmake/Font.cmake).
extern const unsigned char kShippedFont[];
extern const std::size_t kShippedFontSize;

Font::~Font() = default;

std::span<const unsigned char> Font::ShippedBytes() { return {kShippedFont, kShippedFontSize}; }

std::shared_ptr<const Font> Font::Shipped(std::string* error, Fill fill) {
    const std::span<const unsigned char> bytes = ShippedBytes();
    return FromBytes(std::vector<unsigned char>(bytes.begin(), bytes.end()), error, fill);
}

std::shared_ptr<const Font> Font::FromBytes(std::vector<unsigned char> ttf, std::string* error, Fill fill) {
    std::shared_ptr<Font> font(new Font());
    font->ttf_ = std::move(ttf);
    if (!font->Bake(error, fill)) return nullptr;
    return font;
}

std::shared_ptr<const Font> Font::FromFile(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = std::string("cannot open font file ").append(path);
        return nullptr;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return FromBytes(std::move(bytes), error);
}

bool Font::Bake(std::string* error, Fill fill) {
    metrics_ = std::make_unique<Metrics>();
    stbtt_fontinfo& info = metrics_->info;
    const int offset = ttf_.empty() ? -1 : stbtt_GetFontOffsetForIndex(ttf_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, ttf_.data(), offset)) {
        if (error) *error = "not a TrueType font";
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, bakeSize_);
    metrics_->scale = scale;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    ascent_ = ascent * scale;
    descent_ = descent * scale;
    lineGap_ = gap * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (stbtt_GetCodepointBox(&info, 'H', &x0, &y0, &x1, &y1)) capHeight_ = static_cast<float>(y1 - y0) * scale;
    distancePerEm_ = bakeSize_ * kDistanceScale / 255.0f;

    // Every glyph's distance image has the size of its box with the padding round it (as stb
    // makes it): the letters are placed in rows of the atlas before any of their pixels is made.
    std::vector<char32_t> letters;
    for (const auto& [first, last] : kLetterRanges)
        for (char32_t c = first; c <= last; ++c) letters.push_back(c);
    for (const char32_t codepoint : letters) {
        const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
        if (index == 0 && codepoint != ' ') continue;  // not in this font
        Glyph g;
        g.codepoint = codepoint;
        g.index = index;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
        g.advance = advance * scale;
        int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
        stbtt_GetGlyphBitmapBoxSubpixel(&info, index, scale, scale, 0.0f, 0.0f, &ix0, &iy0, &ix1, &iy1);
        if (ix0 != ix1 && iy0 != iy1) {
            const int w = ix1 - ix0 + 2 * kPadding;
            const int h = iy1 - iy0 + 2 * kPadding;
            // stb measures y downwards from the baseline to the bitmap's top row.
            g.offset = {static_cast<float>(ix0 - kPadding), static_cast<float>(-(iy0 - kPadding + h))};
            g.size = {static_cast<float>(w), static_cast<float>(h)};
            g.filled = false;
        }
        glyphs_.push_back(g);
    }
    if (glyphs_.empty()) {
        if (error) *error = "the font has none of the game's letters";
        return false;
    }

    int x = 1, y = 1, rowHeight = 0;
    for (Glyph& g : glyphs_) {
        if (g.filled) continue;  // no pixels
        const int w = static_cast<int>(g.size.x);
        const int h = static_cast<int>(g.size.y);
        if (x + w + 1 > kAtlasWidth) {
            x = 1;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        g.atlasX = x;
        g.atlasY = y;
        x += w + 1;
        rowHeight = std::max(rowHeight, h);
        ++unfilled_;
    }
    atlasWidth_ = kAtlasWidth;
    atlasHeight_ = 1;
    while (atlasHeight_ < y + rowHeight + 1) atlasHeight_ *= 2;
    atlas_.assign(static_cast<std::size_t>(atlasWidth_) * atlasHeight_, 0);
    for (Glyph& g : glyphs_) {
        if (g.filled) continue;
        g.uvMin = {static_cast<float>(g.atlasX) / atlasWidth_, static_cast<float>(g.atlasY) / atlasHeight_};
        g.uvMax = {static_cast<float>(g.atlasX + g.size.x) / atlasWidth_, static_cast<float>(g.atlasY + g.size.y) / atlasHeight_};
    }
    fallback_ = Find(U'?');
    if (fill == Fill::AtOnce)
        while (FillSome(static_cast<int>(glyphs_.size()))) {
        }
    return true;
}

void Font::FillGlyph(const Glyph& g) const {
    if (g.filled) return;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* pixels = stbtt_GetGlyphSDF(&metrics_->info, metrics_->scale, g.index, kPadding, kOnEdge,
                                              kDistanceScale, &w, &h, &xoff, &yoff);
    if (!pixels) {
        g.filled = true;
        --unfilled_;
        return;
    }
    // The atlas keeps the bottom row first; stb's bitmap has its top row first.
    for (int row = 0; row < h && row < static_cast<int>(g.size.y); ++row) {
        const int atlasRow = g.atlasY + (h - 1 - row);
        std::copy_n(pixels + row * w, std::min(w, static_cast<int>(g.size.x)), atlas_.begin() + atlasRow * atlasWidth_ + g.atlasX);
    }
    stbtt_FreeSDF(pixels, nullptr);
    MarkFilled(g);
}

void Font::MarkFilled(const Glyph& g) const {
    g.filled = true;
    --unfilled_;
    ++atlasVersion_;
    changedRows_.emplace_back(g.atlasY, g.atlasY + static_cast<int>(g.size.y));
}

std::vector<char32_t> Font::MissingLetters() const {
    std::vector<char32_t> missing;
    for (const Glyph& g : glyphs_)
        if (!g.filled) missing.push_back(g.codepoint);
    return missing;
}

std::vector<std::uint8_t> Font::LetterPixels(char32_t codepoint) const {
    const Glyph* g = Find(codepoint);
    if (!g || g->size.x <= 0) return {};
    FillGlyph(*g);
    const int w = static_cast<int>(g->size.x);
    const int h = static_cast<int>(g->size.y);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h);
    for (int row = 0; row < h; ++row)
        std::copy_n(atlas_.begin() + (g->atlasY + row) * atlasWidth_ + g->atlasX, w, pixels.begin() + row * w);
    return pixels;
}

bool Font::PutLetter(char32_t codepoint, std::span<const std::uint8_t> pixels) const {
    const Glyph* g = Find(codepoint);
    if (!g || g->filled) return false;
    const int w = static_cast<int>(g->size.x);
    const int h = static_cast<int>(g->size.y);
    if (pixels.size() != static_cast<std::size_t>(w) * h) return false;
    for (int row = 0; row < h; ++row)
        std::copy_n(pixels.begin() + row * w, w, atlas_.begin() + (g->atlasY + row) * atlasWidth_ + g->atlasX);
    MarkFilled(*g);
    return true;
}

bool Font::FillFor(double seconds) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                             std::chrono::duration<double>(seconds));
    for (const Glyph& g : glyphs_) {
        if (unfilled_ == 0) break;
        if (g.filled) continue;
        FillGlyph(g);
        if (std::chrono::steady_clock::now() >= until) break;
    }
    return unfilled_ > 0;
}

bool Font::FillSome(int letters) const {
    for (const Glyph& g : glyphs_) {
        if (unfilled_ == 0 || letters <= 0) break;
        if (g.filled) continue;
        FillGlyph(g);
        --letters;
    }
    return unfilled_ > 0;
}

std::pair<int, int> Font::AtlasRowsChangedSince(std::uint64_t since) const {
    int first = atlasHeight_, end = 0;
    for (std::size_t v = static_cast<std::size_t>(since); v < changedRows_.size(); ++v) {
        first = std::min(first, changedRows_[v].first);
        end = std::max(end, changedRows_[v].second);
    }
    return first < end ? std::pair<int, int>{first, end} : std::pair<int, int>{0, 0};
}

const Font::Glyph* Font::Find(char32_t codepoint) const {
    auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codepoint,
                               [](const Glyph& g, char32_t c) { return g.codepoint < c; });
    if (it != glyphs_.end() && it->codepoint == codepoint) return &*it;
    return nullptr;
}

bool Font::HasGlyph(char32_t codepoint) const { return Find(codepoint) != nullptr; }

float Font::Kerning(const Glyph& left, const Glyph& right) const {
    return stbtt_GetGlyphKernAdvance(&metrics_->info, left.index, right.index) * metrics_->scale;
}

float Font::LineAdvance(float size) const { return (ascent_ - descent_ + lineGap_) * size / bakeSize_; }

float Font::Ascent(float size) const { return ascent_ * size / bakeSize_; }
float Font::CapHeight(float size) const { return capHeight_ * size / bakeSize_; }

std::u32string Font::DecodeUtf8(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > utf8.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            c = (c << 6) | (next & 0x3F);
        }
        out.push_back(valid ? c : U'\uFFFD');
        i += valid ? length : 1;
    }
    return out;
}

float Font::LineWidth(const std::u32string& line) const {
    float pen = 0.0f;
    const Glyph* previous = nullptr;
    for (char32_t c : line) {
        const Glyph* g = Find(c);
        if (!g) g = fallback_;
        if (!g) continue;
        if (previous) pen += Kerning(*previous, *g);
        pen += g->advance;
        previous = g;
    }
    return pen;
}

float Font::Width(std::string_view utf8, float size) const {
    const std::u32string text = DecodeUtf8(utf8);
    float widest = 0.0f;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find(U'\n', begin);
        if (end == std::u32string::npos) end = text.size();
        widest = std::max(widest, LineWidth(text.substr(begin, end - begin)));
        begin = end + 1;
    }
    return widest * size / bakeSize_;
}

TextLayout Font::Layout(std::string_view utf8, float size, float maxWidth, LineAlign align) const {
    const float k = size / bakeSize_;
    const float limit = maxWidth > 0 ? maxWidth / k : 0.0f;  // in bake-size pixels
    const std::u32string text = DecodeUtf8(utf8);

    // Break into lines: hard breaks first, then greedy word wrap within each paragraph.
    std::vector<std::u32string> lines;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find(U'\n', begin);
        if (end == std::u32string::npos) end = text.size();
        const std::u32string paragraph = text.substr(begin, end - begin);
        if (limit <= 0 || LineWidth(paragraph) <= limit) {
            lines.push_back(paragraph);
        } else {
            std::u32string line;
            std::size_t wordStart = 0;
            while (wordStart <= paragraph.size()) {
                std::size_t wordEnd = paragraph.find(U' ', wordStart);
                if (wordEnd == std::u32string::npos) wordEnd = paragraph.size();
                const std::u32string word = paragraph.substr(wordStart, wordEnd - wordStart);
                const std::u32string candidate = line.empty() ? word : line + U' ' + word;
                if (!line.empty() && LineWidth(candidate) > limit) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
                wordStart = wordEnd + 1;
            }
            lines.push_back(line);
        }
        begin = end + 1;
    }

    TextLayout layout;
    layout.lines = static_cast<int>(lines.size());
    std::vector<float> widths;
    for (const auto& line : lines) {
        widths.push_back(LineWidth(line));
        layout.width = std::max(layout.width, widths.back() * k);
    }
    const float blockWidth = maxWidth > 0 ? maxWidth : layout.width;
    const float advance = ascent_ - descent_ + lineGap_;
    layout.height = lines.empty() ? 0.0f : ((lines.size() - 1) * advance + ascent_ - descent_) * k;

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float lineWidth = widths[i] * k;
        float x = align == LineAlign::Left ? 0.0f
                  : align == LineAlign::Center ? (blockWidth - lineWidth) * 0.5f
                                               : blockWidth - lineWidth;
        const float baseline = -(ascent_ + static_cast<float>(i) * advance) * k;
        const Glyph* previous = nullptr;
        for (char32_t c : lines[i]) {
            const Glyph* g = Find(c);
            if (!g) g = fallback_;
            if (!g) continue;
            if (previous) x += Kerning(*previous, *g) * k;
            if (g->size.x > 0) {
                FillGlyph(*g);  // its pixels, the first time any text shows it
                GlyphQuad q;
                q.min = {x + g->offset.x * k, baseline + g->offset.y * k};
                q.max = q.min + g->size * k;
                q.uvMin = g->uvMin;
                q.uvMax = g->uvMax;
                layout.quads.push_back(q);
            }
            x += g->advance * k;
            previous = g;
        }
    }
    return layout;
}

}  // namespace render
