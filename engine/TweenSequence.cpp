// Sequences: a timeline of child tweens, intervals and callbacks, built by appending, joining and
// inserting until it starts playing, and played by moving each child to its own time within it,
// forwards or (in a yoyo loop) backwards, with restart loops rewinding the children.
#include <algorithm>
#include <cmath>

#include "engine/TweenImpl.h"

namespace engine {

using namespace tweendetail;

namespace {

bool SameRef(Ref a, Ref b) { return a.index == b.index && a.generation == b.generation; }

double SequenceTime(const Hot& h, int loop, double position) {
    const double d = h.duration;
    if (d <= 0.0) return 0.0;
    const bool back = h.Backward(loop);
    if (h.ease == Ease::Linear) return back ? d - position : position;
    const double linear = back ? 1.0 - position / d : position / d;
    return d * static_cast<double>(Evaluate(h.ease, static_cast<float>(linear)));
}

}  // namespace

// ---- Playing ----------------------------------------------------------------------------------

bool TweenManager::Impl::GotoSequence(Ref r, SequenceSlot& s, int loop, double position) {
    // The record stays put while game code runs here (records move only when no manager call is
    // on the stack), and the slot is checked after every call that may run game code.
    Hot& h = HotOf(s);
    const double d = h.duration;
    const bool yoyo = (h.flags & Hot::kYoyo) != 0;
    // Whole loops passed on the way are played through, so their callbacks run.
    while (h.loop < loop) {
        const bool back = h.Backward();
        if (!MoveSequence(r, back ? 0.0 : d, true)) return false;
        ++h.loop;
        if (!yoyo) {
            if (!Rewind(r)) return false;
            s.lastTime = -1.0;
        } else {
            s.lastTime = back ? 0.0 : d;
        }
    }
    // Backwards over loops: only when a parent sequence plays this one in reverse.
    while (h.loop > loop) {
        const bool back = h.Backward();
        if (!MoveSequence(r, back ? d : 0.0, true)) return false;
        --h.loop;
        if (!yoyo) {
            if (!FastForward(r)) return false;
            s.lastTime = d;
        } else {
            s.lastTime = back ? d : 0.0;
        }
    }
    h.position = position;
    return MoveSequence(r, SequenceTime(h, loop, position), true) && CallUpdate(r, s);
}

bool TweenManager::Impl::MoveSequence(Ref r, double time, bool fire) {
    SequenceSlot* s = FindSequence(r);
    if (!s) return false;
    const double last = s->lastTime;
    if (time == last) return true;
    const bool forward = time > last;
    // The window the move sweeps: (lo, hi] going forward, [lo, hi) going back, both ends shifted by
    // the same epsilon so that an item exactly at a frame's time counts as reached on that frame.
    const double shift = forward ? kTimeEpsilon : -kTimeEpsilon;
    const double lo = (forward ? last : time) + shift;
    const double hi = (forward ? time : last) + shift;
    const std::size_t count = s->items.size();
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t i = forward ? n : count - 1 - n;
        const Item& item = s->items[i];
        if (item.kind == Item::Kind::Call) {
            const bool passed = forward ? (lo < item.start && item.start <= hi) : (lo <= item.start && item.start < hi);
            if (passed && fire && silent == 0 && item.call) {
                item.call();
                if (!Alive(*s, r)) return false;
            }
            continue;
        }
        const double end = item.start + item.span;
        const bool crossed = forward ? (lo < end && hi >= item.start) : (lo <= end && hi > item.start);
        if (!crossed) continue;
        const bool ends = forward && end <= hi;
        const double local = ends ? item.span : std::clamp(time - item.start, 0.0, item.span);
        RenderChild(item.child, local, ends && fire);
        if (!Alive(*s, r)) return false;
    }
    s->lastTime = time;
    return true;
}

bool TweenManager::Impl::RenderChild(Ref child, double local, bool completes) {
    Timeline* t = Find(child);
    if (!t) return false;
    if (!TargetAlive(*t)) {
        Kill(child);
        return false;
    }
    const double played = local - t->delay;
    if (played + kTimeEpsilon < 0.0 && !t->playing) return true;  // not reached yet
    ++t->busy;
    if (!t->playing) {
        t->playing = true;
        if (!t->started && !Begin(child)) return false;
    }
    const Hot& h = HotOf(*t);
    const int loops = std::max(h.loops, 1);
    const double d = h.duration;
    int loop = 0;
    double position = 0.0;
    if (played + kTimeEpsilon < 0.0) {
        loop = 0;
        position = 0.0;
    } else if (played + kTimeEpsilon >= d * loops) {
        loop = loops - 1;
        position = d;
    } else {
        loop = std::clamp(static_cast<int>(std::floor(played / d)), 0, loops - 1);
        position = std::clamp(played - loop * d, 0.0, d);
    }
    if (!Goto(child, loop, position)) return false;
    --t->busy;
    if (t->completeRequested) {
        Finish(child, false);
        return false;
    }
    if (completes && silent == 0 && t->onComplete) {
        // Inside a sequence a child completes each time the sequence passes its end.
        Callback done = std::move(t->onComplete);
        done();
        Timeline* after = Find(child);
        if (!after) return false;
        if (!after->onComplete) after->onComplete = std::move(done);
    }
    return true;
}

bool TweenManager::Impl::Rewind(Ref r) {
    // Latest first, so that the earliest child's start value is what stays.
    SequenceSlot* s = FindSequence(r);
    if (!s) return false;
    ++silent;
    for (std::size_t n = s->items.size(); n-- > 0;) {
        const Item& item = s->items[n];
        if (item.kind != Item::Kind::Child) continue;
        const Timeline* c = Find(item.child);
        if (!c || !c->playing) continue;
        RenderChild(item.child, 0.0, false);
        if (!Find(r)) break;
    }
    --silent;
    return Find(r) != nullptr;
}

bool TweenManager::Impl::FastForward(Ref r) {
    SequenceSlot* s = FindSequence(r);
    if (!s) return false;
    ++silent;
    for (std::size_t n = 0; n < s->items.size(); ++n) {
        const Item& item = s->items[n];
        if (item.kind != Item::Kind::Child) continue;
        RenderChild(item.child, item.span, false);
        if (!Find(r)) break;
    }
    --silent;
    return Find(r) != nullptr;
}

// ---- Building ---------------------------------------------------------------------------------

void TweenManager::Impl::AddItem(Ref sequence, Item item) {
    SequenceSlot* s = FindSequence(sequence);
    if (!s) return;
    auto at = std::upper_bound(s->items.begin(), s->items.end(), item.start,
                               [](double start, const Item& other) { return start < other.start; });
    Hot& h = HotOf(*s);
    h.duration = std::max(h.duration, item.start + item.span);
    s->items.insert(at, std::move(item));
}

void TweenManager::Impl::AddChild(Ref sequence, Ref child, double start, bool setsJoin) {
    SequenceSlot* s = FindSequence(sequence);
    // A sequence takes children until it starts playing, and only at the top level.
    if (!s || s->playing || s->InSequence() || SameRef(sequence, child)) return;
    Timeline* c = Find(child);
    if (!c || c->InSequence()) return;
    Hot& h = HotOf(*c);
    if (h.loops < 0) h.loops = 1;  // an endless child would never let the sequence end
    c->playing = false;
    c->delayElapsed = 0.0;
    h.position = 0.0;
    h.loop = 0;
    h.flags = static_cast<std::uint8_t>((h.flags | Hot::kChild) & ~Hot::kFast);
    c->parent = sequence;
    Item item;
    item.kind = Item::Kind::Child;
    item.start = std::max(0.0, start);
    item.span = c->delay + h.duration * h.loops;
    item.child = child;
    if (setsJoin) s->lastStart = item.start;
    AddItem(sequence, std::move(item));
}

Tween TweenManager::Sequence() {
    const Impl::Ref r = impl_->NewSequence();
    return Tween(this, r.index, r.generation);
}

Tween& Tween::Append(Tween tween) {
    const Reach self = Resolve();
    if (SequenceSlot* s = tween.manager_ == manager_ ? self.Sequence() : nullptr)
        self.manager->AddChild(self.ref, Ref{tween.index_, tween.generation_}, self.manager->HotOf(*s).duration, true);
    return *this;
}

Tween& Tween::Join(Tween tween) {
    const Reach self = Resolve();
    if (SequenceSlot* s = tween.manager_ == manager_ ? self.Sequence() : nullptr)
        self.manager->AddChild(self.ref, Ref{tween.index_, tween.generation_}, s->lastStart, false);
    return *this;
}

Tween& Tween::Insert(float time, Tween tween) {
    const Reach self = Resolve();
    if (self.manager && tween.manager_ == manager_)
        self.manager->AddChild(self.ref, Ref{tween.index_, tween.generation_}, time, false);
    return *this;
}

Tween& Tween::AppendInterval(float seconds) {
    const Reach self = Resolve();
    SequenceSlot* s = self.Sequence();
    if (s && !s->playing && !s->InSequence()) self.manager->HotOf(*s).duration += std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::AppendCallback(Callback callback) {
    const Reach self = Resolve();
    SequenceSlot* s = self.Sequence();
    if (!s || s->playing || s->InSequence()) return *this;
    Item item;
    item.kind = Item::Kind::Call;
    item.start = self.manager->HotOf(*s).duration;
    item.call = std::move(callback);
    s->lastStart = item.start;
    self.manager->AddItem(self.ref, std::move(item));
    return *this;
}

}  // namespace engine
