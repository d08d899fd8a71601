#pragma once
// The game's sound effects, each with its haptic pulse. Every board, customer, purchase and
// interface event that makes a sound calls one of these. Each effect has one audio source, so an
// effect started again while it plays restarts; different effects overlap freely. The player's
// settings hold: with the sound off no effect is heard, with vibration off no pulse is sent; the
// rest of what an operation does (the purchase's step of the progress bars) happens all the same.

#include "engine/World.h"
#include "state/Singleton.h"

class SoundManager : public SingletonDestroyMono<SoundManager> {
public:
    engine::Handle<engine::AudioSource> purchaseSound;
    engine::Handle<engine::AudioSource> selectSound;
    engine::Handle<engine::AudioSource> coinSound;
    engine::Handle<engine::AudioSource> wrongMoveSound;
    engine::Handle<engine::AudioSource> newFoodSound;
    engine::Handle<engine::AudioSource> transferSound;
    engine::Handle<engine::AudioSource> buttonSound;
    engine::Handle<engine::AudioSource> basketFillSound;

    void PlaySoundPurchase();
    void PlaySoundSelect();
    void PlaySoundWrong();
    void PlaySoundNewFood();
    void PlaySoundTransfer();
    void PlaySoundButton();
    void PlaySoundBasketFill();

    // One effect and its pulse, as the settings allow (a purchase at a lock plays the coin sound).
    void Play(const engine::Handle<engine::AudioSource>& source, engine::HapticPulse pulse);

private:
    void PlaySource(const engine::Handle<engine::AudioSource>& source);
};
