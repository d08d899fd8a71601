#pragma once
// Back ends for tests and the headless runner: no sound device, no vibration motor, no analytics
// service. They write down what the game asked of them, in order, in one shared event list, which
// the runner reports as its `events` and tests read directly.

#include <functional>
#include <string>
#include <vector>

#include "engine/Backends.h"

namespace platform {

struct RecordedEvent {
    std::string kind;    // "sound", "haptic", "analytics", "log"
    std::string name;    // effect, pulse, event name, or log level
    std::string detail;  // log text
    int value = 0;       // analytics value
    bool hasValue = false;

    bool operator==(const RecordedEvent&) const = default;
};

class EventLog {
public:
    void Add(RecordedEvent event) { events_.push_back(std::move(event)); }
    const std::vector<RecordedEvent>& Events() const { return events_; }
    std::vector<RecordedEvent> Take() {
        auto taken = std::move(events_);
        events_.clear();
        return taken;
    }
    void Clear() { events_.clear(); }
    // Events of one kind (e.g. every sound name), for tests.
    std::vector<std::string> Names(const std::string& kind) const;
    int Count(const std::string& kind, const std::string& name) const;

private:
    std::vector<RecordedEvent> events_;
};

// Writes down every sound and passes it on to `forward` when there is one (the desktop game
// plays and records). Without one, a voice counts as playing for its clip's length of game time.
class RecordingAudio : public engine::AudioDevice {
public:
    explicit RecordingAudio(EventLog& log, engine::AudioDevice* forward = nullptr) : log_(log), forward_(forward) {}
    void SetClock(std::function<double()> now) { now_ = std::move(now); }
    // Passes sounds on to a real device from now on (null: none).
    void SetForward(engine::AudioDevice* forward) { forward_ = forward; }

    engine::VoiceId Play(const engine::AudioClip& clip, float volume, float pitch, bool loop) override;
    void Stop(engine::VoiceId voice) override;
    void SetVolume(engine::VoiceId voice, float volume) override;
    bool IsPlaying(engine::VoiceId voice) const override;
    void SetPaused(bool paused) override;

    struct Voice {
        engine::VoiceId id;
        std::string clip;
        float volume;
        float pitch;
        bool loop;
        double start;
        double length;
        bool stopped;
        engine::VoiceId forwarded;
    };
    const std::vector<Voice>& Voices() const { return voices_; }

private:
    double Now() const { return now_ ? now_() : 0.0; }
    EventLog& log_;
    engine::AudioDevice* forward_;
    std::function<double()> now_;
    std::vector<Voice> voices_;
    engine::VoiceId next_ = 1;
};

class RecordingHaptics : public engine::Haptics {
public:
    explicit RecordingHaptics(EventLog& log, engine::Haptics* forward = nullptr) : log_(log), forward_(forward) {}
    void Pulse(engine::HapticPulse pulse) override {
        log_.Add({"haptic", engine::HapticPulseName(pulse), "", 0, false});
        if (forward_) forward_->Pulse(pulse);
    }

private:
    EventLog& log_;
    engine::Haptics* forward_;
};

class RecordingAnalytics : public engine::Analytics {
public:
    explicit RecordingAnalytics(EventLog& log) : log_(log) {}
    void Event(const std::string& name, int value) override { log_.Add({"analytics", name, "", value, true}); }

private:
    EventLog& log_;
};

}  // namespace platform
