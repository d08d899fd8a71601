#pragma once
// The small interfaces behind which the platforms plug in: sound output, haptic pulses and the
// publisher's analytics. (The store is in Store.h, the renderer in render/.) The app chooses the
// back ends at start-up; tests and the headless runner use recording ones.

#include <cstdint>
#include <string>

namespace engine {

struct AudioClip;

using VoiceId = std::uint32_t;  // 0: no voice

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual VoiceId Play(const AudioClip& clip, float volume, float pitch, bool loop) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    // The page or window went to the background and back.
    virtual void SetPaused(bool /*paused*/) {}
};

enum class HapticPulse { Light, Medium, Heavy };
const char* HapticPulseName(HapticPulse pulse);
// Vibration lengths on devices that can vibrate.
int HapticPulseMilliseconds(HapticPulse pulse);

class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void Pulse(HapticPulse pulse) = 0;
};

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void Event(const std::string& name, int value) = 0;
};

// Back ends that do nothing at all.
class SilentAudio : public AudioDevice {
public:
    VoiceId Play(const AudioClip&, float, float, bool) override { return 0; }
    void Stop(VoiceId) override {}
    void SetVolume(VoiceId, float) override {}
    bool IsPlaying(VoiceId) const override { return false; }
};
class NoHaptics : public Haptics {
public:
    void Pulse(HapticPulse) override {}
};
class NoAnalytics : public Analytics {
public:
    void Event(const std::string&, int) override {}
};

}  // namespace engine
