#include "platform/web/WebDevices.h"

#include <emscripten.h>

#include <utility>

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

namespace {
web::WebSound* soundWaiting = nullptr;
web::WebHaptics* pulsesWaiting = nullptr;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void WebDevicesAfterFrame() {
    if (web::WebSound* sound = std::exchange(soundWaiting, nullptr)) sound->StartWaiting();
    if (web::WebHaptics* haptics = std::exchange(pulsesWaiting, nullptr)) haptics->PulseWaiting();
}

// Runs WebDevicesAfterFrame in a task of its own, once, however often it is asked before.
EM_JS(void, PageAfterFrame, (), {
    var later = Module["devicesLater"];
    if (!later) {
        var channel = new MessageChannel();
        later = Module["devicesLater"] = {port: channel.port2, asked: false};
        channel.port1.onmessage = function() {
            later.asked = false;
            _WebDevicesAfterFrame();
        };
    }
    if (later.asked) return;
    later.asked = true;
    later.port.postMessage(0);
});

namespace web {

WebSound::WebSound() : device_(std::make_unique<engine::SilentAudio>()) {}

void WebSound::OpenDevice(std::string* note) {
    device_ = desktop::OpenAlAudio::OpenOrSilent(note);
    if (paused_) device_->SetPaused(true);
}

engine::VoiceId WebSound::Play(const engine::AudioClip& clip, float volume, float pitch, bool loop) {
    const engine::VoiceId voice = ++nextWaiting_;
    waiting_[voice] = Waiting{&clip, volume, pitch, loop, 0};
    if (!loop || clip.Made()) {
        soundWaiting = this;
        PageAfterFrame();
    }
    return voice;
}

engine::VoiceId WebSound::DeviceVoice(engine::VoiceId voice) const {
    if (voice <= kWaitingVoices) return voice;
    const auto it = waiting_.find(voice);
    return it == waiting_.end() ? 0 : it->second.voice;
}

void WebSound::StartWaiting() {
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        Waiting& sound = it->second;
        if (sound.clip && (!sound.loop || sound.clip->Made())) {
            sound.voice = device_->Play(*sound.clip, sound.volume, sound.pitch, sound.loop);
            sound.clip = nullptr;
        }
        // A one-off sound that has played out is forgotten.
        if (!sound.clip && !sound.loop && !device_->IsPlaying(sound.voice)) it = waiting_.erase(it);
        else ++it;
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
    // Stored so that a Wake during the pause leaves the context suspended.
    paused_ = paused;
    device_->SetPaused(paused);
    PageSoundContext(paused ? 0 : 1);
}

// Can be called on every press: the JavaScript side resumes only a context that is neither running
// nor closed.
void WebSound::Wake() {
    if (!paused_) PageSoundContext(1);
}

std::string WebSound::ContextState() {
    switch (PageSoundState()) {
        case 1: return "running";
        case 2: return "suspended";
        case 3: return "closed";
        // Code 0: OpenAL has no current context on the page.
        default: return "none";
    }
}

void WebHaptics::Pulse(engine::HapticPulse pulse) {
    waiting_.push_back(engine::HapticPulseMilliseconds(pulse));
    pulsesWaiting = this;
    PageAfterFrame();
}

void WebHaptics::PulseWaiting() {
    for (const int milliseconds : waiting_) PageVibrate(milliseconds);
    waiting_.clear();
}

}  // namespace web
