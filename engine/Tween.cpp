// A tween's handle: its settings, its ending and what it reports. Every one of them reaches the
// tween's storage the same way, through Resolve.
#include "engine/Tween.h"

#include <algorithm>

#include "engine/TweenImpl.h"

namespace engine {

using namespace tweendetail;

// Find is asked only when ImplOf gives back a manager, so a non-null slot means a non-null manager
// too, and the callers below test the slot alone.
Tween::Reach Tween::Resolve() const {
    Reach reach;
    reach.ref = Ref{index_, generation_};
    reach.manager = TweenManager::ImplOf(manager_);
    reach.slot = reach.manager ? reach.manager->Find(reach.ref) : nullptr;
    return reach;
}

bool Tween::IsActive() const { return Resolve().slot != nullptr; }

// Reads only the handle's own bits, so unlike IsActive it stays true after the sequence has ended.
bool Tween::IsSequence() const { return manager_ && (index_ & kSequenceBit) != 0; }

Tween& Tween::SetEase(Ease ease) {
    const Reach reach = Resolve();
    if (reach.slot) reach.manager->HotOf(*reach.slot).ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    Timeline* t = Resolve().slot;
    if (t && !t->InSequence()) t->delay = std::max(0.0f, seconds);  // a child's place is fixed
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    const Reach reach = Resolve();
    if (reach.slot && !reach.slot->InSequence()) {
        Hot& h = reach.manager->HotOf(*reach.slot);
        // Any negative count becomes -1 and 0 becomes 1: -5 is stored as -1, 0 as 1, 3 as 3.
        h.loops = loops < 0 ? -1 : std::max(1, loops);
        if (type == LoopType::Yoyo)
            h.flags |= Hot::kYoyo;
        else
            h.flags &= static_cast<std::uint8_t>(~Hot::kYoyo);
    }
    return *this;
}

Tween& Tween::OnComplete(Callback callback) {
    if (Timeline* t = Resolve().slot) t->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(Callback callback) {
    const Reach reach = Resolve();
    if (reach.slot) {
        reach.slot->onUpdate = std::move(callback);
        // A tween with an update callback needs its cold slot on each step, so the fast flag is
        // decided again.
        reach.manager->Classify(reach.ref);
    }
    return *this;
}

Tween& Tween::SetTarget(ObjectId target) {
    const Reach reach = Resolve();
    if (reach.slot) {
        reach.manager->HotOf(*reach.slot).target = target;
        // The record's target doubles as the moved node while the tween is fast; a different
        // target can break that, so the flag is decided again.
        reach.manager->Classify(reach.ref);
    }
    return *this;
}

void Tween::Complete() {
    const Reach reach = Resolve();
    if (!reach.manager) return;
    // Holds the depth above zero while completion callbacks run, so slots killed by them are not
    // released under the running call.
    TweenManager::Impl::Scope scope(*reach.manager);
    reach.manager->Complete(reach.ref);
}

void Tween::Kill() {
    const Reach reach = Resolve();
    if (reach.manager) reach.manager->Kill(reach.ref);
}

float Tween::Duration() const {
    const Reach reach = Resolve();
    return reach.slot ? static_cast<float>(reach.manager->HotOf(*reach.slot).duration) : 0.0f;
}

float Tween::Elapsed() const {
    const Reach reach = Resolve();
    return reach.slot ? static_cast<float>(reach.manager->HotOf(*reach.slot).position) : 0.0f;
}

}  // namespace engine
