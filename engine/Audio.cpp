#include "engine/Audio.h"

#include "engine/World.h"

namespace engine {

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::OnDestroy() {
    if (!loop) return;  // a one-shot may ring out; a loop ends with its source
    Stop();
}

void AudioSource::Play() {
    if (!clip) return;
    AudioDevice& device = world().audio;
    if (voice_) device.Stop(voice_);
    voice_ = device.Play(*clip, volume, pitch, loop);
}

void AudioSource::Stop() {
    if (voice_) world().audio.Stop(voice_);
    voice_ = 0;
}

bool AudioSource::IsPlaying() const { return voice_ && world().audio.IsPlaying(voice_); }

void AudioSource::SetVolume(float value) {
    volume = value;
    if (voice_) world().audio.SetVolume(voice_, value);
}

}  // namespace engine
