#include "apps/NoticeCard.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "engine/World.h"
#include "platform/desktop/Window.h"
#include "render/Font.h"
#include "render/Renderer.h"

namespace app {

using engine::Color;
using engine::Node;
using engine::RectTransform;
using engine::Vec2;

namespace {

// The web page's colours: its green behind everything, its cream for the card.
const Color kGreen{0x2f / 255.0f, 0x5d / 255.0f, 0x3a / 255.0f, 1.0f};
const Color kCream{0xfd / 255.0f, 0xf6 / 255.0f, 0xe3 / 255.0f, 1.0f};
const Color kInk = kGreen;
const Color kHintInk{0x6b / 255.0f, 0x86 / 255.0f, 0x6f / 255.0f, 1.0f};

constexpr float kWidestCard = 960.0f;  // canvas units
constexpr float kMargin = 40.0f;       // between the card and the screen's sides
constexpr float kPadding = 64.0f;
constexpr float kGap = 44.0f;          // between the line and the hint
constexpr float kRadius = 40.0f;
// Lines are broken a little short of the text's width, so that the painter, laying them out again
// at the screen's scale, never finds one a hair too wide.
constexpr float kBreakSlack = 0.98f;

// Where the UTF-8 letter after the one at `i` starts.
std::size_t NextLetter(std::string_view text, std::size_t i) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// Cuts a word too long for a line into pieces that fit.
void BreakWord(const render::Font& font, std::string_view word, float size, float width,
               std::vector<std::string>& lines, std::string& current) {
    while (font.Width(word, size) > width) {
        std::size_t fits = 0;   // the longest start of the word that fits
        std::size_t slash = 0;  // the longest such start that ends with a '/'
        for (std::size_t i = NextLetter(word, 0); i <= word.size(); i = NextLetter(word, i)) {
            if (font.Width(word.substr(0, i), size) > width) break;
            fits = i;
            if (word[i - 1] == '/') slash = i;
            if (i == word.size()) break;
        }
        const std::size_t cut = slash > 0 ? slash : std::max(fits, NextLetter(word, 0));
        lines.emplace_back(word.substr(0, cut));
        word.remove_prefix(std::min(cut, word.size()));
    }
    current = std::string(word);
}

Node& CardWidget(engine::World& world, const std::string& name, Node& parent) {
    Node& node = world.scene.CreateNode(name, &parent);
    node.AddComponent<RectTransform>();
    return node;
}

engine::Text& CardWords(Node& node, const std::string& words, float size, const Color& color) {
    auto& text = node.AddComponent<engine::Text>();
    text.text = words;
    text.fontSize = size;
    text.color = color;
    text.align = engine::TextAlign::Center;
    return text;
}

// The players' words for the store's notices, in the notices' order.
using platform::StoreNotice;
struct Words {
    StoreNotice notice;
    std::string_view words;
};
constexpr Words kWords[] = {
    {StoreNotice::InUse,
     // TRANSLATORS: a card in the window before the game starts, when the store is held by another
     // copy of the game: closing the card ends this one; a few lines on the card, the saved game
     // being the player's "progress"
     engine::N_("Greengrocer is already open on this computer, and your progress is there. Play on in that window.")},
    {StoreNotice::LockedByAnotherProgram,
     // TRANSLATORS: a card in the window before the game starts, when another program holds the
     // save's file: closing the card ends the game; a few lines on the card, the saved game being
     // the player's "progress"
     engine::N_("Another program is using the file that keeps your progress, so the game cannot open it. Your progress is "
                "kept as it was. Close that program and start the game again.")},
    {StoreNotice::NoPermission,
     // TRANSLATORS: a card in the window before the game starts, when the save's file may not be
     // read by this user; the game plays without saving; a few lines on the card, the saved game
     // being the player's "progress"
     engine::N_("Your progress cannot be read, because this user may not open its file. It is kept as it was, but nothing of "
                "this game will be saved. Ask whoever looks after this computer to give you back that file.")},
    {StoreNotice::ReadOnly,
     // TRANSLATORS: a card in the window before the game starts, when the save can be read but not
     // written; the game plays on from it without saving; a few lines on the card, the saved game
     // being the player's "progress"
     engine::N_("Your progress can be read, but its file or folder cannot be written. You play on from it, but nothing of "
                "this game will be saved. Make them writable to save again.")},
    {StoreNotice::FolderNotWritable,
     // TRANSLATORS: a card in the window before the game starts, when the save's folder cannot be
     // made or written; the game plays without saving; a few lines on the card, the saved game
     // being the player's "progress"
     engine::N_("Your progress cannot be saved, because the folder for it cannot be made or written by this user. You can "
                "play, but nothing will be kept. Ask whoever looks after this computer to let you write in your home folder.")},
    {StoreNotice::NotAFile,
     // TRANSLATORS: a card in the window before the game starts, when a folder or a device stands
     // where the save's file should be; the game plays without saving; a few lines on the card, the
     // saved game being the player's "progress"
     engine::N_("Your progress cannot be saved, because there is a folder or a device where its file should be. You can play, "
                "but nothing will be kept. Move that out of the way to save again.")},
    {StoreNotice::StartedAfresh,
     // TRANSLATORS: a card in the window before the game starts, when the save's file was damaged
     // and moved aside; the game starts afresh; a few lines on the card, the saved game being the
     // player's "progress"
     engine::N_("The file that kept your progress was damaged, so the game starts afresh. The old file is kept beside the new "
                "one, in case it can be mended.")},
    {StoreNotice::NotReadNotSaved,
     // TRANSLATORS: a card in the window before the game starts, when the save's file could not be
     // read and none can be made; the game plays without saving; a few lines on the card, the saved
     // game being the player's "progress"
     engine::N_("The file that kept your progress could not be read, and no new one can be made in its place. It is left as "
                "it was; you can play, but nothing will be kept.")},
    {StoreNotice::NoRoom,
     // TRANSLATORS: a card in the window before the game starts, when the disk is full; the game
     // plays on and saves once there is room; a few lines on the card, the saved game being the
     // player's "progress"
     engine::N_("The disk is full, so your progress cannot be saved for now. It is kept, and the game saves again as soon as "
                "there is room: free some space on the disk.")},
    {StoreNotice::SideFileMovedAside,
     // TRANSLATORS: a card in the window before the game starts, when a file beside the save that
     // was in its way has been moved aside; nothing is lost; a few lines on the card, the saved
     // game being the player's "progress"
     engine::N_("A file that was in the way of your progress has been moved aside. Your progress is kept, and the game saves "
                "as usual: there is nothing to do.")},
    {StoreNotice::SomeValuesDeleted,
     // TRANSLATORS: a card in the window before the game starts, when a few stored values could not
     // be read and start afresh; the rest is kept; a few lines on the card, the saved game being
     // the player's "progress"
     engine::N_("A few things in your progress could not be read, and they start afresh. The rest of your progress is kept, "
                "and the game saves as usual.")},
    {StoreNotice::CannotBeOpened,
     // TRANSLATORS: a card in the window before the game starts, when the save's file cannot be
     // opened; the game plays without saving; a few lines on the card, the saved game being the
     // player's "progress"
     engine::N_("The file that keeps your progress cannot be opened, so nothing of this game will be saved. It is left as it "
                "was. Start the game again later, or ask whoever looks after this computer.")},
};

constexpr bool InTheNoticesOrder() {
    for (std::size_t i = 0; i < std::size(kWords); ++i)
        if (static_cast<std::size_t>(kWords[i].notice) != i) return false;
    return std::size(kWords) == platform::kStoreNotices;
}
static_assert(InTheNoticesOrder(), "every notice has its words, in the notices' order");

}  // namespace

std::string_view StoreNoticeWords(platform::StoreNotice notice) {
    return kWords[static_cast<std::size_t>(notice)].words;
}

std::string CardHint(const engine::Texts& texts, CardClose close) {
    // TRANSLATORS: under the words of a card before the game starts, when closing the card ends
    // the game; a line
    if (close == CardClose::Quit) return texts.Tr("Click or press a key to close the game");
    // TRANSLATORS: under the words of a card before the game starts, when the game plays once the
    // card is closed; a line
    return texts.Tr("Click or press a key to play");
}

std::string BreakIntoLines(const render::Font& font, std::string_view text, float size, float width) {
    std::vector<std::string> lines;
    while (true) {
        const std::size_t end = text.find('\n');
        const std::string_view paragraph = text.substr(0, end);
        std::string current;
        std::size_t start = 0;
        while (start <= paragraph.size()) {
            const std::size_t space = paragraph.find(' ', start);
            const std::string_view word =
                paragraph.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start);
            const std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
            if (font.Width(candidate, size) <= width) {
                current = candidate;
            } else {
                if (!current.empty()) lines.push_back(current);
                current.clear();
                BreakWord(font, word, size, width, lines, current);
            }
            if (space == std::string_view::npos) break;
            start = space + 1;
        }
        lines.push_back(current);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) joined.append(i ? "\n" : "").append(lines[i]);
    return joined;
}

NoticeCard::NoticeCard(engine::World& world, const render::Font& font, std::string line, CardClose close)
    : world_(world), font_(font), line_(std::move(line)), close_(close) {
    // The store's lines start in lower case, as log lines do; the card starts as a sentence.
    if (!line_.empty() && line_[0] >= 'a' && line_[0] <= 'z') line_[0] = static_cast<char>(line_[0] - 'a' + 'A');
    Node& canvas = world.scene.CreateNode("notice");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<RectTransform>().Stretch();
    Node& backdrop = CardWidget(world, "backdrop", canvas);
    backdrop.GetComponent<RectTransform>()->Stretch();
    backdrop.AddComponent<engine::Image>().color = kGreen;
    card_ = &CardWidget(world, "card", canvas);
    auto& plate = card_->AddComponent<engine::Image>();
    plate.color = kCream;
    plate.cornerRadius = kRadius;
    lineNode_ = &CardWidget(world, "line", *card_);
    CardWords(*lineNode_, "", kLineSize, kInk);
    hintNode_ = &CardWidget(world, "hint", *card_);
    CardWords(*hintNode_, "", kHintSize, kHintInk);
    Fit();
}

void NoticeCard::Fit() {
    const Vec2 canvasSize = world_.ui.CanvasSize();
    if (canvasSize == fittedTo_) return;
    fittedTo_ = canvasSize;
    const float cardWidth = std::max(std::min(kWidestCard, canvasSize.x - 2.0f * kMargin), 4.0f * kPadding);
    const float textWidth = cardWidth - 2.0f * kPadding;
    auto* line = lineNode_->GetComponent<engine::Text>();
    auto* hint = hintNode_->GetComponent<engine::Text>();
    line->text = BreakIntoLines(font_, line_, kLineSize, textWidth * kBreakSlack);
    hint->text = BreakIntoLines(font_, CardHint(world_.texts, close_), kHintSize, textWidth * kBreakSlack);
    const float lineHeight = font_.Layout(line->text, kLineSize).height;
    const float hintHeight = font_.Layout(hint->text, kHintSize).height;
    // The card's sides fall on whole pixels, so that they are as sharp in a window without
    // anti-aliasing as in one with it.
    const float scale = world_.ui.ScaleFactor();
    const Vec2 pixels(std::round(cardWidth * scale),
                      std::round((kPadding + lineHeight + kGap + hintHeight + kPadding) * scale));
    const Vec2 corner = glm::floor((world_.screenSize - pixels) * 0.5f);
    const float cardHeight = pixels.y / scale;
    card_->GetComponent<RectTransform>()->Place({0.0f, 0.0f}, corner / scale, pixels / scale, {0.0f, 0.0f});
    lineNode_->GetComponent<RectTransform>()->Place(
        {0.5f, 0.5f}, {0.0f, cardHeight * 0.5f - kPadding - lineHeight * 0.5f}, {textWidth, lineHeight});
    hintNode_->GetComponent<RectTransform>()->Place(
        {0.5f, 0.5f}, {0.0f, -cardHeight * 0.5f + kPadding + hintHeight * 0.5f}, {textWidth, hintHeight});
}

CardEnd ShowNoticeCard(desktop::Window& window, render::Renderer& renderer, const render::Font& font,
                       const engine::Texts& texts, const std::string& line, CardClose close,
                       const std::atomic<bool>& endRequested) {
    engine::World world;
    world.texts = texts;
    world.screenSize = window.FramebufferSize();
    world.pixelsPerPoint = window.ContentScale();
    NoticeCard card(world, font, line, close);
    renderer.Attach(world);
    const long keysBefore = window.KeyPresses();
    bool pressed = false;
    CardEnd end = CardEnd::Ended;
    // The card stands still: a frame when something happens, and a look every tenth of a second.
    for (bool first = true;; first = false) {
        if (first)
            window.PollEvents(world.input);
        else
            window.WaitEvents(world.input, 0.1);
        world.screenSize = window.FramebufferSize();
        world.pixelsPerPoint = window.ContentScale();
        card.Fit();
        world.Step(engine::Clock::kFixedStep);
        window.Present();
        if (window.ShouldClose() || endRequested) break;
        // A click is a press and its release, both on the card: neither half reaches the game.
        if (world.input.PointerWentDownRaw()) pressed = true;
        if ((pressed && world.input.PointerWentUp()) || window.KeyPresses() != keysBefore) {
            end = CardEnd::Closed;
            break;
        }
    }
    renderer.Detach(world);
    return end;
}

}  // namespace app
