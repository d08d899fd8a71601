#pragma once
// The interface manager: it owns the panels of the game screen and switches them on the level's
// start and end, and it gives the feedback of play. When the food bar fills, a pop-up grows in,
// step by step, with the food kind that has just come; its continue button closes it. Each payment
// shows a "+ amount" that grows, floats to the money counter and fades. The locks are tinted green
// while the money not yet promised covers their price and white while it does not, 0.1 s after
// every change of money (at once when a purchase promises money away, so that a green lock never
// refuses). It also keeps the next-food icon of the food bar in step with the food index. The
// Escape key closes what is open as a press on its own close would: the pop-up by its continue
// button, else the settings by the gear; on the end panel, or with nothing open, it does nothing.
//
// Everything it acts on is scene data, handed over by the scene's builder; the board holds the
// pop-up's parts and the pictures of the food kinds.

#include <array>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphics.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Ui.h"
#include "ui/Panel.h"

class LockController;

namespace KestoTemplate {

class UIManager : public engine::Component {
public:
    engine::Handle<MainPanel> mainPanel;
    engine::Handle<GamePanel> gamePanel;
    engine::Handle<EndPanel> endPanel;
    engine::Handle<TutorialPanel> tutorialPanel;
    engine::Handle<engine::ProgressBar> foodSlider;
    engine::Handle<engine::ProgressBar> customerSlider;
    engine::Handle<engine::Text> coinPlusText;
    engine::Vec3 coinPlusTextStartPos{0.0f};
    engine::Handle<engine::RectTransform> coinPlusTextEndPos;
    engine::Handle<engine::Node> dealButton;
    engine::Handle<engine::Node> dealButtonImage;
    std::vector<engine::Handle<LockController>> lockList;
    // The dim, tap-taking shade behind the new-food pop-up, shown from the reveal's start to the
    // end of its close.
    engine::Handle<engine::Node> popUpShade;

    static inline engine::Handle<UIManager> instance;

    // The hardware key that closes what is open.
    static constexpr const char* kCloseKey = "Escape";

    void StartGame();
    void EndGame(bool success);

    void SetFoodSpriteOnStart();
    void ChangeFoodSprite();
    void ContinueButton();
    void HandleCoinPlusText(int value);
    engine::Routine LockPanelsControl();

    // Shows or hides the deal button with its picture.
    void ShowDealButton(bool shown);
    // The picture the next-food icon shows for a food index: the next kind to come, or the last
    // picture there is once the index has passed them all.
    engine::TextureRef NextFoodPicture(int foodIndex) const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // The bonus text at rest, as each showing ends: opaque yellow, no size, at its start, nothing running on it.
    void ResetCoinPlusText(engine::Text& text);
    // The pop-up's parts in the order the reveal grows them: the pop-up, the food picture, the
    // sunshine, the caption and the continue button.
    std::array<engine::Node*, 5> PopUpParts() const;
    // The reveal grows one part after the other; the close ends by putting everything away.
    void RevealStep(int step);
    void FinishClose();
    void TintLocks();
    // Presses the close of whatever is open, where a press at its middle would reach it.
    void CloseWhatIsOpen();

    std::array<engine::Vec3, 5> popUpScales_{};  // as authored, noted once at the start
    float shadeAlpha_ = 0.6f;  // the shade's opacity as authored
    int promisedSeen_ = 0;
};

}  // namespace KestoTemplate
