#pragma once
// Game time. Every frame advances the clock by its step; tests and the automation protocol use a
// fixed step of 1/60 s, so time is exactly frame / 60 there.

#include <cstdint>

namespace engine {

class Clock {
public:
    static constexpr double kFixedStep = 1.0 / 60.0;

    // Starts the next frame, `step` seconds after the previous one.
    void Advance(double step) {
        ++frame_;
        if (step == kFixedStep && fixedOnly_) {
            time_ = static_cast<double>(frame_) * kFixedStep;
        } else {
            fixedOnly_ = false;
            time_ += step;
        }
        deltaTime_ = static_cast<float>(step);
    }

    std::int64_t Frame() const { return frame_; }
    double Time() const { return time_; }
    float DeltaTime() const { return deltaTime_; }

    int targetFrameRate = -1;  // -1: as fast as the platform presents frames

private:
    std::int64_t frame_ = 0;
    double time_ = 0.0;
    float deltaTime_ = 0.0f;
    bool fixedOnly_ = true;  // while every step was the fixed one, time is computed from the frame count
};

}  // namespace engine
