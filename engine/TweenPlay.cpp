// Playing a tween: its delay, its loops and its end, on the time of each frame; completing it
// early; the update callback. A sequence moves its children from here too (TweenSequence.cpp), and
// each kind writes its own values (TweenMotion.cpp).
#include <algorithm>
#include <cmath>

#include "engine/TweenImpl.h"

namespace engine {

using namespace tweendetail;

bool TweenManager::Impl::TargetAlive(const Timeline& t) const {
    return !t.target || ObjectRegistry::Find(t.target) != nullptr;
}

void TweenManager::Impl::Step(Ref r, double dt) {
    Timeline* t = Find(r);
    if (!t) return;
    // A playing node tween aimed at its own node finds out in its render, which looks the node up.
    const bool checkedByRender =
        t->playing && !r.IsSequence() && t->target == static_cast<const TweenSlot*>(t)->nodeId;
    if (!checkedByRender && !TargetAlive(*t)) {
        Kill(r);
        return;
    }
    ++t->busy;
    double step = dt;
    const bool first = !t->playing;
    if (!t->playing) {
        t->delayElapsed += dt;
        if (t->delayElapsed + kTimeEpsilon < t->delay) {
            --t->busy;
            return;
        }
        step = std::max(0.0, t->delayElapsed - t->delay);  // the rest of the frame goes into the tween
        t->playing = true;
        if (!t->started && !Begin(r)) return;
    }
    int loop = t->loop;
    double position = t->position + step;
    bool finished = false;
    const double d = t->duration;
    if (d <= kTimeEpsilon) {
        // Without length, an endless one plays a loop a frame and a finite one ends at once.
        position = d;
        if (t->loops >= 0) {
            loop = std::max(t->loops, 1) - 1;
            finished = true;
        } else if (!first) {
            ++loop;
        }
    } else {
        while (position + kTimeEpsilon >= d) {
            if (t->loops >= 0 && loop + 1 >= t->loops) {
                position = d;
                finished = true;
                break;
            }
            position = std::max(0.0, position - d);
            ++loop;
        }
    }
    if (!Goto(r, loop, position)) return;
    --t->busy;
    if (finished || t->completeRequested) Finish(r, finished);
}

bool TweenManager::Impl::Goto(Ref r, int loop, double position) {
    Timeline* t = Find(r);
    if (!t) return false;
    if (!r.IsSequence()) {
        t->loop = loop;
        t->position = position;
        return Render(r, static_cast<TweenSlot&>(*t), position, t->Backward(loop)) && CallUpdate(r, *t);
    }
    return GotoSequence(r, static_cast<SequenceSlot&>(*t), loop, position);
}

bool TweenManager::Impl::Complete(Ref r) {
    Timeline* t = Find(r);
    if (!t) return false;
    if (t->completing) return true;
    if (t->busy > 0) {
        t->completeRequested = true;  // its step finishes first, then completes it
        return true;
    }
    if (!TargetAlive(*t)) {
        Kill(r);
        return true;
    }
    if (!t->playing) {
        t->playing = true;
        t->delayElapsed = t->delay;
        if (!t->started && !Begin(r)) return true;
    }
    Finish(r, false);
    return true;
}

void TweenManager::Impl::Finish(Ref r, bool atEnd) {
    Timeline* t = Find(r);
    if (!t || t->completing) return;
    t->completing = true;
    if (!atEnd) {
        // An endless tween ends at the end of the loop it is in.
        const int last = t->loops < 0 ? t->loop : std::max(t->loops, 1) - 1;
        ++t->busy;
        if (!Goto(r, last, t->duration)) return;
        --t->busy;
    }
    Callback done = std::move(t->onComplete);
    Kill(r);
    if (done) done();
}

bool TweenManager::Impl::CallUpdate(Ref r, Timeline& t) {
    if (!t.onUpdate) return true;
    // Called from a local: the callback may replace itself or end its own tween.
    Callback update = std::move(t.onUpdate);
    update();
    if (!Alive(t, r)) return false;
    if (!t.onUpdate) t.onUpdate = std::move(update);
    return true;
}

}  // namespace engine
