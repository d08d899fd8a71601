#include "content/Interface.h"

#include <array>
#include <string>

#include "content/Art.h"
#include "content/InterfaceArt.h"
#include "customers/CoinManager.h"
#include "customers/LockController.h"
#include "engine/World.h"
#include "ui/Panel.h"
#include "ui/PointingHand.h"
#include "ui/SettingsCard.h"
#include "ui/SettingsPanel.h"
#include "ui/TutorialManager.h"
#include "ui/UprightCard.h"

namespace content {

using engine::Color;
using engine::Handle;
using engine::Node;
using engine::RectTransform;
using engine::Vec2;
using engine::Vec3;
using engine::World;

namespace {

// Every word the interface shows, each label whole, in one place; marked for its translators, and
// shown through Tr in the player's language.
namespace words {
// The guide's five instructions, in order: what each step leads the player to do.
const char* const kTutorial[5] = {
    // TRANSLATORS: the first game's first instruction, over the foot of the screen while a hand
    // points at a shelf; room: two lines of about 32 letters
    engine::N_("Tap a shelf to pick up fruit"),
    // TRANSLATORS: the first game's second instruction, once a shelf's fruit is picked up; the hand
    // points at another shelf; room: two lines of about 32 letters
    engine::N_("Tap another shelf to move it"),
    // TRANSLATORS: the first game's third instruction, once the fruit has moved: pick up the same
    // fruit again; room: two lines of about 32 letters
    engine::N_("Now pick them up again"),
    // TRANSLATORS: the first game's fourth instruction; the hand points at the waiting customer,
    // who takes the fruit picked up; room: two lines of about 32 letters
    engine::N_("Tap the customer to sell them"),
    // TRANSLATORS: the first game's last instruction, under the deal button (its word "DEAL" as
    // translated for the button); room: two lines of about 32 letters
    engine::N_("Tap DEAL for more fruit"),
};
// TRANSLATORS: the deal button's word, in capitals: it brings a fresh run of fruit onto every
// shelf; room: one line of about 7 capitals, or 10 drawn smaller
const char* const kDeal = engine::N_("DEAL");
// TRANSLATORS: the name of the sound's toggle, beside its icon on the settings' card; room: one
// line of about 6 letters, or 9 drawn smaller
const char* const kSound = engine::N_("Sound");
// TRANSLATORS: the name of the vibration's toggle (the phone's buzz as foods land and coins come),
// beside its icon on the settings' card; room: one line of about 9 letters, or 13 drawn smaller
const char* const kVibration = engine::N_("Vibration");
// TRANSLATORS: the end panel's title on its ribbon, in capitals, for a level won; room: one line of
// about 12 capitals, or 18 drawn smaller
const char* const kWellDone = engine::N_("WELL DONE!");
// TRANSLATORS: the end panel's title on its ribbon, in capitals, for a level lost; room: one line
// of about 12 capitals, or 18 drawn smaller
const char* const kOhNo = engine::N_("OH NO!");
// TRANSLATORS: the end panel's button after a level won, in capitals; room: one line of about 10
// capitals, or 14 drawn smaller (the word grows and shrinks as it breathes)
const char* const kNextLevel = engine::N_("NEXT LEVEL");
// TRANSLATORS: the end panel's button after a level lost, in capitals; room: one line of about 10
// capitals, or 14 drawn smaller (the word grows and shrinks as it breathes)
const char* const kTryAgain = engine::N_("TRY AGAIN");
// TRANSLATORS: the title of the card that shows a fruit or vegetable the market has just begun to
// sell, in big capitals; room: one line of about 11 capitals, or 16 drawn smaller
const char* const kNewFood = engine::N_("NEW FOOD!");
// TRANSLATORS: the button that closes the new food's card, in capitals; room: one line of about 12
// capitals, or 17 drawn smaller
const char* const kContinue = engine::N_("CONTINUE");
// TRANSLATORS: under a picture of a phone turning, on the card that covers the game while the phone
// is held sideways; room: two lines of about 30 letters
const char* const kTurnUpright = engine::N_("Turn your phone upright to play");
}  // namespace words

// The look of the interface.
// The backing of the HUD's words (the money, the level): dark enough that white reads on it over the
// brightest of the market, an awning's pale stripe.
const Color kPill{0.10f, 0.08f, 0.07f, 0.72f};
const Color kRoundButton{0.10f, 0.08f, 0.07f, 0.72f};
const Color kInkOutline{0.14f, 0.10f, 0.07f, 1.0f};
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Color kCard{0.99f, 0.96f, 0.88f, 1.0f};
const Color kInk{0.24f, 0.17f, 0.11f, 1.0f};  // words on a card
const Color kGreenButton{0.36f, 0.74f, 0.30f, 1.0f};
const Color kGreenOutline{0.16f, 0.40f, 0.12f, 1.0f};
const Color kShade{0.0f, 0.0f, 0.0f, 0.6f};
const Color kBonusYellow{1.0f, 1.0f, 0.0f, 1.0f};
const Color kFoodFill{0.96f, 0.72f, 0.25f, 1.0f};
const Color kCustomerFill{0.42f, 0.70f, 0.95f, 1.0f};
const Color kBarBack{0.16f, 0.13f, 0.10f, 0.7f};

const Vec2 kTop{0.5f, 1.0f};
const Vec2 kTopLeft{0.0f, 1.0f};
const Vec2 kTopRight{1.0f, 1.0f};
const Vec2 kBottom{0.5f, 0.0f};
const Vec2 kMiddle{0.5f, 0.5f};

Node& Widget(World& world, const std::string& name, Node& parent, Vec2 anchor, Vec2 position, Vec2 size,
             Vec2 pivot = {0.5f, 0.5f}) {
    Node& node = world.scene.CreateNode(name, &parent);
    node.AddComponent<RectTransform>().Place(anchor, position, size, pivot);
    return node;
}

Node& FullScreen(World& world, const std::string& name, Node& parent) {
    Node& node = world.scene.CreateNode(name, &parent);
    node.AddComponent<RectTransform>().Stretch();
    return node;
}

engine::Image& Picture(Node& node, const engine::TextureRef& sprite, const Color& color = kWhite) {
    auto& image = node.AddComponent<engine::Image>();
    image.sprite = sprite;
    image.color = color;
    image.preserveAspect = true;
    return image;
}

engine::Image& Plate(Node& node, const Color& color, float radius) {
    auto& image = node.AddComponent<engine::Image>();
    image.color = color;
    image.cornerRadius = radius;
    return image;
}

// A text on one line; one that may take more says so (maxLines).
engine::Text& Words(Node& node, const std::string& words, float size, const Color& color = kWhite,
                    const Color& outline = kInkOutline) {
    auto& text = node.AddComponent<engine::Text>();
    text.text = words;
    text.fontSize = size;
    text.maxLines = 1;
    text.color = color;
    text.outlineColor = outline;
    return text;
}

Node& Canvas(World& world, const std::string& name, int order) {
    Node& node = world.scene.CreateNode(name);
    node.AddComponent<engine::Canvas>().sortingOrder = order;
    node.AddComponent<RectTransform>().Stretch();
    return node;
}

// A shade over the whole screen that takes every tap, so that nothing behind it answers: a
// rectangle that draws nothing with a button that does nothing, dimmed by its own colour.
Node& Shade(World& world, const std::string& name, Node& parent, const Color& color) {
    Node& shade = FullScreen(world, name, parent);
    shade.AddComponent<KestoTemplate::NonDrawingGraphic>();
    shade.AddComponent<engine::Button>();
    shade.AddComponent<engine::Image>().color = color;
    return shade;
}

// A green button with a word on it.
engine::Button& WordButton(World& world, const std::string& name, Node& parent, Vec2 position, const std::string& word) {
    Node& node = Widget(world, name, parent, kMiddle, position, {520.0f, 150.0f});
    Plate(node, kGreenButton, 48.0f);
    auto& button = node.AddComponent<engine::Button>();
    Words(FullScreen(world, "Label", node), word, 66.0f, kWhite, kGreenOutline);
    return button;
}

// A round dark button with an icon.
Node& RoundButton(World& world, const std::string& name, Node& parent, Vec2 anchor, Vec2 position, float size,
                  const engine::TextureRef& icon) {
    Node& node = Widget(world, name, parent, anchor, position, {size, size});
    Plate(node, kRoundButton, size * 0.5f);
    node.AddComponent<engine::Button>();
    Picture(Widget(world, "Icon", node, kMiddle, {0.0f, 0.0f}, {size * 0.68f, size * 0.68f}), icon);
    return node;
}

void BuildMainPanel(World& world, Node& canvas, KestoTemplate::UIManager& manager) {
    Node& node = FullScreen(world, "MainPanel", canvas);
    node.AddComponent<engine::CanvasGroup>();
    Plate(FullScreen(world, "Backdrop", node), {0.17f, 0.36f, 0.22f, 0.88f}, 0.0f);
    auto& panel = node.AddComponent<KestoTemplate::MainPanel>();
    panel.levelText = &Words(Widget(world, "Level", node, kMiddle, {0.0f, 140.0f}, {900.0f, 160.0f}), "", 130.0f);
    Picture(Widget(world, "Coin", node, kMiddle, {-120.0f, -40.0f}, {110.0f, 110.0f}), MarketArt().coinPicture);
    auto& money = Words(Widget(world, "Money", node, kMiddle, {60.0f, -40.0f}, {260.0f, 120.0f}), "", 96.0f);
    money.align = engine::TextAlign::Left;
    panel.moneyText = &money;
    manager.mainPanel = &panel;
}

// The interface's row at the top of the screen, topBarHeight high: the money counter on the
// left, the level in the middle, the round buttons on the right, each big enough for a thumb on a
// small phone (44 CSS px of a 360 x 640 one) and far enough apart that a slip lands on neither.
constexpr float kRoundButtonSize = 136.0f;
constexpr float kRoundButtonY = -80.0f;  // from the top, to the buttons' centres
constexpr float kEdgeMargin = 16.0f;     // between the bands' parts and the screen's sides
constexpr float kButtonGap = 32.0f;
constexpr float kRestartX = -(kEdgeMargin + kRoundButtonSize * 0.5f);  // from the right edge
constexpr float kGearX = kRestartX - kRoundButtonSize - kButtonGap;
constexpr float kBackingHeight = 112.0f;  // the money's and the level's

// A widget stretched between two points of the foot bar's width: `left` from the left edge (or,
// with `leftFromMiddle`, from the middle) to `right` from the right edge (or from the middle).
Node& Between(World& world, const std::string& name, Node& parent, float left, bool leftFromMiddle, float right,
              bool rightFromMiddle, float y, float height) {
    Node& node = world.scene.CreateNode(name, &parent);
    auto& rect = node.AddComponent<RectTransform>();
    rect.anchorMin = {leftFromMiddle ? 0.5f : 0.0f, 0.0f};
    rect.anchorMax = {rightFromMiddle ? 0.5f : 1.0f, 0.0f};
    rect.pivot = {0.5f, 0.5f};
    rect.sizeDelta = {-(left + right), height};
    rect.anchoredPosition = {(left - right) * 0.5f, y};
    return node;
}

Node& BuildGamePanel(World& world, Node& canvas, const Tuning& t, KestoTemplate::UIManager& manager, InterfaceParts& parts) {
    const InterfaceArt& art = InterfacePictures();
    Node& node = FullScreen(world, "GamePanel", canvas);
    node.AddComponent<engine::CanvasGroup>();
    auto& panel = node.AddComponent<KestoTemplate::GamePanel>();

    // The money counter: its coin first, then the amount, whose text is its first child.
    const float backingTop = kRoundButtonY + kBackingHeight * 0.5f;
    Node& counter = Widget(world, "MoneyCounter", node, kTopLeft, {kEdgeMargin, backingTop}, {300.0f, kBackingHeight},
                           {0.0f, 1.0f});
    Plate(counter, kPill, kBackingHeight * 0.5f);
    Node& coin = Widget(world, "Coin", counter, {0.0f, 0.5f}, {58.0f, 0.0f}, {90.0f, 90.0f});
    Picture(coin, MarketArt().coinPicture);
    coin.AddComponent<CoinPanelObserver>();
    Node& amount = Widget(world, "Amount", counter, {0.0f, 0.5f}, {114.0f, 0.0f}, {178.0f, kBackingHeight}, {0.0f, 0.5f});
    auto& money = Words(FullScreen(world, "Text", amount), "0", 64.0f);
    money.align = engine::TextAlign::Left;
    panel.coinPanelRect = counter.GetComponent<RectTransform>();
    parts.moneyCounter = coin.GetComponent<RectTransform>();

    // The level on a backing of its own, as the money has: it reads over the floor, the stalls
    // and the customers who pass under it alike.
    Node& level = Widget(world, "LevelBacking", node, kTop, {0.0f, kRoundButtonY}, {284.0f, kBackingHeight});
    Plate(level, kPill, kBackingHeight * 0.5f);
    panel.levelText = &Words(Widget(world, "Level", level, kMiddle, {0.0f, 0.0f}, {284.0f, kBackingHeight}), "", 52.0f);

    Node& restart = RoundButton(world, "RestartButton", node, kTopRight, {kRestartX, kRoundButtonY}, kRoundButtonSize, art.restart);
    panel.restartButtonRect = restart.GetComponent<RectTransform>();

    // The bar at the foot of the screen, bottomBarHeight high, on a plate of its own as wide as the
    // screen leaves: the food bar with the kind to come on the left, the customer bar on the right,
    // the deal button between.
    const float middle = t.bottomBarHeight * 0.5f;
    const float badge = 100.0f;
    const float badgeX = kEdgeMargin + 16.0f + badge * 0.5f;
    const float barInner = t.dealButtonSize.x * 0.5f + 24.0f;  // from the middle, clear of the deal button
    const float barOuter = badgeX + badge * 0.5f + 20.0f;       // from the side, clear of the badge
    Plate(Between(world, "Footer", node, kEdgeMargin, false, kEdgeMargin, false, middle, t.bottomBarHeight - 16.0f), kPill,
          (t.bottomBarHeight - 16.0f) * 0.5f);
    auto bar = [&](const std::string& name, bool left, const Color& fill) -> engine::ProgressBar& {
        Node& n = left ? Between(world, name, node, barOuter, false, barInner, true, middle, 40.0f)
                       : Between(world, name, node, barInner, true, barOuter, false, middle, 40.0f);
        auto& b = n.AddComponent<engine::ProgressBar>();
        b.backColor = kBarBack;
        b.fillColor = fill;
        return b;
    };
    manager.foodSlider = &bar("FoodSlider", true, kFoodFill);
    Node& next = Widget(world, "NextFood", node, {0.0f, 0.0f}, {badgeX, middle}, {badge, badge});
    Plate(next, {0.99f, 0.96f, 0.88f, 0.95f}, badge * 0.5f);
    parts.foodImage = &Picture(Widget(world, "Picture", next, kMiddle, {0.0f, 0.0f}, {82.0f, 82.0f}), nullptr);
    manager.customerSlider = &bar("CustomerSlider", false, kCustomerFill);
    Picture(Widget(world, "CustomerIcon", node, {1.0f, 0.0f}, {-badgeX, middle}, {70.0f, 70.0f}), art.customer, kCustomerFill);

    manager.gamePanel = &panel;
    return node;
}

// The deal button stands in the game panel, so that it goes with it when a level ends.
void BuildDealButton(World& world, Node& panel, const Tuning& t, KestoTemplate::UIManager& manager,
                     InterfaceParts& parts) {
    Node& deal = Widget(world, "DealButton", panel, kBottom, {0.0f, t.dealButtonY}, t.dealButtonSize, {0.5f, 0.0f});
    Plate(deal, kGreenButton, 40.0f);
    auto& button = deal.AddComponent<engine::Button>();
    Node& label = FullScreen(world, "Label", deal);
    Words(label, world.texts.Tr(words::kDeal), 66.0f, kWhite, kGreenOutline);
    parts.dealRect = deal.GetComponent<RectTransform>();
    parts.dealButton = &button;
    manager.dealButton = &deal;
    manager.dealButtonImage = &label;
}

// One settings toggle: a row that takes a press anywhere on it, with the round icon at its left end
// and the setting's name after it.
Node& Toggle(World& world, const std::string& name, Node& holder, float x, float labelWidth, const std::string& label,
             const engine::TextureRef& icon) {
    const float width = kRoundButtonSize + 8.0f + labelWidth;
    Node& row = Widget(world, name, holder, kMiddle, {x, 0.0f}, {width, kRoundButtonSize});
    row.AddComponent<engine::Button>();
    Node& plate = Widget(world, "Plate", row, {0.0f, 0.5f}, {kRoundButtonSize * 0.5f, 0.0f}, {kRoundButtonSize, kRoundButtonSize});
    Plate(plate, kRoundButton, kRoundButtonSize * 0.5f);
    Picture(Widget(world, "Icon", plate, kMiddle, {0.0f, 0.0f}, Vec2(kRoundButtonSize * 0.68f)), icon);
    auto& text = Words(Widget(world, "Label", row, {1.0f, 0.5f}, {-labelWidth * 0.5f, 0.0f}, {labelWidth, kRoundButtonSize}),
                       label, 38.0f, kInk, Color(0.0f));
    text.align = engine::TextAlign::Left;
    return row;
}

void BuildSettings(World& world, Node& canvas) {
    const InterfaceArt& art = InterfacePictures();
    // The toggles come out of the gear and go back into it, onto a card over the top row left of
    // the gear, as far as the screen's left edge (over the money and the level while it is open):
    // it keeps within the row, so that nothing of the market is covered while the settings are
    // open. A thumb's slip from one toggle, or from the gear, lands on nothing.
    const float gap = 16.0f;                  // between the card and the gear, and the rows in it
    const float pad = 10.0f;                  // between the card's edge and a row
    const float soundLabel = 118.0f;
    const float vibrationLabel = 172.0f;
    const float rowGap = kButtonGap - 6.0f;
    const float cardHeight = kRoundButtonSize + 2.0f * 8.0f;
    Node& card = world.scene.CreateNode("SettingsCard", &canvas);
    auto& cardRect = card.AddComponent<RectTransform>();
    cardRect.anchorMin = {0.0f, 1.0f};
    cardRect.anchorMax = {1.0f, 1.0f};
    cardRect.pivot = {1.0f, 0.5f};  // it grows out of the gear
    const float right = -(kGearX - kRoundButtonSize * 0.5f - gap);  // from the right edge
    cardRect.sizeDelta = {-(kEdgeMargin + right), cardHeight};
    cardRect.anchoredPosition = {-right, kRoundButtonY};
    Plate(card, kCard, 40.0f);
    card.AddComponent<engine::Button>();  // takes the presses between the toggles

    Node& holder = Widget(world, "Settings", canvas, kTopRight, {kGearX, kRoundButtonY}, {kRoundButtonSize, kRoundButtonSize});
    auto& settings = holder.AddComponent<KestoTemplate::SettingsPanel>();
    card.AddComponent<KestoTemplate::SettingsCard>().settings = &settings;
    const float vibrationWidth = kRoundButtonSize + 8.0f + vibrationLabel;
    const float soundWidth = kRoundButtonSize + 8.0f + soundLabel;
    const float vibrationX = -kRoundButtonSize * 0.5f - gap - pad - vibrationWidth * 0.5f;  // from the gear's middle
    const float soundX = vibrationX - vibrationWidth * 0.5f - rowGap - soundWidth * 0.5f;
    Node& sound = Toggle(world, "SoundButton", holder, soundX, soundLabel, world.texts.Tr(words::kSound), art.soundOn);
    Node& vibration = Toggle(world, "VibrationButton", holder, vibrationX, vibrationLabel, world.texts.Tr(words::kVibration), art.vibrationOn);
    Node& gear = RoundButton(world, "SettingsButton", holder, kMiddle, {0.0f, 0.0f}, kRoundButtonSize, art.gear);
    settings.settingsButton = gear.GetComponent<RectTransform>();
    settings.settingsIcon = gear.FindChild("Icon")->GetComponent<RectTransform>();
    settings.soundButton = sound.GetComponent<RectTransform>();
    settings.vibrationButton = vibration.GetComponent<RectTransform>();
    settings.soundImg = sound.Find("Plate/Icon")->GetComponent<engine::Image>();
    settings.vibrationImg = vibration.Find("Plate/Icon")->GetComponent<engine::Image>();
    settings.soundSprites = {art.soundOn, art.soundOff};
    settings.vibrationSprites = {art.vibrationOn, art.vibrationOff};
    Handle<KestoTemplate::SettingsPanel> self(&settings);
    gear.GetComponent<engine::Button>()->AddListener(settings, [self] {
        if (self) self->OnPressSettingsButton();
    });
    sound.GetComponent<engine::Button>()->AddListener(settings, [self] {
        if (self) self->OnPressSoundButton();
    });
    vibration.GetComponent<engine::Button>()->AddListener(settings, [self] {
        if (self) self->OnPressVibrationButton();
    });
}

void BuildBonusText(World& world, KestoTemplate::UIManager& manager) {
    // Over everything of the market, the coins flying past it included. It grows under the money
    // counter and floats up to sit just below it, over no number: the counter's amount stays
    // readable while it fades.
    Node& layer = Canvas(world, "BonusText", 11);
    const float below = kRoundButtonY - kBackingHeight * 0.5f;  // the counter's foot
    Node& text = Widget(world, "CoinPlusText", layer, kTopLeft, {230.0f, below - 150.0f}, {360.0f, 110.0f});
    Words(text, "", 76.0f, kBonusYellow, kInkOutline);
    text.localScale = Vec3(0.0f);
    text.SetActive(false);
    Node& marker = Widget(world, "CoinPlusTextEnd", layer, kTopLeft, {230.0f, below - 72.0f}, {10.0f, 10.0f});
    manager.coinPlusText = text.GetComponent<engine::Text>();
    manager.coinPlusTextEndPos = marker.GetComponent<RectTransform>();
}

void BuildTutorialPanel(World& world, Node& canvas, KestoTemplate::UIManager& manager) {
    Node& node = FullScreen(world, "TutorialPanel", canvas);
    node.AddComponent<engine::CanvasGroup>();
    auto& panel = node.AddComponent<KestoTemplate::TutorialPanel>();
    panel.instruction = &Words(Widget(world, "Instruction", node, kMiddle, {0.0f, 0.0f}, {900.0f, 120.0f}), "", 64.0f);
    panel.hand = &Picture(Widget(world, "Hand", node, kMiddle, {0.0f, 0.0f}, {200.0f, 200.0f}), InterfacePictures().hand);
    manager.tutorialPanel = &panel;
    panel.Active(false);
}

// One of the end panel's two looks: a card with its title, a face and the button that plays on.
KestoTemplate::EndPanelContainer EndContainer(World& world, Node& panel, KestoTemplate::EndPanel& end, bool success) {
    const InterfaceArt& art = InterfacePictures();
    KestoTemplate::EndPanelContainer c;
    Node& card = Widget(world, success ? "Success" : "Fail", panel, kMiddle, {0.0f, 40.0f}, {820.0f, 880.0f});
    Plate(card, kCard, 60.0f);
    card.SetActive(false);
    Node& title = Widget(world, "Title", card, kTop, {0.0f, 0.0f}, {940.0f, 294.0f});
    auto& ribbon = Picture(title, art.ribbon, success ? Color(0.36f, 0.74f, 0.30f, 0.0f) : Color(0.86f, 0.30f, 0.25f, 0.0f));
    Words(Widget(world, "Words", title, kMiddle, {0.0f, 12.0f}, {700.0f, 120.0f}), world.texts.Tr(success ? words::kWellDone : words::kOhNo), 84.0f);
    Node& face = Widget(world, "Face", card, kMiddle, {0.0f, 40.0f}, {380.0f, 380.0f});
    const auto& faces = success ? art.happyFaces : art.sadFaces;
    c.emojies.assign(std::begin(faces), std::end(faces));
    c.mainEmoji = &Picture(face, faces[0]);
    engine::Button& button = WordButton(world, "Button", card, {0.0f, -300.0f}, world.texts.Tr(success ? words::kNextLevel : words::kTryAgain));
    // The way on, breathing: its word grows and shrinks, and keeps the room it grows into.
    Node& label = *button.node().FindChild("Label");
    label.AddComponent<KestoTemplate::BlinkText>();
    label.GetComponent<engine::Text>()->maxLineWidth =
        button.GetComponent<RectTransform>()->sizeDelta.x / KestoTemplate::BlinkText::kGrownScale;
    c.self = card.GetComponent<RectTransform>();
    c.title = &ribbon;
    c.continueButton = button.GetComponent<RectTransform>();
    Handle<KestoTemplate::EndPanel> self(&end);
    button.AddListener(end, [self] {
        if (self) self->OnPressRestart();
    });
    return c;
}

void BuildEndPanel(World& world, Node& canvas, KestoTemplate::UIManager& manager) {
    Node& node = FullScreen(world, "EndPanel", canvas);
    node.AddComponent<engine::CanvasGroup>();
    Shade(world, "Shade", node, kShade);
    auto& end = node.AddComponent<KestoTemplate::EndPanel>();
    end.success = EndContainer(world, node, end, true);
    end.fail = EndContainer(world, node, end, false);
    manager.endPanel = &end;
    end.Active(false);  // authored hidden, so its shade takes no tap of the first frame
}

void BuildPopUp(World& world, Node& canvas, KestoTemplate::UIManager& manager, InterfaceParts& parts) {
    Node& shade = Shade(world, "PopUpShade", canvas, kShade);
    shade.SetActive(false);
    manager.popUpShade = &shade;
    Node& card = Widget(world, "NewFoodPopUp", canvas, kMiddle, {0.0f, 60.0f}, {820.0f, 1000.0f});
    Plate(card, kCard, 60.0f);
    card.SetActive(false);
    Node& sun = Widget(world, "Sunshine", card, kMiddle, {0.0f, 40.0f}, {780.0f, 780.0f});
    parts.sunShine = &Picture(sun, InterfacePictures().sunshine);
    sun.SetActive(false);
    Node& food = Widget(world, "Food", card, kMiddle, {0.0f, 40.0f}, {360.0f, 360.0f});
    parts.popUpFood = &Picture(food, nullptr);
    food.SetActive(false);
    Node& caption = Widget(world, "Caption", card, kTop, {0.0f, -110.0f}, {780.0f, 140.0f});
    Words(caption, world.texts.Tr(words::kNewFood), 104.0f, {1.0f, 0.62f, 0.16f, 1.0f}, kInkOutline);
    caption.SetActive(false);
    engine::Button& button = WordButton(world, "Continue", card, {0.0f, -380.0f}, world.texts.Tr(words::kContinue));
    button.node().SetActive(false);
    Handle<KestoTemplate::UIManager> self(&manager);
    button.AddListener(manager, [self] {
        if (self) self->ContinueButton();
    });
    parts.popUp = &card;
    parts.caption = &caption;
    parts.continueButton = &button.node();
}

void BuildUprightCard(World& world) {
    Node& canvas = Canvas(world, "TurnUpright", 30);
    auto& upright = canvas.AddComponent<UprightCard>();
    Node& card = Shade(world, "Card", canvas, {0.17f, 0.36f, 0.22f, 1.0f});
    Picture(Widget(world, "Phone", card, kMiddle, {0.0f, 130.0f}, {420.0f, 420.0f}), InterfacePictures().turnPhone);
    Words(Widget(world, "Words", card, kMiddle, {0.0f, -210.0f}, {1000.0f, 200.0f}), world.texts.Tr(words::kTurnUpright), 68.0f).maxLines = 2;
    card.SetActive(false);
    upright.card = &card;
}

}  // namespace

InterfaceParts BuildInterface(World& world, const Tuning& t) {
    InterfaceParts parts;
    Node& hud = Canvas(world, "Canvas", 0);
    // The manager first: it takes the bars as it is made, and registers before any panel starts.
    // The manager first, so that it starts (and subscribes to the level's start) before the panels.
    // Its creation step, which hands the bars to the game manager, runs once the scene is built.
    auto& manager = world.scene.CreateNode("UIManager").AddComponent<KestoTemplate::UIManager>();
    parts.manager = &manager;
    Node& game = BuildGamePanel(world, hud, t, manager, parts);
    BuildDealButton(world, game, t, manager, parts);
    BuildSettings(world, hud);
    BuildBonusText(world, manager);
    BuildTutorialPanel(world, hud, manager);
    BuildMainPanel(world, hud, manager);
    Node& overlay = Canvas(world, "Overlay", 5);
    BuildPopUp(world, overlay, manager, parts);
    BuildEndPanel(world, overlay, manager);
    BuildUprightCard(world);
    return parts;
}

void ConnectInterface(World& world, const InterfaceParts& parts, FoodManager2& board, const Tuning& t) {
    board.button = parts.dealRect;
    board.foodImage = parts.foodImage;
    board.popUpImage = parts.popUp;
    board.foodImagePlacement = parts.popUpFood;
    board.sunShine = parts.sunShine;
    board.text = parts.caption;
    board.continueButton = parts.continueButton;
    // A picture for each kind a reveal shows, and for the next one the icon shows after the last.
    board.foodImages.clear();
    for (int index = 1; index <= FoodManager2::kLastRevealedIndex + 1; ++index) {
        const std::size_t k = static_cast<std::size_t>(index - 1) + FoodManager2::kFirstUnlockedTemplate;
        if (k < t.foods.size()) board.foodImages.push_back(MarketArt().foodPictures[static_cast<int>(t.foods[k])]);
    }
    if (KestoTemplate::UIManager* manager = parts.manager.Get()) {
        std::vector<LockController*> locks;
        world.scene.FindComponents(locks);
        manager->lockList.clear();
        for (LockController* lock : locks) manager->lockList.emplace_back(lock);
    }
}

void BuildTutorial(World& world, const InterfaceParts& /*parts*/) {
    Node& canvas = Canvas(world, "Tutorial", 1);
    auto& tutorial = canvas.AddComponent<TutorialManager>();
    // The first four texts stand where the deal button is, hidden until the last step; the fifth
    // under the button.
    std::array<Handle<Node>, 5> texts;
    for (int k = 0; k < 5; ++k) {
        const float y = k < 4 ? 404.0f : 262.0f;
        Node& text = Widget(world, "Text " + std::to_string(k + 1), canvas, kBottom, {0.0f, y}, {1000.0f, 110.0f});
        auto& instruction = Words(text, world.texts.Tr(words::kTutorial[k]), 48.0f);
        // No line wider than the narrowest phone (980 units across) holds at the top of its pulse:
        // a longer instruction takes two lines.
        instruction.maxLines = 2;
        instruction.maxLineWidth = 980.0f / TutorialManager::kPulseScale;
        text.SetActive(false);
        texts[static_cast<std::size_t>(k)] = &text;
    }
    tutorial.tutorial1Text = texts[0];
    tutorial.tutorial2Text = texts[1];
    tutorial.tutorial3Text = texts[2];
    tutorial.tutorial4Text = texts[3];
    tutorial.tutorial5Text = texts[4];

    using Aim = PointingHand::Aim;
    const Aim aims[5] = {Aim::FullestShelf, Aim::AnotherShelf, Aim::FullestShelf, Aim::Customer, Aim::DealButton};
    std::array<Handle<Node>, 5> hands;
    for (int k = 0; k < 5; ++k) {
        Node& hand = Widget(world, "Hand " + std::to_string(k + 1), canvas, {0.0f, 0.0f}, {0.0f, 0.0f}, {10.0f, 10.0f});
        auto& pointer = hand.AddComponent<PointingHand>();
        pointer.aim = aims[k];
        // The fingertip on the point; the last hand points down at the button from above it.
        Node& picture = Widget(world, "Picture", hand, kMiddle, {0.0f, 0.0f}, {190.0f, 190.0f}, {kHandTipX, kHandTipY});
        Picture(picture, InterfacePictures().hand);
        picture.SetLocalEulerAngles({0.0f, 0.0f, k == 4 ? 160.0f : 20.0f});
        world.tweens.Scale(picture, Vec3(0.86f), 0.45f).SetEase(engine::Ease::InOutQuad).SetLoops(-1, engine::LoopType::Yoyo);
        pointer.picture = &picture;
        hand.SetActive(false);
        hands[static_cast<std::size_t>(k)] = &hand;
    }
    tutorial.SetHands(hands);
    tutorial.TutorialList.assign(texts.begin(), texts.end());
}

}  // namespace content
