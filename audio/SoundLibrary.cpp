#include "audio/SoundLibrary.h"

#include "engine/Node.h"
#include "engine/World.h"
#include "state/DataManager.h"
#include "state/Singleton.h"

namespace KestoTemplate {

void SoundLibrary::Awake() {
    if (RegisterFirstSurvivor(*this, instance)) Construct();
}

void SoundLibrary::Construct() {
    for (Sound& sound : sounds) {
        auto& source = node().AddComponent<engine::AudioSource>();
        source.clip = sound.clip;
        source.volume = sound.volume;
        source.pitch = sound.pitch;
        source.loop = sound.loop;
        sound.source = &source;
    }
    const DataManager* data = DataManager::instance.Get();
    AllSound(!(data ? data->sound : true));
    // The sounds that play from the start begin only now, at the volume the setting allows.
    for (Sound& sound : sounds) {
        engine::AudioSource* source = sound.source.Get();
        if (!source) continue;
        source->playOnAwake = sound.playOnAwake;
        if (sound.playOnAwake && !source->IsPlaying()) source->Play();
    }
}

void SoundLibrary::Play(const std::string& name) {
    for (Sound& sound : sounds) {
        if (sound.name != name) continue;
        if (engine::AudioSource* source = sound.source.Get()) source->Play();
        return;
    }
    world().log.Error("the sound library has no sound named \"" + name + "\"");
}

void SoundLibrary::AllSound(bool mute) {
    for (Sound& sound : sounds)
        if (engine::AudioSource* source = sound.source.Get()) source->SetVolume(mute ? 0.0f : sound.volume);
}

}  // namespace KestoTemplate
