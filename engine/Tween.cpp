// The tween manager: pools, handles, timing, sequences and the by-target endings. What each kind of
// tween reads and writes lives in TweenMotion.cpp.
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/TweenImpl.h"

namespace engine {

using namespace tweendetail;

namespace {

// One counter for every manager, so that a handle never matches a slot it was not made for.
std::uint32_t NextGeneration() {
    static std::uint32_t counter = 0;
    if (++counter == 0) ++counter;
    return counter;
}

std::vector<const TweenManager*>& LiveManagers() {
    static std::vector<const TweenManager*> live;
    return live;
}

bool SameRef(Ref a, Ref b) { return a.index == b.index && a.generation == b.generation; }

// The sequence's own time at a point of one of its loops; its ease bends the whole timeline.
double SequenceTime(const SequenceSlot& s, int loop, double position) {
    const double d = s.duration;
    if (d <= 0.0) return 0.0;
    const bool back = s.Backward(loop);
    if (s.ease == Ease::Linear) return back ? d - position : position;
    const double linear = back ? 1.0 - position / d : position / d;
    return d * static_cast<double>(EaseAt(s.ease, static_cast<float>(linear)));
}

}  // namespace

float Evaluate(Ease ease, float t) { return EaseAt(ease, t); }

// ---- Slots ------------------------------------------------------------------------------------

void TweenManager::Impl::Reserve(int tweenCount, int sequenceCount) {
    tweens.Reserve(tweenCount);
    sequences.Reserve(sequenceCount);
    const auto slots = static_cast<std::size_t>(tweens.Capacity() + sequences.Capacity());
    order.reserve(slots);
    pendingRelease.reserve(slots);
    // Room for the shakes and paths among them: one in eight, sixteen points each.
    const auto wanted = static_cast<std::size_t>(std::max(8, tweens.Capacity() / 8));
    buffers.reserve(wanted);
    freeBuffers.reserve(wanted);
    while (buffers.size() < wanted) {
        PointBuffer& b = buffers.emplace_back();
        b.points.reserve(16);
        b.lengths.reserve(16 * 10 + 1);
        freeBuffers.push_back(static_cast<int>(buffers.size() - 1));
    }
}

TweenManager::Impl::Timeline* TweenManager::Impl::Find(Ref r) {
    if (r.generation == 0) return nullptr;
    const std::uint32_t local = r.Local();
    if (r.IsSequence()) {
        if (!sequences.Has(local)) return nullptr;
        SequenceSlot& s = sequences.At(local);
        return s.generation == r.generation && s.state == SlotState::Live ? &s : nullptr;
    }
    if (!tweens.Has(local)) return nullptr;
    TweenSlot& s = tweens.At(local);
    return s.generation == r.generation && s.state == SlotState::Live ? &s : nullptr;
}

TweenManager::Impl::TweenSlot* TweenManager::Impl::FindTween(Ref r) {
    return r.IsSequence() ? nullptr : static_cast<TweenSlot*>(Find(r));
}

TweenManager::Impl::SequenceSlot* TweenManager::Impl::FindSequence(Ref r) {
    return r.IsSequence() ? static_cast<SequenceSlot*>(Find(r)) : nullptr;
}

TweenManager::Impl::Ref TweenManager::Impl::NewTween(Kind kind, ObjectId target, float duration) {
    const std::uint32_t local = tweens.Take();
    TweenSlot& s = tweens.At(local);
    s.ResetTimeline(Ease::OutQuad);
    s.generation = NextGeneration();
    s.target = target;
    s.duration = duration > 0.0f ? duration : 0.0;
    s.kind = kind;
    s.nodeId = {};
    s.node = nullptr;
    s.from = s.to = Vec3(0.0f);
    s.fromRotation = s.toRotation = Quat(1.0f, 0.0f, 0.0f, 0.0f);
    s.fromColor = s.toColor = Color(0.0f);
    s.rotateMode = RotateMode::Shortest;
    s.height = 0.0f;
    s.count = 1;
    s.strength = Vec3(0.0f);
    s.randomness = 0.0f;
    s.fadeOut = true;
    s.lookAhead = 0.0f;
    s.buffer = -1;
    ++activeTweens;
    const Ref r{local, s.generation};
    PushOrder(r);
    return r;
}

TweenManager::Impl::Ref TweenManager::Impl::NewNodeTween(Kind kind, Node& node, float duration) {
    const Ref r = NewTween(kind, node.Id(), duration);
    TweenSlot& s = At(r);
    s.nodeId = node.Id();
    s.node = &node;
    return r;
}

TweenManager::Impl::Ref TweenManager::Impl::NewSequence() {
    const std::uint32_t local = sequences.Take();
    SequenceSlot& s = sequences.At(local);
    s.ResetTimeline(Ease::Linear);
    s.generation = NextGeneration();
    s.items.clear();
    s.lastStart = 0.0;
    s.lastTime = -1.0;
    ++activeSequences;
    const Ref r{local | kSequenceBit, s.generation};
    PushOrder(r);
    return r;
}

int TweenManager::Impl::AcquireBuffer(std::size_t points, std::size_t lengths) {
    int b = 0;
    if (freeBuffers.empty()) {
        buffers.emplace_back();
        b = static_cast<int>(buffers.size() - 1);
    } else {
        b = freeBuffers.back();
        freeBuffers.pop_back();
    }
    PointBuffer& buffer = buffers[static_cast<std::size_t>(b)];
    buffer.points.clear();
    buffer.lengths.clear();
    if (buffer.points.capacity() < points) buffer.points.reserve(points);
    if (buffer.lengths.capacity() < lengths) buffer.lengths.reserve(lengths);
    buffer.total = 0.0;
    buffer.segments = 0;
    return b;
}

void TweenManager::Impl::PushOrder(Ref r) {
    // Dead entries are dropped at the end of each update; between updates, only when out of room.
    if (order.size() == order.capacity() && depth == 0 && !updating) CompactOrder();
    order.push_back(r);
}

void TweenManager::Impl::CompactOrder() {
    std::erase_if(order, [this](Ref r) {
        const Timeline* t = Find(r);
        return !t || t->InSequence();
    });
}

// ---- Ending -----------------------------------------------------------------------------------

bool TweenManager::Impl::Kill(Ref r) {
    Timeline* t = Find(r);
    if (!t) return false;
    t->generation = 0;
    t->state = SlotState::Dead;
    if (r.IsSequence()) {
        --activeSequences;
        auto& s = static_cast<SequenceSlot&>(*t);
        for (std::size_t i = 0; i < s.items.size(); ++i)
            if (s.items[i].kind == Item::Kind::Child) Kill(s.items[i].child);
    } else {
        --activeTweens;
    }
    if (depth == 0)
        Release(r);
    else
        pendingRelease.push_back(r);
    return true;
}

void TweenManager::Impl::Release(Ref r) {
    const std::uint32_t local = r.Local();
    if (r.IsSequence()) {
        SequenceSlot& s = sequences.At(local);
        if (s.state != SlotState::Dead) return;
        s.state = SlotState::Free;
        s.onComplete.Reset();
        s.onUpdate.Reset();
        s.items.clear();
        sequences.Give(local);
        return;
    }
    TweenSlot& s = tweens.At(local);
    if (s.state != SlotState::Dead) return;
    s.state = SlotState::Free;
    s.onComplete.Reset();
    s.onUpdate.Reset();
    s.access.emplace<std::monostate>();
    s.node = nullptr;
    if (s.buffer >= 0) freeBuffers.push_back(s.buffer);
    s.buffer = -1;
    tweens.Give(local);
}

void TweenManager::Impl::FlushReleases() {
    // Releasing destroys callbacks, whose captures may end more tweens: those join this same pass.
    ++depth;
    for (std::size_t i = 0; i < pendingRelease.size(); ++i) Release(pendingRelease[i]);
    pendingRelease.clear();
    --depth;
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

int TweenManager::Impl::ByTarget(ObjectId id, bool complete) {
    if (!id) return 0;
    Scope scope(*this);
    int count = 0;
    const std::size_t n = order.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Timeline* t = Find(order[i]);
        if (t && !t->InSequence()) count += ByTargetIn(order[i], id, complete);
    }
    return count;
}

int TweenManager::Impl::ByTargetIn(Ref r, ObjectId id, bool complete) {
    Timeline* t = Find(r);
    if (!t) return 0;
    if (t->target == id) return (complete ? Complete(r) : Kill(r)) ? 1 : 0;
    if (!r.IsSequence()) return 0;
    // A child of a sequence whose target matches ends on its own; the sequence goes on without it.
    int count = 0;
    auto& s = static_cast<SequenceSlot&>(*t);
    for (std::size_t i = 0; i < s.items.size() && Find(r); ++i)
        if (s.items[i].kind == Item::Kind::Child) count += ByTargetIn(s.items[i].child, id, complete);
    return count;
}

// ---- Playing ----------------------------------------------------------------------------------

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
    auto& s = static_cast<SequenceSlot&>(*t);
    const double d = s.duration;
    // Whole loops passed on the way are played through, so their callbacks run.
    while (s.loop < loop) {
        const bool back = s.Backward(s.loop);
        if (!MoveSequence(r, back ? 0.0 : d, true)) return false;
        ++s.loop;
        if (s.loopType == LoopType::Restart) {
            if (!Rewind(r)) return false;
            s.lastTime = -1.0;
        } else {
            s.lastTime = back ? 0.0 : d;
        }
    }
    // Backwards over loops: only when a parent sequence plays this one in reverse.
    while (s.loop > loop) {
        const bool back = s.Backward(s.loop);
        if (!MoveSequence(r, back ? d : 0.0, true)) return false;
        --s.loop;
        if (s.loopType == LoopType::Restart) {
            if (!FastForward(r)) return false;
            s.lastTime = d;
        } else {
            s.lastTime = back ? d : 0.0;
        }
    }
    s.position = position;
    return MoveSequence(r, SequenceTime(s, loop, position), true) && CallUpdate(r, s);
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
    const int loops = std::max(t->loops, 1);
    const double d = t->duration;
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

bool TweenManager::Impl::CallUpdate(Ref r, Timeline& t) {
    if (!t.onUpdate) return true;
    // Called from a local: the callback may replace itself or end its own tween.
    Callback update = std::move(t.onUpdate);
    update();
    if (!Alive(t, r)) return false;
    if (!t.onUpdate) t.onUpdate = std::move(update);
    return true;
}

// ---- Sequences --------------------------------------------------------------------------------

void TweenManager::Impl::AddItem(Ref sequence, Item item) {
    SequenceSlot* s = FindSequence(sequence);
    if (!s) return;
    auto at = std::upper_bound(s->items.begin(), s->items.end(), item.start,
                               [](double start, const Item& other) { return start < other.start; });
    s->duration = std::max(s->duration, item.start + item.span);
    s->items.insert(at, std::move(item));
}

void TweenManager::Impl::AddChild(Ref sequence, Ref child, double start, bool setsJoin) {
    SequenceSlot* s = FindSequence(sequence);
    // A sequence takes children until it starts playing, and only at the top level.
    if (!s || s->playing || s->InSequence() || SameRef(sequence, child)) return;
    Timeline* c = Find(child);
    if (!c || c->InSequence()) return;
    if (c->loops < 0) c->loops = 1;  // an endless child would never let the sequence end
    c->playing = false;
    c->delayElapsed = 0.0;
    c->position = 0.0;
    c->loop = 0;
    c->parent = sequence;
    Item item;
    item.kind = Item::Kind::Child;
    item.start = std::max(0.0, start);
    item.span = c->delay + c->duration * c->loops;
    item.child = child;
    if (setsJoin) s->lastStart = item.start;
    AddItem(sequence, std::move(item));
}

// ---- TweenManager -----------------------------------------------------------------------------

TweenManager::TweenManager(Random& random) : impl_(new Impl(random)) {
    impl_->Reserve(kDefaultTweens, kDefaultSequences);
    LiveManagers().push_back(this);
}

TweenManager::~TweenManager() {
    std::erase(LiveManagers(), this);
    delete impl_;
}

TweenManager::Impl* TweenManager::ImplOf(const TweenManager* manager) {
    if (!manager) return nullptr;
    for (const TweenManager* live : LiveManagers())
        if (live == manager) return manager->impl_;
    return nullptr;
}

void TweenManager::SetCapacity(int tweenCount, int sequenceCount) { impl_->Reserve(tweenCount, sequenceCount); }
int TweenManager::TweenCapacity() const { return impl_->tweens.Capacity(); }
int TweenManager::SequenceCapacity() const { return impl_->sequences.Capacity(); }
int TweenManager::ActiveTweens() const { return impl_->activeTweens; }
int TweenManager::ActiveSequences() const { return impl_->activeSequences; }

Tween TweenManager::Move(Node& node, const Vec3& end, float duration) {
    const Impl::Ref r = impl_->NewNodeTween(Kind::Move, node, duration);
    impl_->At(r).to = end;
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::LocalMove(Node& node, const Vec3& end, float duration) {
    const Impl::Ref r = impl_->NewNodeTween(Kind::LocalMove, node, duration);
    impl_->At(r).to = end;
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::MoveY(Node& node, float endY, float duration) {
    const Impl::Ref r = impl_->NewNodeTween(Kind::MoveY, node, duration);
    impl_->At(r).to.x = endY;
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::Jump(Node& node, const Vec3& end, float height, int jumps, float duration) {
    const Impl::Ref r = impl_->NewNodeTween(Kind::Jump, node, duration);
    TweenSlot& s = impl_->At(r);
    s.to = end;
    s.height = height;
    s.count = std::max(1, jumps);
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::Scale(Node& node, const Vec3& end, float duration) {
    const Impl::Ref r = impl_->NewNodeTween(Kind::Scale, node, duration);
    impl_->At(r).to = end;
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::Rotate(Node& node, const Vec3& endEuler, float duration, RotateMode mode) {
    const Impl::Ref r = impl_->NewNodeTween(Kind::Rotate, node, duration);
    TweenSlot& s = impl_->At(r);
    s.to = endEuler;
    s.toRotation = FromEuler(endEuler);
    s.rotateMode = mode;
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::LocalRotate(Node& node, const Vec3& endEuler, float duration, RotateMode mode) {
    const Impl::Ref r = impl_->NewNodeTween(Kind::LocalRotate, node, duration);
    TweenSlot& s = impl_->At(r);
    s.to = endEuler;
    s.toRotation = FromEuler(endEuler);
    s.rotateMode = mode;
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::ShakeRotation(Node& node, float duration, const Vec3& strength, int vibrato, float randomness,
                                  bool fadeOut) {
    const Impl::Ref r = impl_->NewNodeTween(Kind::Shake, node, duration);
    TweenSlot& s = impl_->At(r);
    s.strength = strength;
    s.count = std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
    s.randomness = std::clamp(randomness, 0.0f, 180.0f);
    s.fadeOut = fadeOut;
    s.buffer = impl_->AcquireBuffer(static_cast<std::size_t>(s.count), 0);
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::Path(Node& node, const std::vector<Vec3>& points, float duration, int resolution, float lookAhead) {
    const Impl::Ref r = impl_->NewNodeTween(Kind::Path, node, duration);
    TweenSlot& s = impl_->At(r);
    s.count = std::max(1, resolution);
    s.lookAhead = std::max(0.0f, lookAhead);
    const std::size_t n = points.size();
    s.buffer = impl_->AcquireBuffer(n + 3, n * static_cast<std::size_t>(s.count) + 1);
    // Laid out as [phantom, start, points..., phantom]; the start and the phantoms come at the start.
    auto& stored = impl_->buffers[static_cast<std::size_t>(s.buffer)].points;
    stored.resize(n + 3, Vec3(0.0f));
    std::copy(points.begin(), points.end(), stored.begin() + 2);
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::To(ObjectId target, FloatGetter getter, FloatSetter setter, float end, float duration) {
    const Impl::Ref r = impl_->NewTween(Kind::Float, target, duration);
    TweenSlot& s = impl_->At(r);
    s.to.x = end;
    s.access.emplace<FloatAccess>(std::move(getter), std::move(setter));
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::ToColor(ObjectId target, ColorGetter getter, ColorSetter setter, const Color& end, float duration) {
    const Impl::Ref r = impl_->NewTween(Kind::Color, target, duration);
    TweenSlot& s = impl_->At(r);
    s.toColor = end;
    s.access.emplace<ColorAccess>(std::move(getter), std::move(setter));
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::FadeAlpha(ObjectId target, ColorGetter getter, ColorSetter setter, float endAlpha, float duration) {
    const Impl::Ref r = impl_->NewTween(Kind::Alpha, target, duration);
    TweenSlot& s = impl_->At(r);
    s.to.x = endAlpha;
    s.access.emplace<ColorAccess>(std::move(getter), std::move(setter));
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::Sequence() {
    const Impl::Ref r = impl_->NewSequence();
    return Tween(this, r.index, r.generation);
}

int TweenManager::Complete(ObjectId target) { return impl_->ByTarget(target, true); }
int TweenManager::Kill(ObjectId target) { return impl_->ByTarget(target, false); }

void TweenManager::KillAll() {
    Impl& m = *impl_;
    {
        Impl::Scope scope(m);
        for (std::size_t i = 0; i < m.order.size(); ++i) m.Kill(m.order[i]);
    }
    if (m.depth == 0 && !m.updating) m.order.clear();
}

void TweenManager::Update(float deltaTime) {
    Impl& m = *impl_;
    if (m.updating) return;  // a callback asking for another update gets none
    {
        Impl::Scope scope(m);
        m.updating = true;
        ++m.updateIndex;
        // Tweens made during this pass are appended past `count`: they take their first step next time.
        const std::size_t count = m.order.size();
        for (std::size_t i = 0; i < count; ++i) {
            const Impl::Ref r = m.order[i];
            const Impl::Timeline* t = m.Find(r);
            if (t && !t->InSequence()) m.Step(r, deltaTime);
        }
        m.updating = false;
        if (m.depth == 1) m.CompactOrder();
    }
}

// ---- Tween ------------------------------------------------------------------------------------

namespace {
template <class Impl>
auto* Resolve(Impl* impl, std::uint32_t index, std::uint32_t generation) {
    return impl ? impl->Find(Ref{index, generation}) : nullptr;
}
}  // namespace

bool Tween::IsActive() const {
    return Resolve(TweenManager::ImplOf(manager_), index_, generation_) != nullptr;
}

bool Tween::IsSequence() const { return manager_ && (index_ & kSequenceBit) != 0; }

Tween& Tween::SetEase(Ease ease) {
    if (auto* t = Resolve(TweenManager::ImplOf(manager_), index_, generation_)) t->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    auto* t = Resolve(TweenManager::ImplOf(manager_), index_, generation_);
    if (t && !t->InSequence()) t->delay = std::max(0.0f, seconds);  // a child's place is fixed
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    auto* t = Resolve(TweenManager::ImplOf(manager_), index_, generation_);
    if (t && !t->InSequence()) {
        t->loops = loops < 0 ? -1 : std::max(1, loops);
        t->loopType = type;
    }
    return *this;
}

Tween& Tween::OnComplete(Callback callback) {
    if (auto* t = Resolve(TweenManager::ImplOf(manager_), index_, generation_)) t->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(Callback callback) {
    if (auto* t = Resolve(TweenManager::ImplOf(manager_), index_, generation_)) t->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::SetTarget(ObjectId target) {
    if (auto* t = Resolve(TweenManager::ImplOf(manager_), index_, generation_)) t->target = target;
    return *this;
}

Tween& Tween::Append(Tween tween) {
    auto* m = TweenManager::ImplOf(manager_);
    const Ref self{index_, generation_};
    if (auto* s = m && tween.manager_ == manager_ ? m->FindSequence(self) : nullptr)
        m->AddChild(self, Ref{tween.index_, tween.generation_}, s->duration, true);
    return *this;
}

Tween& Tween::Join(Tween tween) {
    auto* m = TweenManager::ImplOf(manager_);
    const Ref self{index_, generation_};
    if (auto* s = m && tween.manager_ == manager_ ? m->FindSequence(self) : nullptr)
        m->AddChild(self, Ref{tween.index_, tween.generation_}, s->lastStart, false);
    return *this;
}

Tween& Tween::Insert(float time, Tween tween) {
    auto* m = TweenManager::ImplOf(manager_);
    if (m && tween.manager_ == manager_)
        m->AddChild(Ref{index_, generation_}, Ref{tween.index_, tween.generation_}, time, false);
    return *this;
}

Tween& Tween::AppendInterval(float seconds) {
    auto* m = TweenManager::ImplOf(manager_);
    auto* s = m ? m->FindSequence(Ref{index_, generation_}) : nullptr;
    if (s && !s->playing && !s->InSequence()) s->duration += std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::AppendCallback(Callback callback) {
    auto* m = TweenManager::ImplOf(manager_);
    const Ref self{index_, generation_};
    auto* s = m ? m->FindSequence(self) : nullptr;
    if (!s || s->playing || s->InSequence()) return *this;
    tweendetail::Item item;
    item.kind = tweendetail::Item::Kind::Call;
    item.start = s->duration;
    item.call = std::move(callback);
    s->lastStart = item.start;
    m->AddItem(self, std::move(item));
    return *this;
}

void Tween::Complete() {
    if (auto* m = TweenManager::ImplOf(manager_)) {
        TweenManager::Impl::Scope scope(*m);
        m->Complete(Ref{index_, generation_});
    }
}

void Tween::Kill() {
    if (auto* m = TweenManager::ImplOf(manager_)) m->Kill(Ref{index_, generation_});
}

float Tween::Duration() const {
    const auto* t = Resolve(TweenManager::ImplOf(manager_), index_, generation_);
    return t ? static_cast<float>(t->duration) : 0.0f;
}

float Tween::Elapsed() const {
    const auto* t = Resolve(TweenManager::ImplOf(manager_), index_, generation_);
    return t ? static_cast<float>(t->position) : 0.0f;
}

}  // namespace engine
