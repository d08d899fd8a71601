#pragma once
// A plain card in the window that tells the player about their save before the game starts (the
// store is in use by another copy, cannot be opened, was moved aside, ...): the words in
// the game's font on a cream card over the page's green, with what closing it does underneath. A
// click or any key closes it. The card is a world of its own, with no camera and one screen
// canvas, drawn by the game's renderer; the game's world does not exist yet while it shows, so
// nothing the player does to the card reaches the game.

#include <atomic>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "platform/desktop/StoreNotice.h"

namespace engine {
class Node;
class Text;
class Texts;
class World;
}  // namespace engine

namespace desktop {
class Window;
}

namespace render {
class Font;
class Renderer;
}  // namespace render

namespace app {

// What closing the card leads to.
enum class CardClose {
    Quit,    // the game cannot go on: closing ends it
    PlayOn,  // the game plays once the card is closed
};

// The words under the card's line, in the language of `texts`.
std::string CardHint(const engine::Texts& texts, CardClose close);

// What the card says of a store's notice, in the player's words: what happened to their progress,
// whether it is kept, and what they can do. Whole sentences, each notice's in one piece, in
// English, for Texts::Tr to give in the player's language.
std::string_view StoreNoticeWords(platform::StoreNotice notice);

// Breaks `text` into lines no wider than `width` at `size`: between words where it can, and a word
// too long for a line (a long path) after a '/' or, failing that, anywhere.
std::string BreakIntoLines(const render::Font& font, std::string_view text, float size, float width);

class NoticeCard {
public:
    // Builds the card into `world` (which should hold nothing else), laid out for its screen; its
    // hint in the world's language.
    NoticeCard(engine::World& world, const render::Font& font, std::string line, CardClose close);
    // Lays the card out again for the world's screen when its size has changed.
    void Fit();

    static constexpr float kLineSize = 50.0f;  // canvas units
    static constexpr float kHintSize = 38.0f;

private:
    engine::World& world_;
    const render::Font& font_;
    std::string line_;
    CardClose close_;
    engine::Node* card_ = nullptr;
    engine::Node* lineNode_ = nullptr;
    engine::Node* hintNode_ = nullptr;
    engine::Vec2 fittedTo_{0.0f};
};

enum class CardEnd {
    Closed,  // by a click or a key
    Ended,   // the window was closed, or the system asked the game to end
};

// Shows the card in the window until the player closes it, its hint in the language of `texts`.
CardEnd ShowNoticeCard(desktop::Window& window, render::Renderer& renderer, const render::Font& font,
                       const engine::Texts& texts, const std::string& line, CardClose close,
                       const std::atomic<bool>& endRequested);

}  // namespace app
