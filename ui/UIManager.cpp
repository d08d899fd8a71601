#include "ui/UIManager.h"

#include "board/FoodManager2.h"
#include "customers/LockController.h"
#include "engine/World.h"
#include "state/GameEvents.h"
#include "state/GameManager.h"
#include "state/LevelManager.h"
#include "ui/SettingsPanel.h"
#include "ui/WidgetTweens.h"

namespace KestoTemplate {

using engine::Ease;
using engine::Handle;
using engine::Node;
using engine::Vec2;
using engine::Vec3;

namespace {

const engine::Color kTintAffordable{0.0f, 1.0f, 0.0f, 1.0f};
const engine::Color kTintTooDear{1.0f, 1.0f, 1.0f, 1.0f};
const engine::Color kBonusYellow{1.0f, 1.0f, 0.0f, 1.0f};

}  // namespace

void UIManager::Awake() {
    if (!instance) instance = this;
    if (auto* game = GameManager::instance.Get()) game->AttachSliders(foodSlider.Get(), customerSlider.Get());
}

void UIManager::Start() {
    if (GamePanel* panel = gamePanel.Get()) panel->Active(true);
    if (EndPanel* panel = endPanel.Get()) panel->Active(false);
    if (TutorialPanel* panel = tutorialPanel.Get()) panel->Active(false);

    Handle<UIManager> self(this);
    if (LevelManager* level = LevelManager::instance.Get()) {
        level->startEvent.AddListener(*this, [self] {
            if (self) self->StartGame();
        });
        level->endGameEvent.AddListener(*this, [self](bool success) {
            if (self) self->EndGame(success);
        });
    }
    GameEvents::Listen(GameEvent::Paid, *this, [self](int amount) {
        if (self) self->HandleCoinPlusText(amount);
    });
    GameEvents::Listen(GameEvent::NewFood, *this, [self](int) {
        if (self) self->ChangeFoodSprite();
    });
    GameEvents::Listen(GameEvent::MoneyChanged, *this, [self](int money) {
        if (!self) return;
        // The counter counts from what it shows to the new money; the locks follow shortly.
        if (GamePanel* panel = self->gamePanel.Get()) panel->AddMoney(money - panel->ShownMoney());
        self->world().routines.Start(self.Get(), self->LockPanelsControl());
    });
    if (const GameManager* game = GameManager::instance.Get()) promisedSeen_ = game->Promised();

    SetFoodSpriteOnStart();
    if (engine::Text* text = coinPlusText.Get())
        if (auto* rect = text->GetComponent<engine::RectTransform>())
            coinPlusTextStartPos = Vec3(rect->anchoredPosition, 0.0f);
    const auto parts = PopUpParts();
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i]) popUpScales_[i] = parts[i]->localScale;
    if (Node* shade = popUpShade.Get())
        if (const auto* image = shade->GetComponent<engine::Image>()) shadeAlpha_ = image->color.a;
    world().routines.Start(this, LockPanelsControl());
}

void UIManager::Update() {
    // A purchase promises its price away at the tap: a lock that money no longer covers turns
    // white before the next tap can reach it.
    const GameManager* game = GameManager::instance.Get();
    if (!game) return;
    if (game->Promised() > promisedSeen_) TintLocks();
    promisedSeen_ = game->Promised();
    if (world().input.KeyWentDown(kCloseKey)) CloseWhatIsOpen();
}

void UIManager::CloseWhatIsOpen() {
    // The end panel goes only by its own button, which starts the level again.
    if (const EndPanel* end = endPanel.Get(); end && end->node().ActiveInHierarchy()) return;
    const engine::Ui& ui = world().ui;
    auto press = [&ui](Node* node) {
        engine::Button* button = node ? node->GetComponent<engine::Button>() : nullptr;
        const auto* rect = node ? node->GetComponent<engine::RectTransform>() : nullptr;
        if (button && rect && ui.ButtonAt(ui.ScreenRect(*rect).Center()) == button) button->Click();
    };
    // The pop-up first: it lies over everything else, and until its continue shows, nothing closes.
    const FoodManager2* board = FoodManager2::Instance();
    if (board && board->popUpImage && board->popUpImage->ActiveInHierarchy()) {
        press(board->continueButton.Get());
        return;
    }
    if (auto* settings = world().scene.FindComponent<SettingsPanel>(); settings && settings->IsOpen() && settings->settingsButton)
        press(&settings->settingsButton->node());
}

void UIManager::StartGame() {
    if (GamePanel* panel = gamePanel.Get()) panel->ActiveSmooth(true, 0.5f);
    if (MainPanel* panel = mainPanel.Get()) panel->ActiveSmooth(false, 0.5f);
}

void UIManager::EndGame(bool success) {
    EndPanel* end = endPanel.Get();
    if (end) end->ActiveSmooth(true, 0.5f);
    if (GamePanel* panel = gamePanel.Get()) panel->ActiveSmooth(false, 0.5f);
    if (!end) return;
    if (success)
        end->Success();
    else
        end->Fail();
}

engine::TextureRef UIManager::NextFoodPicture(int foodIndex) const {
    const FoodManager2* board = FoodManager2::Instance();
    if (!board || board->foodImages.empty() || foodIndex < 0) return nullptr;
    const std::size_t last = board->foodImages.size() - 1;
    return board->foodImages[std::min(static_cast<std::size_t>(foodIndex), last)];
}

void UIManager::SetFoodSpriteOnStart() {
    const GameManager* game = GameManager::instance.Get();
    const FoodManager2* board = FoodManager2::Instance();
    if (!game || !board) return;
    if (engine::Image* icon = board->foodImage.Get()) icon->sprite = NextFoodPicture(game->createFoodIndex);
}

void UIManager::ShowDealButton(bool shown) {
    if (Node* button = dealButton.Get()) button->SetActive(shown);
    if (Node* picture = dealButtonImage.Get()) picture->SetActive(shown);
}

std::array<Node*, 5> UIManager::PopUpParts() const {
    const FoodManager2* board = FoodManager2::Instance();
    if (!board) return {};
    auto nodeOf = [](const auto& handle) -> Node* { return handle ? &handle->node() : nullptr; };
    return {board->popUpImage.Get(), nodeOf(board->foodImagePlacement), nodeOf(board->sunShine), board->text.Get(),
            board->continueButton.Get()};
}

void UIManager::ChangeFoodSprite() {
    GameManager* game = GameManager::instance.Get();
    FoodManager2* board = FoodManager2::Instance();
    if (!game || !board) return;
    const int index = game->createFoodIndex;
    world().log.Info("the food index is now " + std::to_string(index));
    if (index > FoodManager2::kLastRevealedIndex) return;
    game->foodSliderIncreaseAmount -= 0.02f;
    if (game->foodSliderIncreaseAmount <= 0.0f) game->foodSliderIncreaseAmount = 0.02f;
    if (engine::Image* icon = board->foodImage.Get()) icon->sprite = NextFoodPicture(index);
    ShowDealButton(false);

    // The entrance starts afresh: whatever an earlier reveal or close still had running stops.
    engine::TweenManager& tweens = world().tweens;
    const auto parts = PopUpParts();
    for (Node* part : parts)
        if (part) {
            tweens.Kill(part->Id());
            part->localScale = Vec3(0.0f);
        }
    if (engine::Image* picture = board->foodImagePlacement.Get())
        if (engine::TextureRef joined = board->PictureJoiningAt(index)) picture->sprite = joined;
    if (Node* shade = popUpShade.Get()) {
        shade->SetActive(true);
        if (auto* image = shade->GetComponent<engine::Image>()) {
            world().tweens.Kill(image->Id());
            image->color.a = 0.0f;
            FadeImage(world(), *image, shadeAlpha_, 0.3f);
        }
    }

    RevealStep(0);
}

void UIManager::RevealStep(int step) {
    FoodManager2* board = FoodManager2::Instance();
    const auto parts = PopUpParts();
    if (!board || step >= static_cast<int>(parts.size())) return;
    Node* part = parts[static_cast<std::size_t>(step)];
    if (!part) {
        RevealStep(step + 1);
        return;
    }
    part->SetActive(true);
    engine::TweenManager& tweens = world().tweens;
    if (step == 1) GameEvents::Raise(GameEvent::NewFoodShown);
    if (step == 2)
        tweens.Rotate(*part, {0.0f, 0.0f, -360.0f}, 5.0f, engine::RotateMode::FullTurns).SetLoops(-1, engine::LoopType::Restart);
    Handle<UIManager> self(this);
    tweens.Scale(*part, popUpScales_[static_cast<std::size_t>(step)], 0.3f).SetEase(Ease::OutBack).OnComplete([self, step] {
        if (self) self->RevealStep(step + 1);
    });
}

void UIManager::ContinueButton() {
    const auto parts = PopUpParts();
    engine::TweenManager& tweens = world().tweens;
    if (Node* caption = parts[3]) tweens.Scale(*caption, Vec3(0.0f), 0.2f).SetEase(Ease::InBack).SetDelay(0.25f);
    GameEvents::Raise(GameEvent::ButtonPressed);
    Node* popUp = parts[0];
    if (!popUp) return;
    Handle<UIManager> self(this);
    tweens.Scale(*popUp, Vec3(0.0f), 0.3f).SetEase(Ease::InBack).SetDelay(0.75f).OnComplete([self] {
        if (self) self->FinishClose();
    });
}

void UIManager::FinishClose() {
    const auto parts = PopUpParts();
    for (Node* part : parts)
        if (part) part->SetActive(false);
    engine::TweenManager& tweens = world().tweens;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (Node* part = parts[i]) {
            tweens.Kill(part->Id());  // the sunshine's spin ends with the pop-up
            part->localScale = popUpScales_[i];
        }
    if (Node* shade = popUpShade.Get()) shade->SetActive(false);
    ShowDealButton(true);
}

void UIManager::HandleCoinPlusText(int value) {
    engine::Text* text = coinPlusText.Get();
    if (!text) return;
    // A payment close behind the last starts the text afresh: the earlier one's grow, float, fade
    // and reset stop here, so none of them hides or dims this one.
    ResetCoinPlusText(*text);
    text->text = "+ " + std::to_string(value);
    Node& node = text->node();
    node.SetActive(true);
    Handle<UIManager> self(this);
    Handle<engine::Text> bonus(text);
    world().tweens.Scale(node, Vec3(1.5f), 0.4f).OnComplete([self, bonus] {
        engine::Text* shown = bonus.Get();
        if (!self || !shown) return;
        engine::World& w = shown->world();
        FadeText(w, *shown, 0.0f, 0.65f);
        auto* rect = shown->GetComponent<engine::RectTransform>();
        const engine::RectTransform* marker = self->coinPlusTextEndPos.Get();
        if (!rect || !marker) return;
        MoveAnchored(w, *rect, marker->anchoredPosition, 0.75f).OnComplete([self, bonus] {
            engine::Text* done = bonus.Get();
            if (!self || !done) return;
            self->ResetCoinPlusText(*done);
            done->node().SetActive(false);
        });
    });
}

void UIManager::ResetCoinPlusText(engine::Text& text) {
    engine::TweenManager& tweens = world().tweens;
    tweens.Kill(text.node().Id());
    tweens.Kill(text.Id());
    text.color = kBonusYellow;
    text.node().localScale = Vec3(0.0f);
    if (auto* place = text.GetComponent<engine::RectTransform>()) {
        tweens.Kill(place->Id());
        place->anchoredPosition = Vec2(coinPlusTextStartPos);
    }
}

engine::Routine UIManager::LockPanelsControl() {
    Handle<UIManager> self(this);
    return engine::Routine().Wait(0.1).Then([self] {
        if (self) self->TintLocks();
    });
}

void UIManager::TintLocks() {
    const GameManager* game = GameManager::instance.Get();
    const int spendable = game ? game->Spendable() : 0;
    for (const auto& handle : lockList) {
        LockController* lock = handle.Get();
        if (!lock || !lock->node().ActiveSelf()) continue;
        lock->SetTint(lock->lockCost > spendable ? kTintTooDear : kTintAffordable);
    }
}

}  // namespace KestoTemplate
