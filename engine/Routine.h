#pragma once
// Timed routines: a list of steps run on game time, owned by a component. A routine runs its steps
// up to its first wait inside the call that starts it; a wait of s seconds resumes it in the first
// later frame whose game time has reached the wait's end (so any wait, however short, lasts at least
// until the next frame). A routine ends silently when its owner is destroyed.
//
//   world.routines.Start(this, Routine().Wait(0.1f).Then([this] { FillBoard(); }));

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Component.h"

namespace engine {

class Clock;

class Routine {
public:
    Routine& Then(std::function<void()> step) {
        steps_.push_back({Step::Call, 0.0, 0, std::move(step)});
        return *this;
    }
    Routine& Wait(double seconds) {
        steps_.push_back({Step::WaitSeconds, seconds, 0, {}});
        return *this;
    }
    Routine& WaitFrames(int frames) {
        steps_.push_back({Step::WaitFrames, 0.0, frames, {}});
        return *this;
    }

private:
    friend class RoutineScheduler;
    struct Step {
        enum Kind { Call, WaitSeconds, WaitFrames } kind;
        double seconds;
        int frames;
        std::function<void()> call;
    };
    std::vector<Step> steps_;
};

struct RoutineId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}

    RoutineId Start(Component* owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(Component* owner);
    // Resumes every routine whose wait is over (the frame's routine step).
    void Resume();
    std::size_t Count() const;

private:
    struct Running {
        std::uint64_t id;
        Handle<Component> owner;
        Routine routine;
        std::size_t next = 0;
        double resumeTime = 0.0;
        std::int64_t resumeFrame = 0;
        bool stopped = false;
    };
    // Runs steps until a wait or the end; false when the routine is over.
    bool Run(Running& r);

    const Clock& clock_;
    std::vector<Running> running_;
    std::vector<Running> started_;  // started while Resume() walks running_
    bool resuming_ = false;
    std::uint64_t nextId_ = 1;
};

}  // namespace engine
