#include "ui/Panel.h"

#include <string>

#include "engine/World.h"
#include "state/GameManager.h"
#include "state/LevelManager.h"
#include "ui/WidgetTweens.h"

namespace KestoTemplate {

using engine::Handle;
using engine::Vec3;

void Panel::Active(bool isActive) {
    if (engine::CanvasGroup* g = group()) g->alpha = isActive ? 1.0f : 0.0f;
    node().SetActive(isActive);
}

void Panel::ActiveSmooth(bool isActive, float duration, std::function<void()> onComplete) {
    engine::CanvasGroup* g = group();
    if (isActive) node().SetActive(true);
    if (!g) {
        // Nothing to fade: the end state at once.
        if (!isActive) node().SetActive(false);
        if (onComplete) onComplete();
        return;
    }
    Handle<Panel> self(this);
    FadeGroup(world(), *g, isActive ? 1.0f : 0.0f, duration).OnComplete([self, isActive, onComplete] {
        if (!self) return;
        if (!isActive) self->node().SetActive(false);
        if (onComplete) onComplete();
    });
}

void MainPanel::Start() {
    const GameManager* game = GameManager::instance.Get();
    // TRANSLATORS: the level's number in big capitals on the panel shown as the level starts (%d is
    // the number); room: one line of about 10 capitals
    if (engine::Text* text = levelText.Get()) text->text = world().texts.Tr("LEVEL %d", game ? game->level : 1);
    if (engine::Text* text = moneyText.Get()) text->text = std::to_string(game ? game->money : 0);
}

engine::Text* GamePanel::moneyText() const {
    engine::RectTransform* panel = coinPanelRect.Get();
    engine::Node* amount = panel ? panel->node().Child(1) : nullptr;
    engine::Node* text = amount ? amount->Child(0) : nullptr;
    return text ? text->GetComponent<engine::Text>() : nullptr;
}

engine::Button* GamePanel::restartButton() const {
    engine::RectTransform* rect = restartButtonRect.Get();
    return rect ? rect->GetComponent<engine::Button>() : nullptr;
}

void GamePanel::Start() {
    Handle<GamePanel> self(this);
    if (engine::Button* button = restartButton())
        button->AddListener(*this, [self] {
            if (self) self->OnClickRestartButton();
        });
    const GameManager* game = GameManager::instance.Get();
    // TRANSLATORS: the level's number in the top row during play (%d is the number); room: one line
    // of about 11 letters
    if (engine::Text* text = levelText.Get()) text->text = world().texts.Tr("Level %d", game ? game->level : 1);
    if (game) ShowMoney(game->money);
}

void GamePanel::Update() {
    // A running count writes the number itself; the plain refresh waits until it has ended.
    const GameManager* game = GameManager::instance.Get();
    if (game && !tween.IsActive()) ShowMoney(game->money);
    if (world().input.KeyWentDown(kFailKey)) {
        if (LevelManager* level = LevelManager::instance.Get()) level->Fail();
    }
}

void GamePanel::ShowMoney(int amount) {
    shownMoney_ = amount;
    if (engine::Text* text = moneyText()) text->text = std::to_string(amount);
}

void GamePanel::SetMoney(float to, float duration) {
    tween.Kill();
    engine::TweenManager& tweens = world().tweens;
    if (engine::RectTransform* panel = coinPanelRect.Get()) {
        // An earlier pulse ends first, back at rest: a pulse that began mid-pulse would otherwise
        // come back to that larger size, and coins landing 0.1 s apart would leave the panel big.
        tweens.Complete(panel->node().Id());
        tweens.Scale(panel->node(), Vec3(1.2f), duration * 0.5f).SetEase(engine::Ease::Linear).SetLoops(2, engine::LoopType::Yoyo);
    }
    const float from = static_cast<float>(ShownMoney());
    Handle<GamePanel> self(this);
    auto value = std::make_shared<float>(from);
    const auto write = [self](float amount) {
        if (self) self->ShowMoney(static_cast<int>(amount));
    };
    tween = tweens
                .To(
                    Id(), [value] { return *value; },
                    [value, write](float amount) {
                        *value = amount;
                        write(amount);
                    },
                    to, duration)
                .OnComplete([write, to] { write(to); });
}

void GamePanel::AddMoney(int amount) {
    inGameCurrency = ShownMoney();
    SetMoney(static_cast<float>(inGameCurrency + amount), 0.3f);
}

void GamePanel::OnClickRestartButton() {
    if (GameManager* game = GameManager::instance.Get()) game->RestartScene();
}

void EndPanel::Success() {
    activePanel = success;
    Appear(0.5f);
}

void EndPanel::Fail() {
    activePanel = fail;
    Appear(0.5f);
}

void EndPanel::Appear(float duration) {
    engine::World& w = world();
    const int drawn = w.random.Range(0, 4);
    if (engine::Image* face = activePanel.mainEmoji.Get())
        if (drawn < static_cast<int>(activePanel.emojies.size())) face->sprite = activePanel.emojies[static_cast<std::size_t>(drawn)];
    if (engine::Image* title = activePanel.title.Get()) FadeImage(w, *title, 1.0f, duration);
    engine::RectTransform* button = activePanel.continueButton.Get();
    if (button) button->node().localScale = Vec3(0.0f);
    if (engine::RectTransform* self = activePanel.self.Get()) self->node().SetActive(true);
    if (button) w.tweens.Scale(button->node(), Vec3(1.0f), duration).SetEase(engine::Ease::OutBack);
}

void EndPanel::OnPressRestart() {
    if (GameManager* game = GameManager::instance.Get()) game->RestartScene();
}

void BlinkText::Start() {
    engine::TweenManager& tweens = world().tweens;
    if (fadeOut) {
        if (engine::Text* text = GetComponent<engine::Text>())
            FadeText(world(), *text, 0.3f, 1.0f).SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Yoyo);
        return;
    }
    if (auto* rect = GetComponent<engine::RectTransform>()) rect->pivot = {0.5f, 0.5f};
    tweens.Scale(node(), Vec3(kGrownScale), 1.0f).SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Yoyo);
}

}  // namespace KestoTemplate
