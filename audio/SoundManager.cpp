#include "audio/SoundManager.h"

#include "state/DataManager.h"
#include "state/GameManager.h"

using engine::HapticPulse;

namespace {
bool SoundOn() {
    const KestoTemplate::DataManager* data = KestoTemplate::DataManager::instance.Get();
    return !data || data->sound;
}
bool VibrationOn() {
    const KestoTemplate::DataManager* data = KestoTemplate::DataManager::instance.Get();
    return !data || data->vibration;
}
}  // namespace

void SoundManager::PlaySource(const engine::Handle<engine::AudioSource>& source) {
    if (source && SoundOn()) source->Play();
}

void SoundManager::Play(const engine::Handle<engine::AudioSource>& source, HapticPulse pulse) {
    PlaySource(source);
    if (VibrationOn()) world().haptics.Pulse(pulse);
}

void SoundManager::PlaySoundPurchase() {
    Play(purchaseSound, HapticPulse::Medium);
    if (auto* game = KestoTemplate::GameManager::instance.Get()) game->IncreaseSliders();
    // The coin sound follows the payment; each payment schedules its own.
    world().routines.Start(this, engine::Routine().Wait(0.75).Then([this] {
        PlaySource(coinSound);
    }));
}

void SoundManager::PlaySoundSelect() { Play(selectSound, HapticPulse::Medium); }
void SoundManager::PlaySoundWrong() { Play(wrongMoveSound, HapticPulse::Heavy); }
void SoundManager::PlaySoundNewFood() { Play(newFoodSound, HapticPulse::Medium); }
void SoundManager::PlaySoundTransfer() { Play(transferSound, HapticPulse::Light); }
void SoundManager::PlaySoundButton() { Play(buttonSound, HapticPulse::Medium); }
void SoundManager::PlaySoundBasketFill() { Play(basketFillSound, HapticPulse::Light); }
