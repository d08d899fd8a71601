/*
 * Logs sounds and keeps a list of voices under ids of its own, each stored beside the id the
 * forward device gave, if there is one. Play creates the entry and returns the recorder's id;
 * Stop, SetVolume and IsPlaying look it up to reach the device's voice. The event log can be
 * searched by kind and name.
 */
#include "platform/headless/Recording.h"

#include <algorithm>

#include "engine/Audio.h"

namespace platform {

std::vector<std::string> EventLog::Names(const std::string& kind) const {
    std::vector<std::string> names;
    for (const auto& e : events_)
        if (e.kind == kind) names.push_back(e.name);
    return names;
}

int EventLog::Count(const std::string& kind, const std::string& name) const {
    return static_cast<int>(
        std::count_if(events_.begin(), events_.end(), [&](const auto& e) { return e.kind == kind && e.name == name; }));
}

engine::VoiceId RecordingAudio::Play(const engine::AudioClip& clip, float volume, float pitch, bool loop) {
    if (volume > 0.0f) log_.Add({"sound", clip.name, "", 0, false});  // listed only when heard
    // A 3 second clip at pitch 2 lasts 1.5 seconds; a pitch of zero or less keeps the plain
    // length.
    const double length = pitch > 0 ? clip.Length() / pitch : clip.Length();
    const engine::VoiceId forwarded = forward_ ? forward_->Play(clip, volume, pitch, loop) : 0;
    voices_.push_back({next_, clip.name, volume, pitch, loop, Now(), length, false, forwarded});
    // Keeps the list bounded: the 257th entry drops the 128 oldest, leaving 129.
    if (voices_.size() > 256) voices_.erase(voices_.begin(), voices_.begin() + 128);
    return next_++;
}

void RecordingAudio::Stop(engine::VoiceId voice) {
    for (auto& v : voices_)
        if (v.id == voice) {
            v.stopped = true;
            if (forward_ && v.forwarded) forward_->Stop(v.forwarded);
        }
}

void RecordingAudio::SetVolume(engine::VoiceId voice, float volume) {
    for (auto& v : voices_)
        if (v.id == voice) {
            v.volume = volume;
            if (forward_ && v.forwarded) forward_->SetVolume(v.forwarded, volume);
        }
}

bool RecordingAudio::IsPlaying(engine::VoiceId voice) const {
    for (const auto& v : voices_)
        if (v.id == voice) {
            // With a device its answer decides, and a voice that got no device id counts as not
            // playing.
            if (forward_) return v.forwarded && forward_->IsPlaying(v.forwarded);
            return !v.stopped && (v.loop || Now() < v.start + v.length);
        }
    return false;
}

void RecordingAudio::SetPaused(bool paused) {
    if (forward_) forward_->SetPaused(paused);
}

}  // namespace platform
