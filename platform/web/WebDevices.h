#pragma once
// The phone's sound and vibration as the web game reaches them. Sound goes through OpenAL as
// emscripten gives it, over a Web Audio context. Browsers keep that context silent until the player
// first touches the page, so every press wakes it; while the page is hidden the context is
// suspended and every voice paused, and both carry on when the page is shown again. Haptic pulses
// go to navigator.vibrate (light 25 ms, medium 50 ms, heavy 75 ms) where the browser has it, and
// nowhere where it does not.
//
// A sound or a pulse asked for in a frame starts in a task of its own right after it: starting a
// sound costs the page's audio a millisecond or more on a slow phone, a pulse the browser a little
// less, and the frame need not wait for either. Until then the sound counts as playing. A looping
// sound (the market's tune) asked for before its samples are made does not wait for them: it
// starts once they are made (the game makes its sounds after its first frame is on screen, in the
// spare time of its frames), and until then it counts as playing. A one-off sound not made yet is
// made as it starts.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backends.h"

namespace web {

class WebSound : public engine::AudioDevice {
public:
    // Silent until OpenDevice: making the page's audio context is a good part of a long task on a
    // slow phone, so the start makes it in a step of its own.
    WebSound();
    // OpenAL on the page's audio context, or silence when the browser has none; `note` gets the
    // line saying why the game is silent, and stays empty when it is not.
    void OpenDevice(std::string* note = nullptr);

    engine::VoiceId Play(const engine::AudioClip& clip, float volume, float pitch, bool loop) override;
    void Stop(engine::VoiceId voice) override;
    void SetVolume(engine::VoiceId voice, float volume) override;
    bool IsPlaying(engine::VoiceId voice) const override;
    // Hidden: the context is suspended and the voices paused; shown: both go on.
    void SetPaused(bool paused) override;

    // The player pressed: start the context if the browser held it back.
    void Wake();
    // The context's state: "running", "suspended", "closed", or "none" without one.
    static std::string ContextState();

    // Starts what waits: the sounds asked for since, and the loops whose samples have been made.
    void StartWaiting();

private:
    // A sound asked for and not started yet, or a loop asked for before it was made: its own voice
    // number, until it sounds and as long as it does.
    struct Waiting {
        const engine::AudioClip* clip = nullptr;  // null once started
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        engine::VoiceId voice = 0;  // the device's, once started
    };
    static constexpr engine::VoiceId kWaitingVoices = 0x80000000u;  // above the device's numbers
    engine::VoiceId DeviceVoice(engine::VoiceId voice) const;

    std::unique_ptr<engine::AudioDevice> device_;
    bool paused_ = false;
    std::map<engine::VoiceId, Waiting> waiting_;
    engine::VoiceId nextWaiting_ = kWaitingVoices;
};

class WebHaptics : public engine::Haptics {
public:
    void Pulse(engine::HapticPulse pulse) override;
    // The pulses asked for since, in order.
    void PulseWaiting();

private:
    std::vector<int> waiting_;  // milliseconds
};

}  // namespace web
