#pragma once
// Sound clips and the audio source component. A source plays one clip at a time: playing it again
// while it sounds restarts it from the beginning.

#include <memory>
#include <string>
#include <vector>

#include "engine/Backends.h"
#include "engine/Component.h"

namespace engine {

struct AudioClip {
    std::string name;         // the effect's name, reported by recording back ends
    int sampleRate = 44100;
    std::vector<float> samples;  // mono, -1..1
    float Length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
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
