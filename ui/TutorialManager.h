#pragma once
// The guided first game. While the player's money is zero, five instruction texts and five pointing
// hands lead through the first moves one pair at a time: pick up a run, put it on another shelf,
// pick it up again, hand it to a customer, deal. The board and the customers report each move by
// its phase number (1 a select, 2 an accepted move, 4 an accepted hand-over); the first report
// that finds money closes the tutorial for the rest of the scene, and so does a deal. The deal
// button stays hidden until the last step. Nothing of it is stored: money is, so a player who has
// earned some never sees it again.

#include <array>
#include <vector>

#include "board/Tutorial.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "state/Singleton.h"

class TutorialManager : public SingletonDestroyMono<TutorialManager>, public Tutorial {
public:
    // How large a shown instruction grows, at the top of each pulse.
    static constexpr float kPulseScale = 1.3f;

    bool wannaCloseTutorial = false;
    engine::Handle<engine::Node> tutorial1Text;
    engine::Handle<engine::Node> tutorial2Text;
    engine::Handle<engine::Node> tutorial3Text;
    engine::Handle<engine::Node> tutorial4Text;
    engine::Handle<engine::Node> tutorial5Text;
    int tutorialIndex = 0;
    std::vector<engine::Handle<engine::Node>> TutorialList;

    bool WannaCloseTutorial() const override { return wannaCloseTutorial; }
    void NextPhase(int phaseNumber) override;
    void CloseAllTutorialObjects() override;

    // The five hands, set by the scene's builder.
    void SetHands(const std::array<engine::Handle<engine::Node>, 5>& hands);
    // Text and hand k, from 1 to 5.
    engine::Node* Text(int k) const;
    engine::Node* Hand(int k) const;

protected:
    void SetSingletonMono() override;
    void Start() override;

private:
    void Show(int k);  // text k with its pulse, and hand k
    void Hide(int k);
    engine::Handle<engine::Node> hand1;
    engine::Handle<engine::Node> hand2;
    engine::Handle<engine::Node> hand3;
    engine::Handle<engine::Node> hand4;
    engine::Handle<engine::Node> hand5;
};
