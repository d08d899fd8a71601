#pragma once
// Inside the tween manager. A tween's storage is split by how often it is read. Its hot record -
// time, length, loops, ease, start and end values, target and kind - is all that a playing move,
// local move, vertical move or scale needs for a step that ends no loop; hot records are packed,
// 64 bytes each, in creation order, so the frame's update walks them straight through memory and
// checks each target with one generation compare on the object registry's slot table. The rest -
// the tween's state, delay, callbacks, rotations, colours, what jumps, shakes and paths need, a
// sequence's items - sits in a cold slot, read only by the tweens that need it: one waiting out
// its delay, with a callback to run, a loop to end, a kind that needs more than its record, a
// sequence or a child of one.
//
// Cold slots live in two pools made of fixed chunks, so a slot never moves once made; the hot
// records live in fixed chunks too, and move only when the list is compacted, which happens only
// when no manager call is on the stack (at the end of an update, or when a new tween needs room):
// a callback may create tweens, and so grow the pools and the list, while the manager is in the
// middle of stepping another tween. A cold slot is addressed by an encoded index (pool, chunk,
// offset) and a generation drawn from one process-wide counter, so a stale handle never matches a
// newer tween, not even one of a manager made later at the same address. The slot knows where its
// hot record is, and the record knows its slot.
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
constexpr std::uint32_t kHotChunkShift = 8;  // 256 records, 16 KB, a chunk
constexpr std::uint32_t kHotChunk = 1u << kHotChunkShift;
constexpr double kTimeEpsilon = 1e-6;

// The kinds up to Scale are plain: their hot record is all a step needs.
enum class Kind : std::uint8_t {
    Move, LocalMove, MoveY, Scale, Jump, Rotate, LocalRotate, Shake, Path, Float, Color, Alpha, Sequence
};
inline bool IsPlain(Kind kind) { return kind <= Kind::Scale; }

enum class SlotState : std::uint8_t { Free, Live, Dead };

// A slot address as handles carry it: encoded index and generation (0 never matches).
struct Ref {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool IsSequence() const { return (index & kSequenceBit) != 0; }
    std::uint32_t Local() const { return index & ~kSequenceBit; }
};

// What every step reads, for tweens and sequences alike.
struct alignas(64) Hot {
    enum Flag : std::uint8_t {
        kLive = 1,   // cleared the moment the tween ends
        kChild = 2,  // driven by its sequence, not by the update
        kYoyo = 4,   // its loops play back and forth
        kFast = 8,   // playing and plain: a step within a loop needs nothing but this record
    };

    double position = 0.0;  // time within `loop` at the last render
    double duration = 0.0;  // one loop
    Vec3 from{0.0f};        // positions, scales, Euler angles; x alone for numbers, heights, alpha
    Vec3 to{0.0f};
    ObjectId target;        // of a fast tween, also the node it moves
    std::uint32_t slot = 0; // the cold slot: encoded index, sequence bit included
    std::int32_t loop = 0;  // the loop of the last render
    std::int32_t loops = 1; // how many it plays in all; -1: endless
    Kind kind = Kind::Move;
    Ease ease = Ease::OutQuad;
    std::uint8_t flags = 0;

    bool Backward(int atLoop) const { return (flags & kYoyo) != 0 && (atLoop & 1) != 0; }
    bool Backward() const { return Backward(loop); }
};
static_assert(sizeof(Hot) == 64, "a hot record is one cache line");

// What tweens and sequences share in their cold slots: state, delay and callbacks.
struct Timeline {
    std::uint32_t generation = 0;
    std::uint32_t hot = 0;          // where its hot record is
    SlotState state = SlotState::Free;
    bool playing = false;           // its delay is over
    bool started = false;           // its start values have been read
    bool completing = false;        // its completion is under way
    bool completeRequested = false; // Complete() came while its own step was on the stack
    int busy = 0;                   // its own step is on the stack
    Ref parent;                     // the sequence that drives it; generation 0 at the top level
    double delay = 0.0;
    double delayElapsed = 0.0;
    Callback onComplete;
    Callback onUpdate;

    void ResetTimeline() {
        state = SlotState::Live;
        playing = started = completing = completeRequested = false;
        busy = 0;
        parent = {};
        delay = delayElapsed = 0.0;
    }
    void Prepare() {}  // once, when the pool makes the slot
    bool InSequence() const { return parent.generation != 0; }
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
    ObjectId nodeId;         // the node a node tween moves (its target may be changed)
    Node* node = nullptr;    // used only once nodeId is confirmed alive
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

// The hot records in creation order, in chunks that never move: a record moves only when the
// manager compacts the list.
class HotList {
public:
    std::uint32_t Size() const { return size_; }
    std::uint32_t Capacity() const { return static_cast<std::uint32_t>(chunks_.size()) << kHotChunkShift; }
    void Reserve(std::uint32_t count) {
        while (Capacity() < count) AddChunk();
    }
    Hot& At(std::uint32_t i) { return chunks_[i >> kHotChunkShift][i & (kHotChunk - 1)]; }
    const Hot& At(std::uint32_t i) const { return chunks_[i >> kHotChunkShift][i & (kHotChunk - 1)]; }
    // The first record of the chunk holding record i, for walks that go chunk by chunk.
    Hot* ChunkOf(std::uint32_t i) { return chunks_[i >> kHotChunkShift].get(); }
    std::uint32_t Append() {
        if (size_ == Capacity()) AddChunk();
        return size_++;
    }
    void Truncate(std::uint32_t size) { size_ = size; }

private:
    void AddChunk() { chunks_.push_back(std::make_unique<Hot[]>(kHotChunk)); }

    std::vector<std::unique_ptr<Hot[]>> chunks_;
    std::uint32_t size_ = 0;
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
    using Hot = tweendetail::Hot;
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

    // Slots and records.
    Timeline* Find(Ref r);
    TweenSlot* FindTween(Ref r);
    SequenceSlot* FindSequence(Ref r);
    Ref NewTween(tweendetail::Kind kind, ObjectId target, float duration);
    TweenSlot& At(Ref r) { return tweens.At(r.Local()); }
    Hot& HotOf(const Timeline& t) { return hot.At(t.hot); }
    const Hot& HotOf(const Timeline& t) const { return hot.At(t.hot); }
    Hot& HotOf(Ref r) { return HotOf(ColdOf(r.index)); }  // r must be alive
    Timeline& ColdOf(std::uint32_t slot);                 // the cold slot of a live record
    Ref RefOf(const Hot& h);                              // h must be live
    Ref NewNodeTween(tweendetail::Kind kind, Node& node, float duration);
    Ref NewSequence();
    std::uint32_t NewHot(std::uint32_t slot, tweendetail::Kind kind, Ease ease, ObjectId target, float duration);
    void CompactHot();
    int AcquireBuffer(std::size_t points, std::size_t lengths);
    // Sets or clears the fast flag: whether the update may step the tween from its record alone.
    void Classify(Ref r);

    // Ending.
    bool Kill(Ref r);             // silent; false if it was not alive
    void Release(Ref r);
    void FlushReleases();
    bool Complete(Ref r);         // to the end with callbacks (deferred while its step runs)
    void Finish(Ref r, bool atEnd);
    int ByTarget(ObjectId id, bool complete);
    int ByTargetIn(Ref r, ObjectId id, bool complete);

    // Playing.
    static bool StepFast(Hot& h, double dt);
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
    static void RenderPlain(const Hot& h, Node& node, float eased);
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
    tweendetail::HotList hot;         // every tween and sequence, in creation order
    std::uint32_t deadHot = 0;        // records in `hot` of tweens that have ended
    std::vector<Ref> pendingRelease;  // killed while game code was on the stack
    int depth = 0;
    int silent = 0;  // rewinding or fast-forwarding: no callbacks, however deep
    bool updating = false;
    int activeTweens = 0;
    int activeSequences = 0;
};

}  // namespace engine
