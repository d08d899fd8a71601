// The tween manager's pools and its frame: making tweens and sequences in their slots and hot
// records, ending them (at once, or once no callback is on the stack any more), the by-target
// endings and the frame's update, one walk over the hot records in creation order.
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
    hot.Reserve(static_cast<std::uint32_t>(slots));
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

TweenManager::Impl::Timeline& TweenManager::Impl::ColdOf(std::uint32_t slot) {
    const std::uint32_t local = slot & ~kSequenceBit;
    if ((slot & kSequenceBit) != 0) return sequences.At(local);
    return tweens.At(local);
}

TweenManager::Impl::Ref TweenManager::Impl::RefOf(const Hot& h) { return Ref{h.slot, ColdOf(h.slot).generation}; }

std::uint32_t TweenManager::Impl::NewHot(std::uint32_t slot, Kind kind, Ease ease, ObjectId target, float duration) {
    // Ended records are dropped at the end of an update; between updates, also when out of room.
    if (hot.Size() == hot.Capacity() && deadHot > 0 && depth == 0 && !updating) CompactHot();
    const std::uint32_t i = hot.Append();
    Hot& h = hot.At(i);
    h = Hot{};
    h.slot = slot;
    h.kind = kind;
    h.ease = ease;
    h.target = target;
    h.duration = duration > 0.0f ? duration : 0.0;
    h.flags = Hot::kLive;
    return i;
}

void TweenManager::Impl::CompactHot() {
    // In order, so that the walk keeps creation order; each record that moves tells its slot.
    std::uint32_t kept = 0;
    const std::uint32_t n = hot.Size();
    for (std::uint32_t i = 0; i < n; ++i) {
        Hot& h = hot.At(i);
        if ((h.flags & Hot::kLive) == 0) continue;
        if (kept != i) {
            hot.At(kept) = h;
            ColdOf(h.slot).hot = kept;
        }
        ++kept;
    }
    hot.Truncate(kept);
    deadHot = 0;
}

TweenManager::Impl::Ref TweenManager::Impl::NewTween(Kind kind, ObjectId target, float duration) {
    const std::uint32_t local = tweens.Take();
    TweenSlot& s = tweens.At(local);
    s.ResetTimeline();
    s.generation = NextGeneration();
    s.nodeId = {};
    s.node = nullptr;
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
    s.hot = NewHot(local, kind, Ease::OutQuad, target, duration);
    ++activeTweens;
    return Ref{local, s.generation};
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
    s.ResetTimeline();
    s.generation = NextGeneration();
    s.items.clear();
    s.lastStart = 0.0;
    s.lastTime = -1.0;
    s.hot = NewHot(local | kSequenceBit, Kind::Sequence, Ease::Linear, {}, 0.0f);
    ++activeSequences;
    return Ref{local | kSequenceBit, s.generation};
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

// ---- Ending -----------------------------------------------------------------------------------

bool TweenManager::Impl::Kill(Ref r) {
    Timeline* t = Find(r);
    if (!t) return false;
    t->generation = 0;
    t->state = SlotState::Dead;
    HotOf(*t).flags = 0;
    ++deadHot;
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
    const std::uint32_t n = hot.Size();
    for (std::uint32_t i = 0; i < n; ++i) {
        const Hot& h = hot.At(i);
        if ((h.flags & (Hot::kLive | Hot::kChild)) != Hot::kLive) continue;
        if (h.target == id || h.kind == Kind::Sequence) count += ByTargetIn(RefOf(h), id, complete);
    }
    return count;
}

int TweenManager::Impl::ByTargetIn(Ref r, ObjectId id, bool complete) {
    Timeline* t = Find(r);
    if (!t) return 0;
    if (HotOf(*t).target == id) return (complete ? Complete(r) : Kill(r)) ? 1 : 0;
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

int TweenManager::EndlessTweens() const { return CountTopLevel(true); }
int TweenManager::EndingTweens() const { return CountTopLevel(false); }

int TweenManager::CountTopLevel(bool endless) const {
    const Impl& m = *impl_;
    int count = 0;
    for (std::uint32_t i = 0; i < m.hot.Size(); ++i) {
        const Impl::Hot& h = m.hot.At(i);
        if ((h.flags & (Impl::Hot::kLive | Impl::Hot::kChild)) == Impl::Hot::kLive && (h.loops < 0) == endless) ++count;
    }
    return count;
}

int TweenManager::Complete(ObjectId target) { return impl_->ByTarget(target, true); }
int TweenManager::Kill(ObjectId target) { return impl_->ByTarget(target, false); }

void TweenManager::KillAll() {
    Impl& m = *impl_;
    {
        Impl::Scope scope(m);
        for (std::uint32_t i = 0; i < m.hot.Size(); ++i) {
            const Impl::Hot& h = m.hot.At(i);
            if ((h.flags & (Impl::Hot::kLive | Impl::Hot::kChild)) == Impl::Hot::kLive) m.Kill(m.RefOf(h));
        }
    }
    if (m.depth == 0 && !m.updating) m.CompactHot();
}

void TweenManager::Update(float deltaTime) {
    Impl& m = *impl_;
    if (m.updating) return;  // a callback asking for another update gets none
    {
        Impl::Scope scope(m);
        m.updating = true;
        const double dt = deltaTime;
        // Tweens made during this pass are appended past `count`: they take their first step next
        // time. The walk goes chunk by chunk; a chunk never moves, even when a callback adds one.
        const std::uint32_t count = m.hot.Size();
        for (std::uint32_t begin = 0; begin < count; begin += kHotChunk) {
            Impl::Hot* chunk = m.hot.ChunkOf(begin);
            const std::uint32_t end = std::min(count - begin, kHotChunk);
            for (std::uint32_t k = 0; k < end; ++k) {
                Impl::Hot& h = chunk[k];
                const std::uint8_t flags = h.flags;
                if ((flags & (Impl::Hot::kLive | Impl::Hot::kChild)) != Impl::Hot::kLive) continue;
                if ((flags & Impl::Hot::kFast) != 0 && Impl::StepFast(h, dt)) continue;
                m.Step(m.RefOf(h), dt);
            }
        }
        m.updating = false;
        // Ended records cost the walk a glance each: dropped once they are a fifth of the list, or
        // when the list is nearly full.
        const std::uint32_t size = m.hot.Size();
        if (m.depth == 1 && m.deadHot > 0 && (m.deadHot * 5 >= size || size + size / 8 >= m.hot.Capacity()))
            m.CompactHot();
    }
}

}  // namespace engine
