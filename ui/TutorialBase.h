#pragma once
// Counted instruction overlays: a tutorial of this kind drives the interface's shared tutorial
// panel (its hand and its instruction), fades it in, and when it ends fades it out, counts one
// more showing in the store under its own key and removes itself. A tutorial whose key has reached
// its allowed number of showings removes itself as soon as it is made.
//
// The one concrete tutorial asks the player to tap and hold; the market does not place it (nothing
// in the market would end it), so it lives in a scene of its own.

#include <string>

#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/Ui.h"
#include "ui/Panel.h"

namespace KestoTemplate {

class TutorialBase : public Panel {
protected:
    void Construct(std::string _playerPrefs, int _count);
    void Activate();
    void Deactivate();

    engine::Handle<engine::RectTransform> handRect;
    engine::Handle<engine::RectTransform> textRect;
    engine::Handle<engine::Text> instructionText;

private:
    int GetCount() const;
    std::string playerPrefs;
};

class TutorialSample : public TutorialBase {
public:
    // The store key that counts this tutorial's showings.
    static constexpr const char* kPlayerPrefs = "tutorial-sample";

protected:
    void Awake() override;
    void Start() override;

private:
    void ShowTutorial();
    void KillTutorial();
    bool killed = false;
    engine::Tween tween;
};

}  // namespace KestoTemplate
