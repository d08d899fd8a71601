// Every text the game can show draws with the font built into it. The texts are those of the real
// market's widgets and signs as it starts (captions, prices, panels shown or not yet shown) in
// every language, the numbers and signs the game writes while it plays (money, prices, "+16" over
// a paid customer), and every printable letter; and every letter a translators' file writes. Each
// is drawn by the real renderer, and each of its glyphs must leave ink where the layout puts it;
// no letter of them may be missing from the font (it would show as a question mark).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "apps/automation/MarketGame.h"
#include "content/Languages.h"
#include "engine/Store.h"
#include "engine/Ui.h"
#include "platform/headless/Recording.h"
#include "render/Font.h"

namespace rendertest {
namespace {

using engine::Color;
using engine::Node;
using engine::Rect;
using engine::Vec2;

const Color kBackground{0.1f, 0.12f, 0.3f, 1.0f};

void GatherTexts(const Node& node, std::set<std::string>& texts) {
    for (const auto& component : node.Components()) {
        if (const auto* text = dynamic_cast<const engine::Text*>(component.get()); text && !text->text.empty())
            texts.insert(text->text);
        if (const auto* mesh = dynamic_cast<const engine::TextMesh*>(component.get()); mesh && !mesh->text.empty())
            texts.insert(mesh->text);
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) GatherTexts(*node.Child(i), texts);
}

// The texts of every widget and sign of the market as it starts, shown or hidden, in a language.
std::set<std::string> MarketTexts(const std::string& language = "en") {
    platform::EventLog events;
    platform::RecordingAudio audio(events);
    platform::RecordingHaptics haptics(events);
    platform::RecordingAnalytics analytics(events);
    engine::MemoryStore store;
    automation::MarketGame market;
    engine::World world(engine::Backends{&store, &audio, &haptics, &analytics}, 1);
    world.log.ClearSinks();
    world.texts = content::TextsIn(language);
    market.Install(world);
    world.Advance(0.5);
    std::set<std::string> texts;
    for (const auto& root : world.scene.Roots()) GatherTexts(*root, texts);
    return texts;
}

// The letters each translators' file writes (its translations and the head that lists its
// language's letters), by file.
std::map<std::string, std::u32string> TranslatorsLetters() {
    std::map<std::string, std::u32string> letters;
    for (const auto& entry : std::filesystem::directory_iterator(GG_SOURCE_DIR "/po")) {
        if (entry.path().extension() != ".po") continue;
        std::ifstream file(entry.path());
        std::set<char32_t> found;
        for (std::string line; std::getline(file, line);) {
            const bool translation = line.rfind("msgstr", 0) == 0 || (line.rfind("\"", 0) == 0);
            if (!translation && line.rfind("# The language's letters", 0) != 0) continue;
            for (char32_t c : render::Font::DecodeUtf8(line)) found.insert(c);
        }
        letters[entry.path().filename().string()] = std::u32string(found.begin(), found.end());
    }
    return letters;
}

// Everything the game can show: the market's texts in every language, the numbers it writes at
// run time and the printable ASCII, a line at a time.
std::vector<std::string> EveryText() {
    std::set<std::string> texts;
    for (const std::string& language : content::LanguageCodes()) texts.merge(MarketTexts(language));
    for (const char* shown : {"0123456789", "+16", "+1024", "-5", "Level 12"}) texts.insert(shown);
    std::string line;
    for (char32_t c = render::Font::kFirstLetter; c <= render::Font::kLastLetter; ++c) {
        line.push_back(static_cast<char>(c));
        if (line.size() == 12) {
            texts.insert(line);
            line.clear();
        }
    }
    if (!line.empty()) texts.insert(line);
    return {texts.begin(), texts.end()};
}

class ShownText : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        AddCamera(kBackground);
        canvas = &world->scene.CreateNode("canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::RectTransform>();
    }
    // A white text, left to right from the rectangle's left edge; `size` in canvas units.
    engine::Text& AddText(const std::string& words, Vec2 position, Vec2 size, float fontSize,
                          engine::TextAlign align = engine::TextAlign::Left) {
        Node& node = world->scene.CreateNode("text", canvas);
        node.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, position, size);
        auto& text = node.AddComponent<engine::Text>();
        text.text = words;
        text.fontSize = fontSize;
        text.color = Color(1.0f);
        text.align = align;
        return text;
    }
    // One drawn frame, read back whole: whether each pixel is ink (bright on the dark background).
    void DrawAndRead() {
        Frame();
        const std::string path = ::testing::TempDir() + "/greengrocer-shown-text.png";
        ASSERT_TRUE(renderer->Screenshot(path));
        std::vector<std::uint8_t> rgba = ReadPng(path, width, height);
        ASSERT_FALSE(rgba.empty());
        ink.assign(static_cast<std::size_t>(width) * height, false);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The picture's top row first; screen points count from the bottom.
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
                ink[static_cast<std::size_t>(y) * width + x] = p[0] + p[1] + p[2] > 3 * 128;
            }
    }
    bool Ink(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && ink[static_cast<std::size_t>(y) * width + x];
    }
    int InkIn(const Rect& box) const {
        int count = 0;
        for (int y = static_cast<int>(box.min.y); y <= static_cast<int>(box.max.y); ++y)
            for (int x = static_cast<int>(box.min.x); x <= static_cast<int>(box.max.x); ++x) count += Ink(x, y);
        return count;
    }
    Rect ScreenRectOf(const engine::Component& widget) const {
        return world->ui.ScreenRect(*widget.node().GetComponent<engine::RectTransform>());
    }

    Node* canvas = nullptr;
    int width = 0;
    int height = 0;
    std::vector<bool> ink;
};

TEST_F(ShownText, EveryLetterOfEveryTextIsInTheFont) {
    const std::set<std::string> market = MarketTexts();
    // The market's own captions and prices are among them (a gathering that found none would
    // check nothing).
    EXPECT_TRUE(market.count("DEAL")) << "the deal button's caption";
    EXPECT_TRUE(market.count("40")) << "the price of the first shelf for sale";
    EXPECT_TRUE(MarketTexts("ru").count("\xD0\xA0\xD0\x90\xD0\x97\xD0\x94\xD0\x90\xD0\xA2\xD0\xAC"))
        << "the deal button's caption in Russian";
    for (const std::string& text : EveryText())
        for (char32_t c : render::Font::DecodeUtf8(text))
            EXPECT_TRUE(c == U'\n' || font->HasGlyph(c))
                << "\"" << text << "\" has U+" << std::hex << static_cast<unsigned>(c)
                << ", which the font lacks: it would show as a question mark";
}

// Every letter any translators' file writes is in the font: a new language, or a translation with a
// letter its language's list lacks, that the cut left out fails here.
TEST_F(ShownText, EveryLetterOfEveryTranslatorsFileIsInTheFont) {
    const auto letters = TranslatorsLetters();
    EXPECT_GE(letters.size(), 10u) << "the files of po/";
    for (const auto& [file, found] : letters) {
        EXPECT_GT(found.size(), 30u) << file;
        for (char32_t c : found)
            EXPECT_TRUE(c < U' ' || font->HasGlyph(c)) << file << " writes U+" << std::hex << static_cast<unsigned>(c)
                                                       << ", which the font lacks: it would show as a question mark";
    }
}

// Each letter alone in a cell of its own: every one leaves ink, and no two leave the same ink (a
// letter drawn from the wrong place in the atlas, or a stand-in for a missing one, would).
TEST_F(ShownText, EveryLetterDrawsAShapeOfItsOwn) {
    // Cells a whole number of pixels apart, so that the same letter lands alike in any cell.
    const int columns = 9;
    const Vec2 cell(120.0f, 140.0f);  // canvas units, at half a pixel each on the test's screen
    std::map<char32_t, engine::Text*> cells;
    for (char32_t c = render::Font::kFirstLetter + 1; c <= render::Font::kLastLetter; ++c) {
        const int i = static_cast<int>(cells.size());
        const Vec2 at(-540.0f + cell.x * (static_cast<float>(i % columns) + 0.5f),
                      900.0f - cell.y * (static_cast<float>(i / columns) + 0.5f));
        cells[c] = &AddText(std::string(1, static_cast<char>(c)), at, cell, 90.0f, engine::TextAlign::Center);
    }
    ASSERT_FLOAT_EQ(world->ui.ScaleFactor(), 0.5f);
    ASSERT_NO_FATAL_FAILURE(DrawAndRead());
    std::map<std::vector<bool>, char32_t> shapes;
    for (const auto& [c, text] : cells) {
        const Rect r = ScreenRectOf(*text);
        std::vector<bool> shape;
        int count = 0;
        for (int y = static_cast<int>(r.min.y) + 1; y < static_cast<int>(r.max.y) - 1; ++y)
            for (int x = static_cast<int>(r.min.x) + 1; x < static_cast<int>(r.max.x) - 1; ++x) {
                shape.push_back(Ink(x, y));
                count += Ink(x, y);
            }
        const char letter = static_cast<char>(c);
        EXPECT_GE(count, 8) << "'" << letter << "' leaves no ink";
        const auto [seen, added] = shapes.emplace(shape, c);
        EXPECT_TRUE(added) << "'" << letter << "' draws the same as '" << static_cast<char>(seen->second) << "'";
    }
}

// Every text as the game's widgets lay it out: each of its glyphs leaves ink in the middle of the
// box the layout gives it.
TEST_F(ShownText, EveryTextDrawsEachOfItsGlyphs) {
    const std::vector<std::string> texts = EveryText();
    ASSERT_GT(texts.size(), 6u);
    engine::Text& shown = AddText("", {0.0f, 0.0f}, {1000.0f, 1600.0f}, 90.0f);
    for (const std::string& words : texts) {
        shown.text = words;
        ASSERT_NO_FATAL_FAILURE(DrawAndRead());
        const Rect r = ScreenRectOf(shown);
        const float size = shown.fontSize * world->ui.ScaleFactor();
        const render::TextLayout layout = font->Layout(words, size, r.Size().x, render::LineAlign::Left);
        const Vec2 origin(r.min.x, r.Center().y + layout.height * 0.5f);
        std::size_t glyph = 0;
        for (char32_t c : render::Font::DecodeUtf8(words)) {
            if (c == U' ' || c == U'\n' || c == U'\u00A0' || c == U'\u202F') continue;  // spaces leave no quad
            ASSERT_LT(glyph, layout.quads.size()) << words;
            const render::GlyphQuad& q = layout.quads[glyph++];
            // The middle half of the glyph's quad: inside the padding around its outline.
            const Vec2 quarter = (q.max - q.min) * 0.25f;
            const Rect middle{origin + q.min + quarter, origin + q.max - quarter};
            ASSERT_TRUE(middle.min.x >= 0 && middle.min.y >= 0 && middle.max.x < width && middle.max.y < height)
                << "\"" << words << "\" does not fit on the test's screen";
            EXPECT_GT(InkIn(middle), 0) << "\"" << words << "\": U+" << std::hex << static_cast<unsigned>(c) << std::dec
                                        << " at " << glyph - 1 << " leaves no ink";
        }
        EXPECT_EQ(glyph, layout.quads.size()) << words;
    }
}

}  // namespace
}  // namespace rendertest
