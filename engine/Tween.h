#pragma once
// Tweens: every motion of the game. One manager keeps all tweens and sequences in pools reserved up
// front (1000 tweens and 125 sequences by default); once warm, running tweens allocate nothing.
// Each tween has a target object, held by id and looked up on every step: a tween whose target has
// been destroyed ends silently, without callbacks. Complete(target) jumps the target's tweens to
// their end and runs their completion callbacks; Kill(target) stops them where they are and runs
// none.
//
// A tween created during a frame takes its first step in that frame's tween update. Start values
// ("from") are read when the tween first starts playing, after its delay; on a restart loop the
// tween starts again from the same start values, a yoyo loop plays back towards them.
//
//   world.tweens.Jump(food, slot.Position(), 1.0f, 1, 0.3f).SetDelay(d).OnComplete([] { ... });

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Node;
class Random;
namespace tweendetail {
struct Timeline;
}  // namespace tweendetail

enum class Ease : std::uint8_t { Linear, OutQuad, InOutQuad, InBack, OutBack };
// The ease curve at t in 0..1 (back eases overshoot with 1.70158); inline, for the step of every tween.
inline float Evaluate(Ease ease, float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    constexpr float c1 = 1.70158f;
    constexpr float c3 = c1 + 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad: {
            if (t < 0.5f) return 2.0f * t * t;
            const float u = 2.0f - 2.0f * t;
            return 1.0f - u * u * 0.5f;
        }
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return 1.0f + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

enum class LoopType { Restart, Yoyo };

enum class RotateMode {
    Shortest,   // the shortest way to the end rotation
    FullTurns,  // the Euler angles are tweened as numbers: to (0, 0, -360) is one whole turn
};

using FloatGetter = InplaceFunction<float()>;
using FloatSetter = InplaceFunction<void(float)>;
using ColorGetter = InplaceFunction<Color()>;
using ColorSetter = InplaceFunction<void(const Color&)>;

class TweenManager;

// A handle to a tween or a sequence. It reads as inactive once the tween has ended or been killed;
// every operation on an inactive handle does nothing. Settings apply before the tween starts; the
// setters return the handle, so they chain.
class Tween {
public:
    Tween() = default;

    bool IsActive() const;
    bool IsSequence() const;

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // loops: how many times the tween plays in all; -1 plays without end.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& OnComplete(Callback callback);
    Tween& OnUpdate(Callback callback);
    // Changes the target used by Complete(target) and Kill(target) and by the destroyed-target rule.
    Tween& SetTarget(ObjectId target);

    // Sequences only. A tween added to a sequence is driven by it from then on.
    Tween& Append(Tween tween);             // after everything appended so far
    Tween& Join(Tween tween);               // at the start time of the last appended item
    Tween& Insert(float time, Tween tween); // at `time` seconds from the sequence's start
    Tween& AppendInterval(float seconds);
    Tween& AppendCallback(Callback callback);

    void Complete();  // to the end, running completion callbacks
    void Kill();      // stop where it is, no callbacks

    float Duration() const;  // one loop, without the delay
    float Elapsed() const;   // time played in the current loop

    bool operator==(const Tween&) const = default;

private:
    friend class TweenManager;
    Tween(TweenManager* manager, std::uint32_t index, std::uint32_t generation)
        : manager_(manager), index_(index), generation_(generation) {}

    // The one way from a handle to the tween's storage: the manager's insides and the tween's slot,
    // both null once the tween has ended or its manager is gone.
    struct Reach;
    Reach Resolve() const;

    TweenManager* manager_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

class TweenManager {
public:
    static constexpr int kDefaultTweens = 1000;
    static constexpr int kDefaultSequences = 125;

    explicit TweenManager(Random& random);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Reserves room for this many simultaneous tweens and sequences (the pools grow past it if they
    // must, with a log of nothing: growing is only slower).
    void SetCapacity(int tweens, int sequences);
    int TweenCapacity() const;
    int SequenceCapacity() const;

    // Node tweens; their target is the node.
    Tween Move(Node& node, const Vec3& end, float duration);       // world position
    Tween LocalMove(Node& node, const Vec3& end, float duration);  // local position
    Tween MoveY(Node& node, float endY, float duration);           // world height only
    // Along the eased straight line from start to end, while each of `jumps` jumps adds a height
    // that rises to `height` and falls back to 0.
    Tween Jump(Node& node, const Vec3& end, float height, int jumps, float duration);
    Tween Scale(Node& node, const Vec3& end, float duration);      // local scale
    Tween Scale(Node& node, float end, float duration) { return Scale(node, Vec3(end), duration); }
    Tween Rotate(Node& node, const Vec3& endEuler, float duration, RotateMode mode = RotateMode::Shortest);
    Tween LocalRotate(Node& node, const Vec3& endEuler, float duration, RotateMode mode = RotateMode::Shortest);
    // Successive random offsets of the local rotation, `vibrato` shakes per second, each turning the
    // direction by up to `randomness` degrees (0..180), shrinking towards the end when `fadeOut`;
    // ends exactly at the rotation it started from.
    Tween ShakeRotation(Node& node, float duration, const Vec3& strength, int vibrato = 10,
                        float randomness = 90.0f, bool fadeOut = true);
    // A Catmull-Rom path from the node's position through `points` (world), at constant speed over
    // the whole duration, each segment sampled `resolution` times; the node looks at the point that
    // lies `lookAhead` (a fraction of the path) ahead.
    Tween Path(Node& node, const std::vector<Vec3>& points, float duration, int resolution = 10,
               float lookAhead = 0.001f);

    // Value tweens through a getter and a setter; the target is whatever object owns the value.
    Tween To(ObjectId target, FloatGetter getter, FloatSetter setter, float end, float duration);
    Tween ToColor(ObjectId target, ColorGetter getter, ColorSetter setter, const Color& end, float duration);
    Tween FadeAlpha(ObjectId target, ColorGetter getter, ColorSetter setter, float endAlpha, float duration);

    // A sequence plays its timeline linearly unless given an ease, which then bends the whole
    // timeline. It takes children until it starts playing; an endless child plays once in it.
    Tween Sequence();

    // By target. Both return how many tweens they ended (a sequence counts as one, its children
    // end with it). A child of a sequence aimed at the target ends on its own, and so does a child
    // whose target is destroyed: the sequence goes on without it.
    int Complete(ObjectId target);
    int Kill(ObjectId target);
    void KillAll();

    // The frame's tween step.
    void Update(float deltaTime);

    int ActiveTweens() const;
    int ActiveSequences() const;
    // Top-level tweens and sequences that loop without end (a pulse, a breathing label); the rest
    // of the active ones end by themselves.
    int EndlessTweens() const;
    // Top-level tweens and sequences that will end by themselves: none while nothing moves.
    int EndingTweens() const;

private:
    friend class Tween;
    struct Impl;
    int CountTopLevel(bool endless) const;
    // The manager's insides, or null when `manager` is null or has been destroyed since.
    static Impl* ImplOf(const TweenManager* manager);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
