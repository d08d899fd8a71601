#pragma once
// The game's sound effects, each with its haptic pulse. The effects hear the game's moments
// (state/GameEvents.h) and play what the cue table below gives for each: which sound, which pulse,
// how long after the moment. Each effect has one audio source, so an effect started again while it
// plays restarts; different effects overlap freely. The player's settings hold: with the sound off
// no effect is heard, with vibration off no pulse is sent; the rest of what a moment does (a
// payment's step of the progress bars) happens all the same. (The named sounds, the music among
// them, are the SoundLibrary's, audio/SoundLibrary.h.)

#include <optional>

#include "engine/Audio.h"
#include "engine/Backends.h"
#include "state/GameEvents.h"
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

    using Source = engine::Handle<engine::AudioSource> SoundManager::*;

protected:
    // From here on, the effects hear every moment that has a cue.
    void Start() override;

private:
    // What one moment sounds like. A payment also steps both progress bars, after its sound and
    // pulse and before its coin.
    void Hear(GameEvent event);
    void Play(Source sound, std::optional<engine::HapticPulse> pulse);
};

// The effects and the clip each plays, in the order the market makes their sources.
struct SoundEffect {
    const char* clip;
    SoundManager::Source source;
};
inline constexpr SoundEffect kSoundEffects[] = {
    {"purchase", &SoundManager::purchaseSound},     {"select", &SoundManager::selectSound},
    {"coin", &SoundManager::coinSound},             {"wrong", &SoundManager::wrongMoveSound},
    {"newFood", &SoundManager::newFoodSound},       {"transfer", &SoundManager::transferSound},
    {"button", &SoundManager::buttonSound},         {"basketFill", &SoundManager::basketFillSound},
};

// Where sounds are chosen: the sound each moment plays, with its pulse (none: no pulse of its own)
// and its delay after the moment. A moment may have several rows; they play in this order.
struct SoundCue {
    GameEvent event;
    SoundManager::Source sound;
    std::optional<engine::HapticPulse> pulse;
    double delay = 0.0;  // seconds of game time
};
inline constexpr SoundCue kSoundCues[] = {
    {GameEvent::Paid, &SoundManager::purchaseSound, engine::HapticPulse::Medium},
    {GameEvent::Paid, &SoundManager::coinSound, std::nullopt, 0.75},
    {GameEvent::Selected, &SoundManager::selectSound, engine::HapticPulse::Medium},
    {GameEvent::Refused, &SoundManager::wrongMoveSound, engine::HapticPulse::Heavy},
    {GameEvent::NewFoodShown, &SoundManager::newFoodSound, engine::HapticPulse::Medium},
    {GameEvent::FoodMoved, &SoundManager::transferSound, engine::HapticPulse::Light},
    {GameEvent::ButtonPressed, &SoundManager::buttonSound, engine::HapticPulse::Medium},
    {GameEvent::FoodInBasket, &SoundManager::basketFillSound, engine::HapticPulse::Light},
    {GameEvent::Bought, &SoundManager::coinSound, engine::HapticPulse::Medium},
};
