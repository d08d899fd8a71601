#pragma once
// Runs a callback after a number of seconds or a number of frames. Two channels, one timed and one
// counted, each holding at most one pending callback: arming a channel again drops the earlier
// callback uncalled. Lives for the whole run and survives scene reloads.

#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"

namespace KestoTemplate {

class DelayManager : public engine::Component {
public:
    static inline engine::Handle<DelayManager> instance;

    void Delay(float _duration, std::function<void()> _onComplete);
    void DelayWithDuration(float _duration, std::function<void()> _onComplete) { Delay(_duration, std::move(_onComplete)); }
    void Delay(int _frameCount, std::function<void()> _onComplete);
    void DelayWithFrameCount(int _frameCount, std::function<void()> _onComplete) {
        Delay(_frameCount, std::move(_onComplete));
    }
    void CancelDuration();
    void CancelFrameCount();
    void CancelAll();

    bool DurationArmed() const { return static_cast<bool>(onCompleteWithDuration); }
    bool FrameCountArmed() const { return static_cast<bool>(onCompleteWithFrameCount); }

protected:
    void Awake() override;
    void Update() override;

private:
    std::function<void()> onCompleteWithDuration;
    std::function<void()> onCompleteWithFrameCount;
    double duration = 0.0;  // seconds left; in double, so that frame steps add up without drift
    int frameCount = 0;
};

}  // namespace KestoTemplate
