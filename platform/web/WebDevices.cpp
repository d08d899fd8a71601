#include "platform/web/WebDevices.h"

#include <emscripten.h>

#include "platform/desktop/OpenAlAudio.h"

// The context is the one emscripten's OpenAL made current.
EM_JS(void, PageSoundContext, (int resume), {
    var context = (typeof AL !== "undefined" && AL.currentCtx) ? AL.currentCtx.audioCtx : null;
    if (!context || context.state === "closed") return;
    if (resume && context.state !== "running") context.resume().catch(function() {});
    if (!resume && context.state === "running") context.suspend().catch(function() {});
});

EM_JS(int, PageSoundState, (), {
    var context = (typeof AL !== "undefined" && AL.currentCtx) ? AL.currentCtx.audioCtx : null;
    if (!context) return 0;
    return context.state === "running" ? 1 : context.state === "suspended" ? 2 : 3;
});

EM_JS(void, PageVibrate, (int milliseconds), {
    if (typeof navigator.vibrate === "function") navigator.vibrate(milliseconds);
});

namespace web {

WebSound::WebSound() : device_(std::make_unique<engine::SilentAudio>()) {}

void WebSound::OpenDevice(std::string* note) {
    device_ = desktop::OpenAlAudio::OpenOrSilent(note);
    if (paused_) device_->SetPaused(true);
}

engine::VoiceId WebSound::Play(const engine::AudioClip& clip, float volume, float pitch, bool loop) {
    if (!loop || clip.Made()) return device_->Play(clip, volume, pitch, loop);
    const engine::VoiceId voice = ++nextWaiting_;
    waiting_[voice] = Waiting{&clip, volume, pitch, 0};
    return voice;
}

engine::VoiceId WebSound::DeviceVoice(engine::VoiceId voice) const {
    if (voice <= kWaitingVoices) return voice;
    const auto it = waiting_.find(voice);
    return it == waiting_.end() ? 0 : it->second.voice;
}

void WebSound::StartWaitingLoops() {
    for (auto& [voice, loop] : waiting_)
        if (loop.clip && loop.clip->Made()) {
            loop.voice = device_->Play(*loop.clip, loop.volume, loop.pitch, true);
            loop.clip = nullptr;
        }
}

void WebSound::Stop(engine::VoiceId voice) {
    if (const engine::VoiceId played = DeviceVoice(voice)) device_->Stop(played);
    waiting_.erase(voice);
}

void WebSound::SetVolume(engine::VoiceId voice, float volume) {
    const auto it = waiting_.find(voice);
    if (it != waiting_.end() && it->second.clip) it->second.volume = volume;
    if (const engine::VoiceId played = DeviceVoice(voice)) device_->SetVolume(played, volume);
}

bool WebSound::IsPlaying(engine::VoiceId voice) const {
    const auto it = waiting_.find(voice);
    if (it != waiting_.end() && it->second.clip) return true;  // it sounds once it is made
    const engine::VoiceId played = DeviceVoice(voice);
    return played && device_->IsPlaying(played);
}

void WebSound::SetPaused(bool paused) {
    paused_ = paused;
    device_->SetPaused(paused);
    PageSoundContext(paused ? 0 : 1);
}

void WebSound::Wake() {
    if (!paused_) PageSoundContext(1);
}

std::string WebSound::ContextState() {
    switch (PageSoundState()) {
        case 1: return "running";
        case 2: return "suspended";
        case 3: return "closed";
        default: return "none";
    }
}

void WebHaptics::Pulse(engine::HapticPulse pulse) { PageVibrate(engine::HapticPulseMilliseconds(pulse)); }

}  // namespace web
