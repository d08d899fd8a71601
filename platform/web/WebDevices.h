#pragma once
// The phone's sound and vibration as the web game reaches them. Sound goes through OpenAL as
// emscripten gives it, over a Web Audio context. Browsers keep that context silent until the player
// first touches the page, so every press wakes it; while the page is hidden the context is
// suspended and every voice paused, and both carry on when the page is shown again. Haptic pulses
// go to navigator.vibrate (light 25 ms, medium 50 ms, heavy 75 ms) where the browser has it, and
// nowhere where it does not.

#include <memory>
#include <string>

#include "engine/Backends.h"

namespace web {

class WebSound : public engine::AudioDevice {
public:
    // OpenAL on the page's audio context, or silence when the browser has none; `note` gets the
    // line saying why the game is silent, and stays empty when it is not.
    static std::unique_ptr<WebSound> Open(std::string* note = nullptr);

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

private:
    explicit WebSound(std::unique_ptr<engine::AudioDevice> device) : device_(std::move(device)) {}
    std::unique_ptr<engine::AudioDevice> device_;
    bool paused_ = false;
};

class WebHaptics : public engine::Haptics {
public:
    void Pulse(engine::HapticPulse pulse) override;
};

}  // namespace web
