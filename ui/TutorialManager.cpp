#include "ui/TutorialManager.h"

#include "engine/World.h"
#include "state/GameManager.h"
#include "ui/UIManager.h"

using engine::Node;

namespace {

void ShowDealButton(bool shown) {
    if (auto* ui = KestoTemplate::UIManager::instance.Get()) ui->ShowDealButton(shown);
}

}  // namespace

void TutorialManager::SetSingletonMono() {
    SingletonDestroyMono<TutorialManager>::SetSingletonMono();
    Tutorial::Register(*this);
}

void TutorialManager::SetHands(const std::array<engine::Handle<Node>, 5>& hands) {
    hand1 = hands[0];
    hand2 = hands[1];
    hand3 = hands[2];
    hand4 = hands[3];
    hand5 = hands[4];
}

Node* TutorialManager::Text(int k) const {
    switch (k) {
        case 1: return tutorial1Text.Get();
        case 2: return tutorial2Text.Get();
        case 3: return tutorial3Text.Get();
        case 4: return tutorial4Text.Get();
        case 5: return tutorial5Text.Get();
        default: return nullptr;
    }
}

Node* TutorialManager::Hand(int k) const {
    switch (k) {
        case 1: return hand1.Get();
        case 2: return hand2.Get();
        case 3: return hand3.Get();
        case 4: return hand4.Get();
        case 5: return hand5.Get();
        default: return nullptr;
    }
}

void TutorialManager::Start() {
    if (!wannaCloseTutorial) NextPhase(kPhaseStart);
    ShowDealButton(wannaCloseTutorial);
}

void TutorialManager::Show(int k) {
    if (Node* text = Text(k)) {
        text->SetActive(true);
        world().tweens.Kill(text->Id());  // a text shown again breathes once, not twice
        world().tweens.Scale(*text, engine::Vec3(kPulseScale), 1.0f).SetLoops(-1, engine::LoopType::Yoyo);
    }
    if (Node* hand = Hand(k)) hand->SetActive(true);
}

void TutorialManager::Hide(int k) {
    if (Node* text = Text(k)) {
        // A hidden text stops breathing: its endless loop would otherwise run on for the scene's life.
        world().tweens.Kill(text->Id());
        text->localScale = engine::Vec3(1.0f);
        text->SetActive(false);
    }
    if (Node* hand = Hand(k)) hand->SetActive(false);
}

void TutorialManager::NextPhase(int phaseNumber) {
    const KestoTemplate::GameManager* game = KestoTemplate::GameManager::instance.Get();
    if (game && game->money != 0) {
        CloseAllTutorialObjects();
        return;
    }
    switch (phaseNumber) {
        case kPhaseStart: Show(1); break;
        case kPhaseSelected:
            if (tutorialIndex <= 0) {
                tutorialIndex += 1;
                Hide(1);
                Show(2);
            } else if (tutorialIndex == 1) {
                tutorialIndex = 2;
                Hide(3);
                Show(4);
            }
            break;
        case kPhaseMoved:
            Hide(2);
            Show(3);
            break;
        case kPhaseMovedAgain:
            Hide(3);
            Show(4);
            break;
        case kPhaseHandedOver:
            ShowDealButton(true);
            Hide(4);
            Show(5);
            break;
        default: break;
    }
}

void TutorialManager::CloseAllTutorialObjects() {
    wannaCloseTutorial = true;
    for (int k = 1; k <= 5; ++k)
        if (Node* hand = Hand(k)) hand->SetActive(false);
    for (int k = 1; k <= 5; ++k)
        if (Node* text = Text(k)) text->SetActive(false);
    for (int k = 1; k <= 5; ++k)
        if (Node* text = Text(k)) {
            world().tweens.Kill(text->Id());
            text->localScale = engine::Vec3(1.0f);
        }
}
