#include "state/DelayManager.h"

#include "engine/World.h"
#include "state/Singleton.h"

namespace KestoTemplate {

namespace {
// Frame steps are multiples of 1/60 s; a little slack keeps a delay of 0.1 s from slipping a frame
// on rounding, as for timed routines.
constexpr double kTimeSlack = 1e-6;
}  // namespace

void DelayManager::Awake() { RegisterFirstSurvivor(*this, instance); }

void DelayManager::Delay(float _duration, std::function<void()> _onComplete) {
    onCompleteWithDuration = std::move(_onComplete);
    duration = _duration;
}

void DelayManager::Delay(int _frameCount, std::function<void()> _onComplete) {
    onCompleteWithFrameCount = std::move(_onComplete);
    frameCount = _frameCount;
}

void DelayManager::CancelDuration() {
    onCompleteWithDuration = nullptr;
    duration = 0.0;
}

void DelayManager::CancelFrameCount() {
    onCompleteWithFrameCount = nullptr;
    frameCount = 0;
}

void DelayManager::CancelAll() {
    CancelDuration();
    CancelFrameCount();
}

void DelayManager::Update() {
    // A channel is cleared after its callback has run, so a callback that arms its own channel again
    // loses that request. The callback runs from a local copy: re-arming replaces the member while
    // the old callback is still running.
    if (onCompleteWithDuration) {
        duration -= world().clock.DeltaTime();
        if (duration <= kTimeSlack) {
            const auto callback = onCompleteWithDuration;
            callback();
            onCompleteWithDuration = nullptr;
            duration = 0.0;
        }
    }
    if (onCompleteWithFrameCount) {
        frameCount -= 1;
        if (frameCount <= 0) {
            const auto callback = onCompleteWithFrameCount;
            callback();
            onCompleteWithFrameCount = nullptr;
            frameCount = 0;
        }
    }
}

}  // namespace KestoTemplate
