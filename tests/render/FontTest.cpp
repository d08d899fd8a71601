// The font loader and text layout, without a GL context: what the game's labels are made of, and
// the font built into the game, which must draw its letters exactly as the full font does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "engine/Graphics.h"
#include "render/Font.h"
#include "support/TempDir.h"

namespace rendertest {
namespace {

using render::Font;
using render::LineAlign;

class FontLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        font = Font::Shipped(&error);
        ASSERT_NE(font, nullptr) << error;
    }
    static std::shared_ptr<const Font> font;
};
std::shared_ptr<const Font> FontLayout::font;

TEST(FontLoading, BadBytesAndMissingFilesSayWhy) {
    std::string error;
    EXPECT_EQ(Font::FromBytes({}, &error), nullptr);
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_EQ(Font::FromBytes(std::vector<unsigned char>(4096, 0x5A), &error), nullptr);
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_EQ(Font::FromFile("/no/such/font.ttf", &error), nullptr);
    EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos) << error;
}

TEST(FontLoading, TheBuiltInFontReadsAsTheSameFontFromAFile) {
    const std::span<const unsigned char> bytes = Font::ShippedBytes();
    ASSERT_GT(bytes.size(), 1000u);
    testsupport::TempDir dir;
    const std::string path = dir / "font.ttf";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    const auto fromFile = Font::FromFile(path);
    const auto shipped = Font::Shipped();
    ASSERT_NE(fromFile, nullptr);
    ASSERT_NE(shipped, nullptr);
    EXPECT_EQ(shipped->AtlasPixels(), fromFile->AtlasPixels());
    EXPECT_FLOAT_EQ(shipped->Width("Apples 12", 30), fromFile->Width("Apples 12", 30));
}

// A letter's pixels in a font's atlas, as a layout of it alone points at them.
std::vector<std::uint8_t> LetterPixels(const Font& font, char32_t letter) {
    std::string utf8;
    if (letter < 0x80) {
        utf8.push_back(static_cast<char>(letter));
    } else if (letter < 0x800) {
        utf8 += {static_cast<char>(0xC0 | (letter >> 6)), static_cast<char>(0x80 | (letter & 0x3F))};
    } else {
        utf8 += {static_cast<char>(0xE0 | (letter >> 12)), static_cast<char>(0x80 | ((letter >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (letter & 0x3F))};
    }
    const render::TextLayout layout = font.Layout(utf8, 48);
    if (layout.quads.size() != 1) return {};
    const render::GlyphQuad& q = layout.quads[0];
    const int x0 = static_cast<int>(std::lround(q.uvMin.x * font.AtlasWidth()));
    const int x1 = static_cast<int>(std::lround(q.uvMax.x * font.AtlasWidth()));
    const int y0 = static_cast<int>(std::lround(q.uvMin.y * font.AtlasHeight()));
    const int y1 = static_cast<int>(std::lround(q.uvMax.y * font.AtlasHeight()));
    std::vector<std::uint8_t> pixels;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) pixels.push_back(font.AtlasPixels()[static_cast<std::size_t>(y * font.AtlasWidth() + x)]);
    return pixels;
}

// The built-in font is the system's DejaVu Sans Bold cut down at build time: cut well, it bakes the
// same glyphs, with the same metrics and the same kerning between every two letters, so no text of
// the game looks any different for the cut.
TEST(FontLoading, TheBuiltInFontDrawsItsLettersAsTheFullFontDoes) {
    std::string error;
    const auto full = Font::FromFile(GG_FONT_SOURCE, &error);
    ASSERT_NE(full, nullptr) << error;
    const auto shipped = Font::Shipped();
    ASSERT_NE(shipped, nullptr);
    EXPECT_LT(Font::ShippedBytes().size() * 10, std::ifstream(GG_FONT_SOURCE, std::ios::ate | std::ios::binary).tellg())
        << "the built-in font is a small cut of the full one";
    // Every letter of the cut, the printable ASCII and the other languages' letters, is baked as
    // the full font bakes it.
    int letters = 0;
    for (const auto& [first, last] : {std::pair<char32_t, char32_t>{Font::kFirstLetter + 1, Font::kLastLetter}, std::pair{U'\u00A1', U'\u052F'},
                                     std::pair{U'\u2010', U'\u205E'}})
        for (char32_t c = first; c <= last; ++c) {
            if (!shipped->HasGlyph(c)) continue;
            ++letters;
            ASSERT_TRUE(full->HasGlyph(c)) << std::hex << static_cast<unsigned>(c);
            // A space draws nothing in either.
            const std::vector<std::uint8_t> pixels = LetterPixels(*shipped, c);
            EXPECT_TRUE(pixels == LetterPixels(*full, c)) << "U+" << std::hex << static_cast<unsigned>(c) << " is baked alike";
        }
    EXPECT_GT(letters, 200) << "the letters of every language the game speaks";
    for (const char32_t c : {U'\u00DF', U'\u00E7', U'\u0142', U'\u011F', U'\u0131', U'\u0416', U'\u0457', U'\u0491'})
        EXPECT_TRUE(shipped->HasGlyph(c)) << "U+" << std::hex << static_cast<unsigned>(c);
    EXPECT_FLOAT_EQ(shipped->LineAdvance(40), full->LineAdvance(40));
    EXPECT_FLOAT_EQ(shipped->Ascent(40), full->Ascent(40));
    int kerned = 0;
    for (char32_t a = Font::kFirstLetter; a <= Font::kLastLetter; ++a)
        for (char32_t b = Font::kFirstLetter; b <= Font::kLastLetter; ++b) {
            const std::string pair{static_cast<char>(a), static_cast<char>(b)};
            const float width = full->Width(pair, 48);
            const float apart = full->Width(pair.substr(0, 1), 48) + full->Width(pair.substr(1), 48);
            if (std::abs(width - apart) > 0.01f) ++kerned;
            ASSERT_FLOAT_EQ(shipped->Width(pair, 48), width) << pair;
        }
    EXPECT_GT(kerned, 50) << "the full font kerns pairs such as AV and Te, and so does the cut";
}

TEST(FontDecoding, Utf8BecomesCodepoints) {
    const std::pair<std::string, std::u32string> cases[] = {
        {"Ab", U"Ab"},
        {"caf\xC3\xA9", U"caf\u00E9"},           // two bytes
        {"3 \xE2\x82\xAC", U"3 \u20AC"},         // three bytes: the euro sign
        {"\xF0\x9F\x8D\x8E", U"\U0001F34E"},     // four bytes
        {"a\xE2\x82", U"a\uFFFD\uFFFD"},         // cut short
        {"\xFF!", U"\uFFFD!"},                   // not a lead byte
    };
    for (const auto& [utf8, expected] : cases) EXPECT_EQ(Font::DecodeUtf8(utf8), expected) << utf8;
}

TEST_F(FontLayout, ThePrintableAsciiIsBakedAndLettersOfNoLanguageFallBack) {
    for (char32_t c = Font::kFirstLetter; c <= Font::kLastLetter; ++c)
        EXPECT_TRUE(font->HasGlyph(c)) << static_cast<unsigned>(c);
    // No language the game speaks writes these.
    for (char32_t c : {U'\t', U'\x7F', U'\u0180', U'\u03BB', U'\u20AC', U'\u2605', U'\u4E2D'})
        EXPECT_FALSE(font->HasGlyph(c)) << static_cast<unsigned>(c);
    // A letter the atlas lacks takes the place of a question mark rather than vanishing.
    EXPECT_FLOAT_EQ(font->Width("\xE4\xB8\xAD", 40), font->Width("?", 40));
    EXPECT_FLOAT_EQ(font->Width("\xCE\xBB" "ambda", 40), font->Width("?ambda", 40));
    EXPECT_EQ(font->Layout("a\xE4\xB8\xAD" "b", 40).quads.size(), 3u);
}

TEST_F(FontLayout, SizesScaleTheLayoutAndSpacesLeaveNoQuads) {
    const float small = font->Width("Bananas", 20);
    EXPECT_GT(small, 0.0f);
    EXPECT_NEAR(font->Width("Bananas", 60), 3 * small, 0.01f * small);
    EXPECT_NEAR(font->LineAdvance(60), 3 * font->LineAdvance(20), 0.01f);
    EXPECT_EQ(font->Layout("a b  c", 30).quads.size(), 3u);
    EXPECT_GT(font->Width("a  b", 30), font->Width("a b", 30));
}

// The runner says how tall a caption shows from the engine's figure for the font's capitals (and
// digits, which this font draws as tall); the font itself must agree.
TEST_F(FontLayout, TheCapitalsAreAsTallAsTheEngineSays) {
    EXPECT_NEAR(font->CapHeight(100.0f), 100.0f * engine::kFontCapHeight, 0.1f);
    EXPECT_LT(font->CapHeight(100.0f), font->Ascent(100.0f));
}

// A font whose letters are made as texts first lay them out (the web game's quick start) ends with
// the very atlas a font made at once has: each letter in its place, its pixels the same, and
// nothing of a letter there before a text has wanted it or the spare time has made it.
TEST_F(FontLayout, LettersMadeWhenFirstLaidOutAreTheLettersMadeAtOnce) {
    std::string error;
    const auto lazy = Font::Shipped(&error, Font::Fill::WhenLaidOut);
    ASSERT_TRUE(lazy) << error;
    ASSERT_EQ(lazy->AtlasWidth(), font->AtlasWidth());
    ASSERT_EQ(lazy->AtlasHeight(), font->AtlasHeight());
    const auto& whole = font->AtlasPixels();
    const auto inked = [](const std::vector<std::uint8_t>& atlas) {
        return std::count_if(atlas.begin(), atlas.end(), [](std::uint8_t v) { return v != 0; });
    };
    EXPECT_EQ(inked(lazy->AtlasPixels()), 0) << "no letter made before a text wants it";
    const std::uint64_t before = lazy->AtlasVersion();
    const render::TextLayout a = lazy->Layout("Level 1", 40);
    const render::TextLayout b = font->Layout("Level 1", 40);
    ASSERT_EQ(a.quads.size(), b.quads.size());
    for (std::size_t i = 0; i < a.quads.size(); ++i) {
        EXPECT_EQ(a.quads[i].min, b.quads[i].min);
        EXPECT_EQ(a.quads[i].uvMin, b.quads[i].uvMin);
        EXPECT_EQ(a.quads[i].uvMax, b.quads[i].uvMax);
    }
    EXPECT_GT(lazy->AtlasVersion(), before);
    const auto [first, end] = lazy->AtlasRowsChangedSince(before);
    EXPECT_LT(first, end) << "the rows of the new letters";
    const long made = inked(lazy->AtlasPixels());
    EXPECT_GT(made, 0);
    EXPECT_LT(made, inked(whole) / 3) << "only the letters of \"Level 1\"";
    // Every pixel made so far is the at-once font's.
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (lazy->AtlasPixels()[i] != 0) {
            ASSERT_EQ(lazy->AtlasPixels()[i], whole[i]) << i;
        }
    }
    int pieces = 0;
    while (lazy->FillSome(4)) ++pieces;
    EXPECT_GT(pieces, 10) << "a few letters at a time";
    EXPECT_EQ(lazy->AtlasPixels(), whole);
    EXPECT_FALSE(lazy->FillSome(4));
}

// The web game makes its letters in a worker, with a copy of the same font, and hands each over:
// the page's atlas ends as the atlas made at once, letter for letter; a letter there already, one
// of another size or one the font does not have is refused and changes nothing.
TEST_F(FontLayout, LettersMadeByAnotherCopyOfTheFontLandAsTheLettersMadeAtOnce) {
    std::string error;
    const auto maker = Font::Shipped(&error, Font::Fill::WhenLaidOut);
    const auto page = Font::Shipped(&error, Font::Fill::WhenLaidOut);
    ASSERT_TRUE(maker && page) << error;
    page->Layout("Level 1", 40);  // a few made on the page itself first
    const std::vector<char32_t> missing = page->MissingLetters();
    ASSERT_FALSE(missing.empty());
    EXPECT_EQ(std::count(missing.begin(), missing.end(), U'L'), 0) << "made as it was laid out";
    const std::uint64_t before = page->AtlasVersion();
    EXPECT_FALSE(page->PutLetter(U'L', maker->LetterPixels(U'L'))) << "there already";
    std::vector<std::uint8_t> cut = maker->LetterPixels(U'W');
    cut.pop_back();
    EXPECT_FALSE(page->PutLetter(U'W', cut)) << "not of its size";
    EXPECT_FALSE(page->PutLetter(U'\u00e9', cut)) << "not in the font";
    EXPECT_EQ(page->AtlasVersion(), before);
    for (char32_t c : missing) EXPECT_TRUE(page->PutLetter(c, maker->LetterPixels(c))) << static_cast<int>(c);
    EXPECT_TRUE(page->MissingLetters().empty());
    EXPECT_FALSE(page->FillSome(1));
    EXPECT_EQ(page->AtlasPixels(), font->AtlasPixels());
    const auto [first, end] = page->AtlasRowsChangedSince(before);
    EXPECT_LT(first, end) << "the rows of the letters handed over go up";
}

// Letters made in a frame's spare time go by the clock, not by a count: a call with no time makes
// one, and calls go on until none is missing.
TEST_F(FontLayout, SpareTimeMakesLettersByTheClock) {
    std::string error;
    const auto lazy = Font::Shipped(&error, Font::Fill::WhenLaidOut);
    ASSERT_TRUE(lazy) << error;
    const std::size_t all = lazy->MissingLetters().size();
    EXPECT_TRUE(lazy->FillFor(0.0));
    EXPECT_EQ(lazy->MissingLetters().size(), all - 1) << "one letter for no time at all";
    EXPECT_FALSE(lazy->FillFor(60.0)) << "a minute makes the rest";
    EXPECT_EQ(lazy->AtlasPixels(), font->AtlasPixels());
}

TEST_F(FontLayout, LinesBreakAtNewlinesAndWrapBeforeWordsThatDoNotFit) {
    const float size = 30;
    const float word = font->Width("melon", size);
    struct Case {
        const char* text;
        float maxWidth;
        int lines;
    };
    const Case cases[] = {
        {"melon melon melon", 0, 1},               // no limit
        {"melon melon melon", word * 3.5f, 1},     // fits
        {"melon melon melon", word * 2.5f, 2},
        {"melon melon melon", word * 1.2f, 3},
        {"melon melon melon", word * 0.5f, 3},     // a word longer than the line stands alone
        {"melon\nmelon", 0, 2},
        {"melon\n\nmelon", 0, 3},                  // an empty line in between
    };
    for (const Case& c : cases) {
        const render::TextLayout layout = font->Layout(c.text, size, c.maxWidth);
        EXPECT_EQ(layout.lines, c.lines) << c.text << " in " << c.maxWidth;
        EXPECT_NEAR(layout.height, (c.lines - 1) * font->LineAdvance(size) + size, 0.5f) << c.text;
        for (const auto& q : layout.quads) {
            EXPECT_LE(q.max.y, 0.0f + size * 0.1f);
            EXPECT_GE(q.min.y, -layout.height - size * 0.2f);
        }
    }
}

TEST_F(FontLayout, LinesAlignWithinTheBlock) {
    const float size = 30, width = 400;
    const float line = font->Width("kiwi", size);
    const auto leftmost = [](const render::TextLayout& layout) {
        float x = 1e9f;
        for (const auto& q : layout.quads) x = std::min(x, q.min.x);
        return x;
    };
    const float left = leftmost(font->Layout("kiwi", size, width, LineAlign::Left));
    EXPECT_NEAR(left, 0.0f, size * 0.2f);  // the padding around the letter, and its bearing
    EXPECT_NEAR(leftmost(font->Layout("kiwi", size, width, LineAlign::Center)), left + (width - line) / 2, 0.5f);
    EXPECT_NEAR(leftmost(font->Layout("kiwi", size, width, LineAlign::Right)), left + width - line, 0.5f);
}

}  // namespace
}  // namespace rendertest
