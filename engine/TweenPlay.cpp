// Playing a tween: its delay, its loops and its end, on the time of each frame; completing it
// early; the update callback. A sequence moves its children from here too (TweenSequence.cpp), and
// each kind writes its own values (TweenMotion.cpp).
#include <algorithm>
#include <cmath>

#include "engine/TweenImpl.h"

namespace engine {

using namespace tweendetail;

bool TweenManager::Impl::TargetAlive(const Timeline& t) const {
    const ObjectId target = HotOf(t).target;
    return !target || ObjectRegistry::Find(target) != nullptr;
}

bool TweenManager::Impl::StepFast(Hot& h, double dt) {
    // Only a step that stays inside the tween: one that ends it, plays through more than a loop or
    // finds its target gone is left to the full step.
    const double d = h.duration;
    double position = h.position + dt;
    int loop = h.loop;
    if (position + kTimeEpsilon >= d) {
        if (h.loops >= 0 && loop + 1 >= h.loops) return false;
        position = std::max(0.0, position - d);
        if (position + kTimeEpsilon >= d) return false;
        ++loop;
    }
    Object* target = ObjectRegistry::Find(h.target);
    if (!target) return false;
    h.position = position;
    h.loop = loop;
    double linear = position / d;
    if (h.Backward(loop)) linear = 1.0 - linear;
    RenderPlain(h, static_cast<Node&>(*target), Evaluate(h.ease, static_cast<float>(std::clamp(linear, 0.0, 1.0))));
    return true;
}

void TweenManager::Impl::Step(Ref r, double dt) {
    Timeline* t = Find(r);
    if (!t) return;
    Hot& h = HotOf(*t);
    // A playing node tween aimed at its own node finds out in its render, which looks the node up.
    const bool checkedByRender =
        t->playing && !r.IsSequence() && h.target == static_cast<const TweenSlot*>(t)->nodeId;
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
    // Begin may have run game code (a getter), which may have made tweens: `h` is still the record,
    // since records move only when no manager call is on the stack.
    int loop = h.loop;
    double position = h.position + step;
    bool finished = false;
    const double d = h.duration;
    if (d <= kTimeEpsilon) {
        // Without length, an endless one plays a loop a frame and a finite one ends at once.
        position = d;
        if (h.loops >= 0) {
            loop = std::max(h.loops, 1) - 1;
            finished = true;
        } else if (!first) {
            ++loop;
        }
    } else {
        while (position + kTimeEpsilon >= d) {
            if (h.loops >= 0 && loop + 1 >= h.loops) {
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
    if (finished || t->completeRequested)
        Finish(r, finished);
    else
        Classify(r);
}

void TweenManager::Impl::Classify(Ref r) {
    TweenSlot* s = FindTween(r);
    if (!s) return;
    Hot& h = HotOf(*s);
    const bool fast = IsPlain(h.kind) && s->playing && s->started && !s->InSequence() && !s->onUpdate &&
                      !s->completing && !s->completeRequested && h.duration > kTimeEpsilon && h.target &&
                      h.target == s->nodeId;
    if (fast)
        h.flags |= Hot::kFast;
    else
        h.flags &= static_cast<std::uint8_t>(~Hot::kFast);
}

bool TweenManager::Impl::Goto(Ref r, int loop, double position) {
    Timeline* t = Find(r);
    if (!t) return false;
    if (!r.IsSequence()) {
        Hot& h = HotOf(*t);
        h.loop = loop;
        h.position = position;
        return Render(r, static_cast<TweenSlot&>(*t), position, h.Backward(loop)) && CallUpdate(r, *t);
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
        const Hot& h = HotOf(*t);
        const int last = h.loops < 0 ? h.loop : std::max(h.loops, 1) - 1;
        ++t->busy;
        if (!Goto(r, last, h.duration)) return;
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
