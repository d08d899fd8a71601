/*
 * Runs routines step by step on the game clock. Start runs a new one at once and keeps it only if
 * it reached a wait; Resume then continues the kept ones whose wait is over. Stopping only sets a
 * flag, and Resume removes flagged entries after its walk.
 */
#include "engine/Routine.h"

#include <algorithm>

#include "engine/Clock.h"

namespace engine {

namespace {
// Frame times are multiples of 1/60 s; a little slack keeps a wait of 0.1 s from slipping a frame on
// rounding.
constexpr double kTimeSlack = 1e-6;
}  // namespace

bool RoutineScheduler::Run(Running& r) {
    auto& steps = r.routine.steps_;
    while (r.next < steps.size()) {
        if (r.stopped || !r.owner) return false;
        // The index moves on before the step runs, so after a wait the routine continues with the
        // step behind it.
        auto& step = steps[r.next++];
        switch (step.kind) {
            case Routine::Step::Call:
                step.call();
                break;
            case Routine::Step::WaitSeconds:
                r.resumeTime = clock_.Time() + step.seconds;
                r.resumeFrame = clock_.Frame() + 1;
                return true;
            case Routine::Step::WaitFrames:
                // Time zero leaves the frame test alone to decide; a count of 0 or less still
                // waits one frame.
                r.resumeTime = 0.0;
                r.resumeFrame = clock_.Frame() + std::max(1, step.frames);
                return true;
        }
    }
    return false;
}

RoutineId RoutineScheduler::Start(Component* owner, Routine routine) {
    Running r{nextId_++, Handle<Component>(owner), std::move(routine)};
    const RoutineId id{r.id};
    // With no owner nothing runs, though an id is still used up.
    if (!owner) return id;
    // During Resume the new routine goes to started_, because growing running_ would invalidate
    // the reference that Run holds.
    if (Run(r)) (resuming_ ? started_ : running_).push_back(std::move(r));
    return id;
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto* list : {&running_, &started_})
        for (auto& r : *list)
            if (r.id == id.value) r.stopped = true;
}

void RoutineScheduler::StopAll(Component* owner) {
    for (auto* list : {&running_, &started_})
        for (auto& r : *list)
            if (r.owner.Get() == owner) r.stopped = true;
}

void RoutineScheduler::Resume() {
    resuming_ = true;
    for (std::size_t i = 0; i < running_.size(); ++i) {
        Running& r = running_[i];
        if (r.stopped || !r.owner) {
            r.stopped = true;
            continue;
        }
        if (clock_.Frame() < r.resumeFrame || clock_.Time() + kTimeSlack < r.resumeTime) continue;
        if (!Run(running_[i])) running_[i].stopped = true;
    }
    resuming_ = false;
    std::erase_if(running_, [](const Running& r) { return r.stopped; });
    for (auto& r : started_) running_.push_back(std::move(r));
    started_.clear();
}

std::size_t RoutineScheduler::Count() const {
    std::size_t n = 0;
    for (auto* list : {&running_, &started_})
        for (auto& r : *list)
            if (!r.stopped && r.owner) ++n;
    return n;
}

}  // namespace engine
