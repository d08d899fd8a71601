#pragma once
// The desktop game's sound, through OpenAL Soft. Each clip goes to the sound card once, as 16-bit
// samples, the first time it plays; a small pool of voices plays them, with their own volume,
// pitch and looping. When every voice is busy, a new sound takes the voice of the oldest one-shot.
// Without a sound device Open fails with one line saying so, and the game plays silently.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Backends.h"

namespace desktop {

class OpenAlAudio : public engine::AudioDevice {
public:
    static constexpr int kDefaultVoices = 16;

    // Null, with "no sound device: ..." in `error`, when there is nothing to play on.
    static std::unique_ptr<OpenAlAudio> Open(std::string* error = nullptr, int voices = kDefaultVoices);
    // The sound card if there is one, else a device that plays nothing; `note` gets the line saying
    // why the game is silent, and stays empty when it is not.
    static std::unique_ptr<engine::AudioDevice> OpenOrSilent(std::string* note = nullptr);
    ~OpenAlAudio() override;
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    engine::VoiceId Play(const engine::AudioClip& clip, float volume, float pitch, bool loop) override;
    void Stop(engine::VoiceId voice) override;
    void SetVolume(engine::VoiceId voice, float volume) override;
    bool IsPlaying(engine::VoiceId voice) const override;
    void SetPaused(bool paused) override;

    std::string DeviceName() const;
    int ClipsUploaded() const;

    // A sample as the sound card gets it: 16 bits, rounded, within -1..1.
    static std::int16_t Pcm(float sample) {
        return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    }
    // Where a platform has a clip's 16-bit samples at hand already, where its OpenAL keeps them, it
    // fills the clip's buffer itself and says so (the web game, whose sounds are made in a worker);
    // otherwise the clip goes up as usual.
    static inline bool (*fillBuffer)(const engine::AudioClip& clip, unsigned buffer) = nullptr;

private:
    struct State;
    OpenAlAudio();
    std::unique_ptr<State> state_;
};

}  // namespace desktop
