// Every text a player reads is marked for translation. The market is played in a language of
// marks, whose catalogue wraps each text of the translators' template (po/greengrocer.pot) in
// brackets: any word that shows without them is a text the code writes without Tr, or one
// xgettext cannot find, and a translator would never see it. Numbers and signs ("+ 16", prices,
// money) are no words, the same in every language.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "apps/automation/GalleryGame.h"
#include "apps/automation/MarketGame.h"
#include "engine/Store.h"
#include "engine/Ui.h"
#include "engine/World.h"
#include "platform/headless/Recording.h"
#include "state/LevelManager.h"
#include "ui/TutorialBase.h"

namespace {

const char* const kOpen = "\xE2\x9F\xA6";   // U+27E6
const char* const kClose = "\xE2\x9F\xA7";  // U+27E7

// The texts of the template, as xgettext writes them (one line each, C's escapes).
std::vector<std::string> TemplateTexts() {
    std::ifstream pot(GG_SOURCE_DIR "/po/greengrocer.pot");
    std::vector<std::string> texts;
    for (std::string line; std::getline(pot, line);) {
        if (line.rfind("msgid \"", 0) != 0) continue;
        std::string text;
        for (std::size_t i = 7; i + 1 < line.size(); ++i) {
            if (line[i] == '\\' && i + 2 < line.size()) {
                const char c = line[++i];
                text.push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c);
            } else {
                text.push_back(line[i]);
            }
        }
        if (!text.empty()) texts.push_back(text);
    }
    return texts;
}

engine::Catalog Marks() {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& text : TemplateTexts()) pairs.emplace_back(text, kOpen + text + kClose);
    return engine::Catalog::FromPairs(std::move(pairs));
}

void Gather(const engine::Node& node, std::set<std::string>& texts) {
    for (const auto& component : node.Components()) {
        if (const auto* text = dynamic_cast<const engine::Text*>(component.get()); text && !text->text.empty())
            texts.insert(text->text);
        if (const auto* mesh = dynamic_cast<const engine::TextMesh*>(component.get()); mesh && !mesh->text.empty())
            texts.insert(mesh->text);
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) Gather(*node.Child(i), texts);
}

// What is left of a text outside its marks.
std::string Unmarked(const std::string& text) {
    std::string left;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find(kOpen, at);
        if (open == std::string::npos) {
            left += text.substr(at);
            break;
        }
        left += text.substr(at, open - at);
        const std::size_t close = text.find(kClose, open);
        if (close == std::string::npos) return text;
        at = close + std::string(kClose).size();
    }
    return left;
}

bool HasWords(const std::string& text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return true;
    }
    return false;
}

class MarkedTexts : public ::testing::Test {
protected:
    platform::EventLog events;
    platform::RecordingAudio audio{events};
    platform::RecordingHaptics haptics{events};
    platform::RecordingAnalytics analytics{events};
    engine::MemoryStore store;
    const engine::Catalog marks = Marks();

    std::unique_ptr<engine::World> Launch(automation::GameAdapter& game) {
        auto world = std::make_unique<engine::World>(engine::Backends{&store, &audio, &haptics, &analytics}, 1);
        world->log.ClearSinks();
        world->texts = engine::Texts("marks", &marks);
        game.Install(*world);
        return world;
    }
    void Expect(const std::set<std::string>& texts, std::size_t marked) {
        std::size_t found = 0;
        for (const std::string& text : texts) {
            if (Unmarked(text) != text) ++found;
            EXPECT_FALSE(HasWords(Unmarked(text))) << "\"" << text << "\" shows words not marked for translation";
        }
        EXPECT_GE(found, marked) << "the texts in the language of marks";
    }
};

TEST_F(MarkedTexts, EveryWordTheMarketShowsIsMarked) {
    ASSERT_GT(TemplateTexts().size(), 20u);
    automation::MarketGame market;
    auto world = Launch(market);
    std::set<std::string> texts;
    // Every widget and sign as the market starts, shown or not yet shown: the guide, the panels,
    // the pop-up, the card for a phone held sideways, the settings, the prices.
    world->Advance(1.0);
    for (const auto& root : world->scene.Roots()) Gather(*root, texts);
    // The sample tutorial, which the market does not place, on the tutorial panel.
    world->scene.CreateNode("Sample").AddComponent<KestoTemplate::TutorialSample>();
    // A level lost, a paid customer's bonus, what the panels write as they change.
    store.SetInt("money", 10);
    if (auto* level = KestoTemplate::LevelManager::instance.Get()) level->Fail();
    world->Advance(1.0);
    for (const auto& root : world->scene.Roots()) Gather(*root, texts);
    Expect(texts, 15);
}

TEST_F(MarkedTexts, EveryWordTheGalleryShowsIsMarked) {
    automation::GalleryGame gallery;
    auto world = Launch(gallery);
    world->Advance(0.1);
    std::set<std::string> texts;
    for (const auto& root : world->scene.Roots()) Gather(*root, texts);
    Expect(texts, 11);
}

}  // namespace
