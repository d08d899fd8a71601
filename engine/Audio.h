#pragma once
// Sound clips and the audio source component. A source plays one clip at a time: playing it again
// while it sounds restarts it from the beginning.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backends.h"
#include "engine/Component.h"

namespace engine {

struct AudioClip {
    std::string name;         // the effect's name, reported by recording back ends
    int sampleRate = 44100;
    // Mono, -1..1; read it through Samples().
    mutable std::vector<float> samples;
    // A clip made in code may be made only when a device that plays it first asks for its samples:
    // `synth` then fills them, once, and `seconds` gives the length until then.
    mutable std::function<void(std::vector<float>& samples)> synth;
    float seconds = 0.0f;

    // Whether the samples are there (asking for them costs nothing).
    bool Made() const { return !synth; }

    const std::vector<float>& Samples() const {
        if (synth) {
            auto make = std::move(synth);
            synth = nullptr;
            make(samples);
        }
        return samples;
    }
    float Length() const {
        if (synth) return seconds;
        return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f;
    }
};

class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool IsPlaying() const;
    // Applies a volume change to the sound that is playing, too.
    void SetVolume(float value);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    VoiceId voice_ = 0;
};

}  // namespace engine
