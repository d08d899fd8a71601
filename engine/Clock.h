#pragma once
// Game time. Every frame advances the clock by its step; tests and the automation protocol use a
// fixed step of 1/60 s, so time is exactly frame / 60 there (not counting frames that ran paused).
// A time scale of 0 pauses the game: frames still run, but no game time passes in them, so tweens,
// timed routines and everything that moves by the frame's time stand still.

#include <cstdint>

namespace engine {

class Clock {
public:
    static constexpr double kFixedStep = 1.0 / 60.0;

    // Starts the next frame, `step` seconds after the previous one.
    void Advance(double step) {
        ++frame_;
        const bool paused = timeScale == 0.0f;
        const double scaled = paused ? 0.0 : step * static_cast<double>(timeScale);
        if (step == kFixedStep && fixedOnly_ && (paused || timeScale == 1.0f)) {
            if (!paused) ++playedFrames_;
            time_ = static_cast<double>(playedFrames_) * kFixedStep;
        } else {
            fixedOnly_ = false;
            time_ += scaled;
        }
        deltaTime_ = static_cast<float>(scaled);
    }

    std::int64_t Frame() const { return frame_; }
    double Time() const { return time_; }
    float DeltaTime() const { return deltaTime_; }

    int targetFrameRate = -1;  // -1: as fast as the platform presents frames
    float timeScale = 1.0f;    // game seconds a real second; 0 pauses

private:
    std::int64_t frame_ = 0;
    std::int64_t playedFrames_ = 0;  // fixed frames that were not paused
    double time_ = 0.0;
    float deltaTime_ = 0.0f;
    bool fixedOnly_ = true;  // while every step was the fixed one, time is computed from the frame count
};

}  // namespace engine
