#pragma once
// The panels of the game screen. Every panel sits on a node of its own that carries a group opacity;
// it is shown or hidden at once (the opacity and the node's active flag together) or with a fade of
// that opacity. A faded show switches the node on first; a faded hide switches it off when the fade
// ends. Earlier fades are not stopped, so a show issued during a hide still ends hidden.
//
// The main panel greets the player before play, the game panel is the HUD (the money counter with
// its count, the level caption and the restart button), the end panel closes a level with one of
// its two containers, and the tutorial panel is the shared frame of the counted instruction
// overlays.

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/Ui.h"

namespace KestoTemplate {

class Panel : public engine::Component {
public:
    // The group opacity on this panel's own node, looked up on each access.
    engine::CanvasGroup* group() const { return GetComponent<engine::CanvasGroup>(); }

    void Active(bool isActive);
    void ActiveSmooth(bool isActive, float duration, std::function<void()> onComplete = nullptr);
};

class MainPanel : public Panel {
public:
    engine::Handle<engine::Text> levelText;
    engine::Handle<engine::Text> moneyText;

protected:
    void Start() override;
};

class GamePanel : public Panel {
public:
    // The hardware key that fails the level while the game panel plays.
    static constexpr const char* kFailKey = "H";

    engine::Handle<engine::RectTransform> coinPanelRect;
    engine::Handle<engine::RectTransform> restartButtonRect;
    engine::Handle<engine::Text> levelText;
    int inGameCurrency = 0;
    engine::Tween tween;

    // The text on the first child of the second child of the money panel.
    engine::Text* moneyText() const;
    engine::Button* restartButton() const;

    void SetMoney(float to, float duration);
    void AddMoney(int amount);
    // The number the money text shows now, as every step of a count and every refresh set it:
    // a count counts on from it.
    int ShownMoney() const { return shownMoney_; }

protected:
    void Start() override;
    void Update() override;

private:
    void OnClickRestartButton();
    // Shows `amount` in the money text and keeps it as the number shown.
    void ShowMoney(int amount);
    int shownMoney_ = 0;
};

// One look of the end panel: five or more faces, the face shown, the container itself, its title
// (faded in) and its button (popped in).
struct EndPanelContainer {
    std::vector<engine::TextureRef> emojies;
    engine::Handle<engine::Image> mainEmoji;
    engine::Handle<engine::RectTransform> self;
    engine::Handle<engine::Image> title;
    engine::Handle<engine::RectTransform> continueButton;
};

class EndPanel : public Panel {
public:
    EndPanelContainer success;
    EndPanelContainer fail;

    void Success();
    void Fail();
    void OnPressRestart();

    // The container chosen last (empty before a level has ended).
    const EndPanelContainer& ActivePanel() const { return activePanel; }

private:
    void Appear(float duration);
    EndPanelContainer activePanel;
};

class TutorialPanel : public Panel {
public:
    engine::Handle<engine::Text> instruction;
    engine::Handle<engine::Image> hand;
};

// Makes a caption pulse for as long as it exists: its opacity breathes down to 0.3 (fadeOut), or
// it grows to 1.2 times its size and back about its centre.
class BlinkText : public engine::Component {
public:
    // How large a caption that does not fade grows, at the top of each breath.
    static constexpr float kGrownScale = 1.2f;

    bool fadeOut = false;

protected:
    void Start() override;
};

// A rectangle that draws nothing and still takes touches: the shield of a full-screen panel.
class NonDrawingGraphic : public engine::EmptyGraphic {};

}  // namespace KestoTemplate
