#include "audio/SoundManager.h"

#include "engine/World.h"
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

void SoundManager::Start() {
    engine::Handle<SoundManager> self(this);
    bool heard[kGameEventCount] = {};
    for (const SoundCue& cue : kSoundCues) {
        const auto index = static_cast<std::size_t>(cue.event);
        if (heard[index]) continue;
        heard[index] = true;
        GameEvents::Listen(cue.event, *this, [self, event = cue.event](int) {
            if (self) self->Hear(event);
        });
    }
}

void SoundManager::Hear(GameEvent event) {
    for (const SoundCue& cue : kSoundCues)
        if (cue.event == event && cue.delay <= 0.0) Play(cue.sound, cue.pulse);
    if (event == GameEvent::Paid)
        if (auto* game = KestoTemplate::GameManager::instance.Get()) game->IncreaseSliders();
    // Each moment schedules its own later sounds: two payments 0.3 s apart give two coins 0.3 s apart.
    for (const SoundCue& cue : kSoundCues)
        if (cue.event == event && cue.delay > 0.0)
            world().routines.Start(this, engine::Routine().Wait(cue.delay).Then([this, cue] { Play(cue.sound, cue.pulse); }));
}

void SoundManager::Play(Source sound, std::optional<HapticPulse> pulse) {
    if (const engine::Handle<engine::AudioSource>& source = this->*sound; source && SoundOn()) source->Play();
    if (pulse && VibrationOn()) world().haptics.Pulse(*pulse);
}
