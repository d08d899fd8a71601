#include "ui/SettingsPanel.h"

#include "engine/Node.h"
#include "engine/World.h"
#include "state/DataManager.h"
#include "ui/WidgetTweens.h"

// The named sound library follows the sound setting; it is part of the game where it is built in.
#if __has_include("audio/SoundLibrary.h")
#include "audio/SoundLibrary.h"
#define GG_SOUND_LIBRARY 1
#endif

namespace KestoTemplate {

using engine::Ease;
using engine::Vec2;
using engine::Vec3;

namespace {

void ShowSetting(engine::Image* icon, const SettingsSprite& sprites, bool on) {
    if (icon) icon->sprite = on ? sprites.on : sprites.off;
}

void TellSoundLibrary(bool soundOn) {
#ifdef GG_SOUND_LIBRARY
    if (SoundLibrary* library = SoundLibrary::instance.Get()) library->AllSound(!soundOn);
#else
    (void)soundOn;
#endif
}

}  // namespace

void SettingsPanel::Start() {
    if (soundButton) soundStartPos = soundButton->anchoredPosition;
    if (vibrationButton) vibrationStartPos = vibrationButton->anchoredPosition;
    if (vibrationButton) vibrationButton->node().localScale = Vec3(0.0f);
    if (soundButton) soundButton->node().localScale = Vec3(0.0f);
    const Vec2 closed = settingsButton ? settingsButton->anchoredPosition : Vec2(0.0f);
    if (soundButton) soundButton->anchoredPosition = closed;
    if (vibrationButton) vibrationButton->anchoredPosition = closed;
    const DataManager* data = DataManager::instance.Get();
    ShowSetting(soundImg.Get(), soundSprites, !data || data->sound);
    ShowSetting(vibrationImg.Get(), vibrationSprites, !data || data->vibration);
    if (engine::Image* sound = soundImg.Get()) {
        engine::Color clear = sound->color;
        clear.a = 0.0f;
        if (engine::Image* vibration = vibrationImg.Get()) vibration->color = clear;
        sound->color = clear;
    }
}

void SettingsPanel::OnPressSettingsButton() {
    if (isOpen)
        DisappearSettings(0.3f);
    else
        AppearSettings(0.3f);
    isOpen = !isOpen;
}

void SettingsPanel::MoveToggle(engine::RectTransform* button, engine::Image* icon, Vec2 position, float scale,
                               float alpha, Ease scaleEase, float duration) {
    engine::World& w = world();
    if (button) {
        MoveAnchored(w, *button, position, duration * 0.5f);
        w.tweens.Scale(button->node(), Vec3(scale), duration * 0.5f).SetEase(scaleEase);
    }
    if (icon) FadeImage(w, *icon, alpha, duration);
}

void SettingsPanel::AppearSettings(float duration) {
    if (engine::RectTransform* icon = settingsIcon.Get())
        world().tweens.Rotate(icon->node(), {0.0f, 0.0f, -360.0f}, duration, engine::RotateMode::FullTurns);
    activeTween.Complete();
    engine::Handle<SettingsPanel> self(this);
    activeTween = world().tweens.Sequence()
                      .AppendCallback([self, duration] {
                          if (self)
                              self->MoveToggle(self->soundButton.Get(), self->soundImg.Get(), self->soundStartPos, 1.0f,
                                               1.0f, Ease::OutBack, duration);
                      })
                      .AppendCallback([self, duration] {
                          if (self)
                              self->MoveToggle(self->vibrationButton.Get(), self->vibrationImg.Get(),
                                               self->vibrationStartPos, 1.0f, 1.0f, Ease::OutBack, duration);
                      });
}

void SettingsPanel::DisappearSettings(float duration) {
    if (engine::RectTransform* icon = settingsIcon.Get())
        world().tweens.Rotate(icon->node(), {0.0f, 0.0f, 360.0f}, duration, engine::RotateMode::FullTurns);
    activeTween.Complete();
    engine::Handle<SettingsPanel> self(this);
    // Tucked away just under the middle of the gear, each by half its own height.
    auto tucked = [](const engine::RectTransform* button) {
        return Vec2(0.0f, button ? -button->sizeDelta.y * 0.5f : 0.0f);
    };
    activeTween = world().tweens.Sequence()
                      .AppendCallback([self, duration, tucked] {
                          if (self)
                              self->MoveToggle(self->soundButton.Get(), self->soundImg.Get(), tucked(self->soundButton.Get()),
                                               0.0f, 0.0f, Ease::InBack, duration);
                      })
                      .AppendCallback([self, duration, tucked] {
                          if (self)
                              self->MoveToggle(self->vibrationButton.Get(), self->vibrationImg.Get(),
                                               tucked(self->vibrationButton.Get()), 0.0f, 0.0f, Ease::InBack, duration);
                      });
}

void SettingsPanel::OnPressSoundButton() {
    DataManager* data = DataManager::instance.Get();
    if (!data) return;
    data->SetSound(!data->sound);
    ShowSetting(soundImg.Get(), soundSprites, data->sound);
    TellSoundLibrary(data->sound);
}

void SettingsPanel::OnPressVibrationButton() {
    DataManager* data = DataManager::instance.Get();
    if (!data) return;
    data->SetVibration(!data->vibration);
    ShowSetting(vibrationImg.Get(), vibrationSprites, data->vibration);
}

}  // namespace KestoTemplate
