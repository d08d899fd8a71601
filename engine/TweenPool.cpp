// The tween manager's pools and its frame: making tweens and sequences in their slots, ending
// them (at once, or once no callback is on the stack any more), the by-target endings and the
// frame's update over every top-level tween in creation order.
#include <algorithm>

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

}  // namespace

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

// ---- TweenManager -----------------------------------------------------------------------------

TweenManager::TweenManager(Random& random) : impl_(std::make_unique<Impl>(random)) {
    impl_->Reserve(kDefaultTweens, kDefaultSequences);
    LiveManagers().push_back(this);
}

TweenManager::~TweenManager() {
    std::erase(LiveManagers(), this);
}

TweenManager::Impl* TweenManager::ImplOf(const TweenManager* manager) {
    if (!manager) return nullptr;
    for (const TweenManager* live : LiveManagers())
        if (live == manager) return manager->impl_.get();
    return nullptr;
}

void TweenManager::SetCapacity(int tweenCount, int sequenceCount) { impl_->Reserve(tweenCount, sequenceCount); }
int TweenManager::TweenCapacity() const { return impl_->tweens.Capacity(); }
int TweenManager::SequenceCapacity() const { return impl_->sequences.Capacity(); }
int TweenManager::ActiveTweens() const { return impl_->activeTweens; }
int TweenManager::ActiveSequences() const { return impl_->activeSequences; }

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

}  // namespace engine
