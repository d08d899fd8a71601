#pragma once
// The settings: a gear button. A press spins the gear and slides the sound and vibration toggles
// out of it; the next press spins it back and tucks them away. Each toggle flips its setting,
// stores it at once and shows its on or off icon; the sound toggle also tells the named sound
// library. Closed toggles have no size, so they cannot be pressed.

#include "engine/Component.h"
#include "engine/Graphics.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/Ui.h"

namespace KestoTemplate {

struct SettingsSprite {
    engine::TextureRef on;
    engine::TextureRef off;
};

class SettingsPanel : public engine::Component {
public:
    engine::Handle<engine::RectTransform> settingsIcon;
    engine::Handle<engine::RectTransform> settingsButton;
    engine::Handle<engine::RectTransform> soundButton;
    engine::Handle<engine::RectTransform> vibrationButton;
    engine::Handle<engine::Image> soundImg;
    engine::Handle<engine::Image> vibrationImg;
    SettingsSprite soundSprites;
    SettingsSprite vibrationSprites;

    void OnPressSettingsButton();
    void OnPressSoundButton();
    void OnPressVibrationButton();
    void AppearSettings(float duration);
    void DisappearSettings(float duration);

    bool IsOpen() const { return isOpen; }
    // Where the sound toggle stands while open: its place as the scene authored it.
    engine::Vec2 SoundOpenPosition() const { return soundStartPos; }

protected:
    void Start() override;

private:
    // One toggle's slide, growth and icon fade, to `position`, `scale` and `alpha`.
    void MoveToggle(engine::RectTransform* button, engine::Image* icon, engine::Vec2 position, float scale, float alpha,
                    engine::Ease scaleEase, float duration);

    engine::Vec2 soundStartPos{0.0f};
    engine::Vec2 vibrationStartPos{0.0f};
    bool isOpen = false;
    engine::Tween activeTween;
    [[maybe_unused]] engine::Tween activeScaleTween;
    [[maybe_unused]] engine::Tween activePositionTween;
};

}  // namespace KestoTemplate
