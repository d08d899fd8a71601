#include "audio/SoundManager.h"

#include "state/GameManager.h"

using engine::HapticPulse;

void SoundManager::Play(const engine::Handle<engine::AudioSource>& source, HapticPulse pulse) {
    if (source) source->Play();
    world().haptics.Pulse(pulse);
}

void SoundManager::PlaySoundPurchase() {
    Play(purchaseSound, HapticPulse::Medium);
    if (auto* game = KestoTemplate::GameManager::instance.Get()) game->IncreaseSliders();
    // The coin sound follows the payment; each payment schedules its own.
    world().routines.Start(this, engine::Routine().Wait(0.75).Then([this] {
        if (coinSound) coinSound->Play();
    }));
}

void SoundManager::PlaySoundSelect() { Play(selectSound, HapticPulse::Medium); }
void SoundManager::PlaySoundWrong() { Play(wrongMoveSound, HapticPulse::Heavy); }
void SoundManager::PlaySoundNewFood() { Play(newFoodSound, HapticPulse::Medium); }
void SoundManager::PlaySoundTransfer() { Play(transferSound, HapticPulse::Light); }
void SoundManager::PlaySoundButton() { Play(buttonSound, HapticPulse::Medium); }
void SoundManager::PlaySoundBasketFill() { Play(basketFillSound, HapticPulse::Light); }
