#pragma once
// Inside the tween manager. Tweens and sequences live in two pools made of fixed chunks, so a slot
// never moves once made: a callback may create tweens, and so grow a pool, while the manager is in
// the middle of stepping another tween. A slot is addressed by an encoded index (pool, chunk,
// offset) and a generation drawn from one process-wide counter, so a stale handle never matches a
// newer tween, not even one of a manager made later at the same address.
//
// A killed slot reads as dead at once, but its callbacks and storage are released only when no
// manager call is on the stack any more: the killed tween's own callback may still be running.
// Times are kept in double, and "reached" comparisons allow kTimeEpsilon, so that a 0.3 s tween
// stepped at 1/60 s ends on frame 18 and not on frame 19.
//
// A slot is reached one way: Impl::Find from its Ref (Pool::At underneath), and from a handle
// Tween::Resolve, which goes through Find. The manager's code is spread by idea: the pools, the
// endings and the frame's update (TweenPool.cpp), playing a tween's time (TweenPlay.cpp),
// sequences (TweenSequence.cpp), the kinds (TweenMotion.cpp) and the handle (Tween.cpp).

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "engine/Node.h"
#include "engine/Tween.h"

namespace engine {
namespace tweendetail {

constexpr std::uint32_t kSequenceBit = 0x80000000u;
constexpr std::uint32_t kChunkShift = 20;
constexpr std::uint32_t kOffsetMask = (1u << kChunkShift) - 1;
constexpr std::uint32_t kMaxChunk = 1u << kChunkShift;
constexpr double kTimeEpsilon = 1e-6;

enum class Kind : std::uint8_t { Move, LocalMove, MoveY, Jump, Scale, Rotate, LocalRotate, Shake, Path, Float, Color, Alpha };
enum class SlotState : std::uint8_t { Free, Live, Dead };

// A slot address as handles carry it: encoded index and generation (0 never matches).
struct Ref {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool IsSequence() const { return (index & kSequenceBit) != 0; }
    std::uint32_t Local() const { return index & ~kSequenceBit; }
};

// What tweens and sequences share: timing, target and callbacks.
struct Timeline {
    std::uint32_t generation = 0;
    SlotState state = SlotState::Free;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    bool playing = false;           // its delay is over
    bool started = false;           // its start values have been read
    bool completing = false;        // its completion is under way
    bool completeRequested = false; // Complete() came while its own step was on the stack
    int busy = 0;                   // its own step is on the stack
    std::uint32_t firstUpdate = 0;  // the manager update that may step it first
    Ref parent;                     // the sequence that drives it; generation 0 at the top level
    ObjectId target;
    double delay = 0.0;
    double duration = 0.0;  // one loop
    int loops = 1;          // -1: endless
    int loop = 0;           // the loop of the last render
    double delayElapsed = 0.0;
    double position = 0.0;  // time within `loop` at the last render
    Callback onComplete;
    Callback onUpdate;

    void ResetTimeline(Ease defaultEase) {
        state = SlotState::Live;
        ease = defaultEase;
        loopType = LoopType::Restart;
        playing = started = completing = completeRequested = false;
        busy = 0;
        parent = {};
        target = {};
        delay = duration = delayElapsed = position = 0.0;
        loops = 1;
        loop = 0;
    }
    void Prepare() {}  // once, when the pool makes the slot
    bool InSequence() const { return parent.generation != 0; }
    bool Backward(int atLoop) const { return loopType == LoopType::Yoyo && (atLoop & 1) != 0; }
};

struct FloatAccess {
    FloatAccess(FloatGetter g, FloatSetter s) : get(std::move(g)), set(std::move(s)) {}
    FloatGetter get;
    FloatSetter set;
};
struct ColorAccess {
    ColorAccess(ColorGetter g, ColorSetter s) : get(std::move(g)), set(std::move(s)) {}
    ColorGetter get;
    ColorSetter set;
};

struct TweenSlot : Timeline {
    Kind kind = Kind::Move;
    ObjectId nodeId;         // the node a node tween moves (its target may be changed)
    Node* node = nullptr;    // used only once nodeId is confirmed alive
    Vec3 from{0.0f};         // positions, scales, Euler angles; x alone for numbers and heights
    Vec3 to{0.0f};
    Quat fromRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Quat toRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Color fromColor{0.0f};
    Color toColor{0.0f};
    RotateMode rotateMode = RotateMode::Shortest;
    float height = 0.0f;     // jump
    int count = 1;           // jumps; shake offsets; path resolution
    Vec3 strength{0.0f};     // shake
    float randomness = 0.0f;
    bool fadeOut = true;
    float lookAhead = 0.0f;  // path
    int buffer = -1;         // shake offsets or path points
    std::variant<std::monostate, FloatAccess, ColorAccess> access;
};

// Shake offsets and paths keep their points here; a buffer keeps its capacity from use to use.
struct PointBuffer {
    std::vector<Vec3> points;
    std::vector<float> lengths;  // path: arc length at every sample
    double total = 0.0;
    int segments = 0;
};

struct Item {
    enum class Kind : std::uint8_t { Child, Call };
    Kind kind = Kind::Child;
    double start = 0.0;
    double span = 0.0;  // a child's delay and all its loops
    Ref child;
    Callback call;
};

struct SequenceSlot : Timeline {
    std::vector<Item> items;  // ordered by start time; keeps its capacity from use to use
    double lastStart = 0.0;   // start of the last appended item, where Join puts the next
    double lastTime = -1.0;   // sequence time of the last render in this loop; -1: before the start
    void Prepare() { items.reserve(8); }
};

template <class Slot>
class Pool {
public:
    int Capacity() const { return capacity_; }
    void Reserve(int count) {
        while (capacity_ < count) AddChunk(static_cast<std::uint32_t>(count - capacity_));
    }
    Slot& At(std::uint32_t local) { return chunks_[local >> kChunkShift][local & kOffsetMask]; }
    bool Has(std::uint32_t local) const {
        const std::size_t chunk = local >> kChunkShift;
        return chunk < chunks_.size() && (local & kOffsetMask) < sizes_[chunk];
    }
    std::uint32_t Take() {
        if (free_.empty()) AddChunk(static_cast<std::uint32_t>(capacity_ / 2 > 64 ? capacity_ / 2 : 64));
        const std::uint32_t local = free_.back();
        free_.pop_back();
        return local;
    }
    void Give(std::uint32_t local) { free_.push_back(local); }

private:
    void AddChunk(std::uint32_t size) {
        if (size > kMaxChunk) size = kMaxChunk;
        const auto chunk = static_cast<std::uint32_t>(chunks_.size());
        chunks_.push_back(std::make_unique<Slot[]>(size));
        for (std::uint32_t i = 0; i < size; ++i) chunks_.back()[i].Prepare();
        sizes_.push_back(size);
        capacity_ += static_cast<int>(size);
        free_.reserve(static_cast<std::size_t>(capacity_));
        for (std::uint32_t i = size; i-- > 0;) free_.push_back((chunk << kChunkShift) | i);
    }

    std::vector<std::unique_ptr<Slot[]>> chunks_;
    std::vector<std::uint32_t> sizes_;
    std::vector<std::uint32_t> free_;  // lowest offsets come out first
    int capacity_ = 0;
};

}  // namespace tweendetail

// What a handle resolves to (Tween::Resolve).
struct Tween::Reach {
    TweenManager::Impl* manager = nullptr;
    tweendetail::Timeline* slot = nullptr;
    tweendetail::Ref ref;
    tweendetail::SequenceSlot* Sequence() const {
        return slot && ref.IsSequence() ? static_cast<tweendetail::SequenceSlot*>(slot) : nullptr;
    }
};

struct TweenManager::Impl {
    using Ref = tweendetail::Ref;
    using Timeline = tweendetail::Timeline;
    using TweenSlot = tweendetail::TweenSlot;
    using SequenceSlot = tweendetail::SequenceSlot;

    explicit Impl(Random& r) : random(r) {}

    // A slot never moves, so after game code has run a slot is still the tween if its generation is.
    static bool Alive(const Timeline& t, Ref r) { return t.generation == r.generation; }

    // Keeps the manager's depth while a call that may run game code is on the stack.
    struct Scope {
        explicit Scope(Impl& i) : impl(i) { ++impl.depth; }
        ~Scope() {
            if (--impl.depth == 0) impl.FlushReleases();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        Impl& impl;
    };

    void Reserve(int tweenCount, int sequenceCount);

    // Slots.
    Timeline* Find(Ref r);
    TweenSlot* FindTween(Ref r);
    SequenceSlot* FindSequence(Ref r);
    Ref NewTween(tweendetail::Kind kind, ObjectId target, float duration);
    TweenSlot& At(Ref r) { return tweens.At(r.Local()); }
    Ref NewNodeTween(tweendetail::Kind kind, Node& node, float duration);
    Ref NewSequence();
    int AcquireBuffer(std::size_t points, std::size_t lengths);
    void PushOrder(Ref r);
    void CompactOrder();

    // Ending.
    bool Kill(Ref r);             // silent; false if it was not alive
    void Release(Ref r);
    void FlushReleases();
    bool Complete(Ref r);         // to the end with callbacks (deferred while its step runs)
    void Finish(Ref r, bool atEnd);
    int ByTarget(ObjectId id, bool complete);
    int ByTargetIn(Ref r, ObjectId id, bool complete);

    // Playing.
    void Step(Ref r, double dt);
    bool Goto(Ref r, int loop, double position);
    bool GotoSequence(Ref r, SequenceSlot& s, int loop, double position);
    bool RenderChild(Ref child, double local, bool completes);
    bool MoveSequence(Ref r, double time, bool fire);
    bool Rewind(Ref r);
    bool FastForward(Ref r);
    bool CallUpdate(Ref r, Timeline& t);
    bool TargetAlive(const Timeline& t) const;

    // The kinds (TweenMotion.cpp).
    bool Begin(Ref r);                                   // reads start values
    bool Render(Ref r, TweenSlot& s, double position, bool backward);  // the value at a point of a loop
    Node* LiveNode(TweenSlot& s) const;
    void MakeShake(TweenSlot& s);
    void PreparePath(TweenSlot& s);

    // Sequences (TweenSequence.cpp).
    void AddItem(Ref sequence, tweendetail::Item item);
    void AddChild(Ref sequence, Ref child, double start, bool setsJoin);

    Random& random;
    tweendetail::Pool<TweenSlot> tweens;
    tweendetail::Pool<SequenceSlot> sequences;
    std::vector<tweendetail::PointBuffer> buffers;
    std::vector<int> freeBuffers;
    std::vector<Ref> order;           // top-level tweens and sequences, in creation order
    std::vector<Ref> pendingRelease;  // killed while game code was on the stack
    std::uint32_t updateIndex = 0;
    int depth = 0;
    int silent = 0;  // rewinding or fast-forwarding: no callbacks, however deep
    bool updating = false;
    int activeTweens = 0;
    int activeSequences = 0;
};

}  // namespace engine
