#include "ui/TutorialBase.h"

#include "engine/Store.h"
#include "engine/World.h"
#include "ui/UIManager.h"
#include "ui/WidgetTweens.h"

namespace KestoTemplate {

using engine::Ease;
using engine::LoopType;
using engine::Vec3;

namespace {

TutorialPanel* SharedPanel() {
    UIManager* ui = UIManager::instance.Get();
    return ui ? ui->tutorialPanel.Get() : nullptr;
}

}  // namespace

int TutorialBase::GetCount() const { return world().store.GetInt(playerPrefs, 0); }

void TutorialBase::Construct(std::string _playerPrefs, int _count) {
    playerPrefs = std::move(_playerPrefs);
    // Shown often enough: the tutorial goes at once, though the panel is still set up below.
    if (GetCount() >= _count) world().DestroyImmediate(this);
    TutorialPanel* panel = SharedPanel();
    if (!panel) return;
    engine::Image* hand = panel->hand.Get();
    engine::Text* text = panel->instruction.Get();
    handRect = hand ? hand->GetComponent<engine::RectTransform>() : nullptr;
    textRect = text ? text->GetComponent<engine::RectTransform>() : nullptr;
    instructionText = text;
    if (hand) {
        hand->node().localScale = Vec3(1.0f);
        hand->color = engine::Color(1.0f);
    }
    if (text) {
        text->node().localScale = Vec3(1.0f);
        text->color = engine::Color(1.0f);
    }
}

void TutorialBase::Activate() {
    if (TutorialPanel* panel = SharedPanel()) panel->ActiveSmooth(true, 0.5f);
}

void TutorialBase::Deactivate() {
    engine::TweenManager& tweens = world().tweens;
    if (textRect) tweens.Kill(textRect->node().Id());
    if (handRect) tweens.Kill(handRect->node().Id());
    world().store.SetInt(playerPrefs, GetCount() + 1);
    engine::Handle<TutorialBase> self(this);
    if (TutorialPanel* panel = SharedPanel())
        panel->ActiveSmooth(false, 0.5f, [self] {
            if (self) self->world().Destroy(self.Get());
        });
}

void TutorialSample::Awake() { Construct(kPlayerPrefs, 1); }

void TutorialSample::Start() { ShowTutorial(); }

void TutorialSample::ShowTutorial() {
    if (textRect) textRect->anchoredPosition = {0.0f, -250.0f};
    if (handRect) {
        handRect->anchoredPosition = {0.0f, -500.0f};
        handRect->node().SetEulerAngles({0.0f, 0.0f, 30.0f});
    }
    // TRANSLATORS: the sample tutorial's instruction, in capitals across the middle of the screen;
    // room: one line of about 21 capitals
    if (instructionText) instructionText->text = world().texts.Tr("TAP & HOLD TO CONTROL");
    engine::TweenManager& tweens = world().tweens;
    if (textRect) tweens.Scale(textRect->node(), Vec3(1.1f), 2.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    if (handRect) {
        engine::Node& hand = handRect->node();
        tween = tweens.Sequence()
                    .Append(tweens.Scale(hand, Vec3(1.2f), 0.3f).SetEase(Ease::Linear))
                    .Append(tweens.Scale(hand, Vec3(0.8f), 0.5f).SetEase(Ease::Linear))
                    .AppendInterval(1.5f)
                    .SetLoops(-1, LoopType::Restart);
    }
    Activate();
}

void TutorialSample::KillTutorial() {
    killed = true;
    tween.Kill();
    Deactivate();
}

}  // namespace KestoTemplate
