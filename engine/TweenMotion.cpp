// The kinds of tween: how each is made, what it reads when it starts and what it writes at each
// point of its loop (positions, jumps, scales, rotations, shakes, paths, numbers and colours).
#include <algorithm>
#include <cmath>

#include "engine/Random.h"
#include "engine/TweenImpl.h"

namespace engine {

using namespace tweendetail;

namespace {

// Exact at the end, so that a finished tween sits on its end value to the last bit.
template <class T>
T Mix(const T& a, const T& b, float e) {
    // The end is returned as it is because a + (b - a) can round to something next to b. Values of
    // e outside 0..1, which the back eases produce, extrapolate past either end.
    return e == 1.0f ? b : a + (b - a) * e;
}

// Each of `jumps` jumps is a parabola over linear time, 0 at both ends and `height` at its middle.
float JumpHeight(float height, int jumps, float linear) {
    // With 2 jumps, linear 0.25 gives x = 0.5, u = 0.5 and 4 * 0.5 * 0.5 = 1, the full height;
    // linear 0.5 gives x = 1, u = 0, back on the ground between the jumps.
    const float x = linear * static_cast<float>(jumps);
    const float u = x - std::floor(x);
    return height * 4.0f * u * (1.0f - u);
}

// Both ends return the stored quaternions untouched, so no conversion through Euler angles or
// rounding shows there. Between them FullTurns mixes the angles as numbers: from 0 to -360, e =
// 0.5 is -180, a turn that a slerp between two equal rotations would never make.
Quat RotationAt(const Hot& h, const TweenSlot& s, float e) {
    if (e == 1.0f) return s.toRotation;
    if (e == 0.0f) return s.fromRotation;
    if (s.rotateMode == RotateMode::FullTurns) return FromEuler(Mix(h.from, h.to, e));
    return glm::normalize(glm::slerp(s.fromRotation, s.toRotation, e));
}

// `direction` turned by `degrees` about an axis across it, the axis picked by `aroundDegrees`.
Vec3 Turn(const Vec3& direction, float degrees, float aroundDegrees) {
    // The helper must not be parallel to the direction, or the cross product is zero and cannot be
    // normalized. A direction close to vertical therefore takes the X axis instead of Y.
    const Vec3 helper = std::fabs(direction.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    const Vec3 b1 = glm::normalize(glm::cross(direction, helper));
    const Vec3 b2 = glm::cross(direction, b1);
    const float around = aroundDegrees * kDegToRad;
    const Vec3 axis = std::cos(around) * b1 + std::sin(around) * b2;
    const float angle = degrees * kDegToRad;
    // Rodrigues' rotation formula without its third term, which is zero because the axis is
    // perpendicular to the direction. This holds only for a unit direction, and the result is
    // normalized so that repeated turns do not drift.
    return glm::normalize(direction * std::cos(angle) + glm::cross(axis, direction) * std::sin(angle));
}

// Uniform Catmull-Rom through p[seg + 1] and p[seg + 2], at u in 0..1.
Vec3 CatmullRom(const std::vector<Vec3>& p, int seg, float u) {
    // Reads p[seg] to p[seg + 3], so the first and last segments depend on the phantom points
    // PreparePath adds at both ends. At u = 0 the sum reduces to p1 and at u = 1 to p2, so
    // neighbouring segments meet.
    const auto i = static_cast<std::size_t>(seg);
    const Vec3& p0 = p[i];
    const Vec3& p1 = p[i + 1];
    const Vec3& p2 = p[i + 2];
    const Vec3& p3 = p[i + 3];
    const float u2 = u * u;
    const float u3 = u2 * u;
    return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

// Its derivative with respect to u.
Vec3 CatmullRomSlope(const std::vector<Vec3>& p, int seg, float u) {
    const auto i = static_cast<std::size_t>(seg);
    const Vec3& p0 = p[i];
    const Vec3& p1 = p[i + 1];
    const Vec3& p2 = p[i + 2];
    const Vec3& p3 = p[i + 3];
    // PathPoint uses the length of this vector as the speed along the curve, in distance per unit
    // of u.
    return 0.5f * ((p2 - p0) + 2.0f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u +
                   3.0f * (3.0f * p1 - p0 - 3.0f * p2 + p3) * u * u);
}

// The point that lies `fraction` of the path's length from its start. The sampled table finds the
// chord; inside it, the speed along the curve is taken to change evenly from one end of the chord
// to the other, and the parameter for the wanted length follows from that in closed form.
Vec3 PathPoint(const PointBuffer& b, int resolution, float fraction) {
    const auto& p = b.points;
    // p[1] is the start of the path, since p[0] is a phantom; the last real point is at segments +
    // 1 for the same reason. A path without segments stays at its start for every fraction.
    if (b.segments == 0 || fraction <= 0.0f) return p[1];
    if (fraction >= 1.0f) return p[static_cast<std::size_t>(b.segments) + 1];
    const float target = fraction * static_cast<float>(b.total);
    // The search skips lengths[0], which is 0, so j is at least 1 and lengths[j - 1] exists. A
    // target that rounding puts past the last entry falls back to the last chord.
    auto it = std::lower_bound(b.lengths.begin() + 1, b.lengths.end(), target);
    if (it == b.lengths.end()) --it;
    const auto j = static_cast<int>(it - b.lengths.begin());
    const float l0 = b.lengths[static_cast<std::size_t>(j - 1)];
    const float l1 = b.lengths[static_cast<std::size_t>(j)];
    // A chord of no length would divide by zero; its start is used instead.
    const float within = l1 > l0 ? std::clamp((target - l0) / (l1 - l0), 0.0f, 1.0f) : 0.0f;
    const int sample = j - 1;
    // Samples are numbered through the whole path: at resolution 10, sample 13 lies in segment 1
    // and starts at u0 = 0.3.
    const int seg = sample / resolution;
    const float step = 1.0f / static_cast<float>(resolution);
    const float u0 = static_cast<float>(sample % resolution) * step;
    // Length over the chord with the speed going from v0 to v1: s(x) = v0 x + (v1 - v0) x^2 / 2.
    const float v0 = glm::length(CatmullRomSlope(p, seg, u0));
    const float v1 = glm::length(CatmullRomSlope(p, seg, u0 + step));
    // Solves s(x) = within * s(1) for x. With v0 = 1, v1 = 3 and within = 0.5, root is sqrt(5),
    // about 2.236, and x = 0.5 * 4 / 3.236, about 0.618: the slower first part takes more of the
    // parameter. Having the root in the denominator avoids dividing by v1 - v0, which is zero at
    // constant speed.
    const float root = std::sqrt(std::max(0.0f, v0 * v0 + within * (v1 * v1 - v0 * v0)));
    const float x = v0 + root > 0.0f ? within * (v0 + v1) / (v0 + root) : within;
    return CatmullRom(p, seg, u0 + std::clamp(x, 0.0f, 1.0f) * step);
}

}  // namespace

// ---- Making ---------------------------------------------------------------------------------

Tween TweenManager::Move(Node& node, const Vec3& end, float duration) {
    const Impl::Ref r = impl_->NewNodeTween(Kind::Move, node, duration);
    // Only the end is known here; `from` stays zero until Begin reads it from the node.
    impl_->HotOf(r).to = end;
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::LocalMove(Node& node, const Vec3& end, float duration) {
    const Impl::Ref r = impl_->NewNodeTween(Kind::LocalMove, node, duration);
    impl_->HotOf(r).to = end;
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::MoveY(Node& node, float endY, float duration) {
    const Impl::Ref r = impl_->NewNodeTween(Kind::MoveY, node, duration);
    // A height uses the x component of both ends, and Begin and RenderPlain read it from there.
    impl_->HotOf(r).to.x = endY;
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::Jump(Node& node, const Vec3& end, float height, int jumps, float duration) {
    const Impl::Ref r = impl_->NewNodeTween(Kind::Jump, node, duration);
    TweenSlot& s = impl_->At(r);
    impl_->HotOf(r).to = end;
    s.height = height;
    // With a count of 0 JumpHeight would be flat all the way, so at least one jump is kept.
    s.count = std::max(1, jumps);
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::Scale(Node& node, const Vec3& end, float duration) {
    const Impl::Ref r = impl_->NewNodeTween(Kind::Scale, node, duration);
    impl_->HotOf(r).to = end;
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::Rotate(Node& node, const Vec3& endEuler, float duration, RotateMode mode) {
    const Impl::Ref r = impl_->NewNodeTween(Kind::Rotate, node, duration);
    TweenSlot& s = impl_->At(r);
    impl_->HotOf(r).to = endEuler;
    // The end is kept in both forms: the Euler angles for FullTurns, the quaternion for the slerp
    // and for the exact last value in either mode.
    s.toRotation = FromEuler(endEuler);
    s.rotateMode = mode;
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::LocalRotate(Node& node, const Vec3& endEuler, float duration, RotateMode mode) {
    const Impl::Ref r = impl_->NewNodeTween(Kind::LocalRotate, node, duration);
    TweenSlot& s = impl_->At(r);
    impl_->HotOf(r).to = endEuler;
    s.toRotation = FromEuler(endEuler);
    s.rotateMode = mode;
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::ShakeRotation(Node& node, float duration, const Vec3& strength, int vibrato, float randomness,
                                  bool fadeOut) {
    const Impl::Ref r = impl_->NewNodeTween(Kind::Shake, node, duration);
    TweenSlot& s = impl_->At(r);
    s.strength = strength;
    // The vibrato is per second: 10 over 0.5 s gives 5 offsets. At least 2 are kept, one swing and
    // the rest that ends it.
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
    // Asks for the most PreparePath can need, when no point is dropped: 4 points at resolution 10
    // take 7 stored points and 41 lengths.
    s.buffer = impl_->AcquireBuffer(n + 3, n * static_cast<std::size_t>(s.count) + 1);
    // Laid out as [phantom, start, points..., phantom]; the start and the phantoms come at the start.
    auto& stored = impl_->buffers[static_cast<std::size_t>(s.buffer)].points;
    // The given points start at index 2. PreparePath fills the start and both phantoms, so
    // PathPoint must not read this buffer before Begin has run.
    stored.resize(n + 3, Vec3(0.0f));
    std::copy(points.begin(), points.end(), stored.begin() + 2);
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::To(ObjectId target, FloatGetter getter, FloatSetter setter, float end, float duration) {
    const Impl::Ref r = impl_->NewTween(Kind::Float, target, duration);
    TweenSlot& s = impl_->At(r);
    impl_->HotOf(r).to.x = end;
    // The alternative stored must match the kind, because Begin and Render fetch it with std::get,
    // which throws on any other.
    s.access.emplace<FloatAccess>(std::move(getter), std::move(setter));
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::ToColor(ObjectId target, ColorGetter getter, ColorSetter setter, const Color& end, float duration) {
    const Impl::Ref r = impl_->NewTween(Kind::Color, target, duration);
    TweenSlot& s = impl_->At(r);
    // Colours do not fit the record's three-component ends, so both colour ends are in the cold
    // slot.
    s.toColor = end;
    s.access.emplace<ColorAccess>(std::move(getter), std::move(setter));
    return Tween(this, r.index, r.generation);
}

Tween TweenManager::FadeAlpha(ObjectId target, ColorGetter getter, ColorSetter setter, float endAlpha, float duration) {
    const Impl::Ref r = impl_->NewTween(Kind::Alpha, target, duration);
    TweenSlot& s = impl_->At(r);
    // Only the alpha goes into the record, in x, while the getter and setter still handle whole
    // colours.
    impl_->HotOf(r).to.x = endAlpha;
    s.access.emplace<ColorAccess>(std::move(getter), std::move(setter));
    return Tween(this, r.index, r.generation);
}

// ---- Playing ----------------------------------------------------------------------------------

Node* TweenManager::Impl::LiveNode(TweenSlot& s) const {
    const Object* found = ObjectRegistry::Find(s.nodeId);
    // The stored pointer is compared but not followed, so a node that is gone does no harm here.
    // The lookup goes by nodeId and not by the record's target, which SetTarget may have pointed
    // at another object.
    return found && found == static_cast<const Object*>(s.node) ? s.node : nullptr;
}

void TweenManager::Impl::MakeShake(TweenSlot& s) {
    // Every offset opposes the one before, turned by up to `randomness`; the last one is rest.
    auto& offsets = buffers[static_cast<std::size_t>(s.buffer)].points;
    const int n = s.count;
    offsets.resize(static_cast<std::size_t>(n));
    // Turns are drawn in whole degrees, so the randomness is rounded first.
    const int spread = static_cast<int>(std::lround(s.randomness));
    const float size = glm::length(s.strength);
    Vec3 direction = size > 0.0f ? s.strength / size : Vec3(0, 0, 1);
    if (random.Range(0, 1) == 0) direction = -direction;
    direction = Turn(direction, static_cast<float>(random.Range(-spread, spread)),
                     static_cast<float>(random.Range(0, 359)));
    for (int k = 0; k + 1 < n; ++k) {
        // With 5 offsets the fade runs 1, 0.75, 0.5, 0.25, and the rest written after the loop
        // completes it with 0.
        const float fade = s.fadeOut ? 1.0f - static_cast<float>(k) / static_cast<float>(n - 1) : 1.0f;
        // The product is taken per component, so an axis with zero strength does not shake at all.
        offsets[static_cast<std::size_t>(k)] = direction * s.strength * fade;
        // The last swing has no successor, so no direction is drawn for it.
        if (k + 2 < n)
            direction = Turn(-direction, static_cast<float>(random.Range(-spread, spread)),
                             static_cast<float>(random.Range(0, 359)));
    }
    offsets[static_cast<std::size_t>(n - 1)] = Vec3(0.0f);
}

void TweenManager::Impl::PreparePath(TweenSlot& s) {
    PointBuffer& b = buffers[static_cast<std::size_t>(s.buffer)];
    auto& p = b.points;
    p[1] = HotOf(s).from;
    // Zero-length segments go: a repeated point, or a first point where the node already is.
    std::size_t last = 1;
    // Packs the kept points in place; `last` stays below i, so nothing unread is overwritten. Each
    // point is compared with the last one kept: a start A followed by A, B, B, C leaves A, B, C
    // and 2 segments. The final entry is the phantom's place and is left out.
    for (std::size_t i = 2; i + 1 < p.size(); ++i) {
        const Vec3 d = p[i] - p[last];
        if (glm::dot(d, d) > 1e-12f) p[++last] = p[i];
    }
    b.segments = static_cast<int>(last - 1);
    // Each phantom mirrors the neighbour of its end point, which makes the curve leave the start
    // straight towards the second point and reach the end along the last pair. A path of a single
    // point repeats that point.
    p[0] = last >= 2 ? 2.0f * p[1] - p[2] : p[1];
    p[last + 1] = last >= 2 ? 2.0f * p[last] - p[last - 1] : p[last];
    // Cuts off what the packing left behind, leaving segments + 3 entries.
    p.resize(last + 2);

    const int resolution = s.count;
    b.lengths.resize(static_cast<std::size_t>(b.segments * resolution + 1));
    b.lengths[0] = 0.0f;
    // Summed in double so that many short chords do not pile up rounding error; only the table
    // entries are narrowed to float.
    double total = 0.0;
    Vec3 previous = p[1];
    for (int seg = 0; seg < b.segments; ++seg) {
        for (int k = 1; k <= resolution; ++k) {
            // The segment's end is taken from the stored point, so rounding at u = 1 does not
            // enter the table.
            const Vec3 q = k == resolution ? p[static_cast<std::size_t>(seg) + 2]
                                           : CatmullRom(p, seg, static_cast<float>(k) / static_cast<float>(resolution));
            total += static_cast<double>(glm::length(q - previous));
            b.lengths[static_cast<std::size_t>(seg * resolution + k)] = static_cast<float>(total);
            previous = q;
        }
    }
    b.total = total;
}

// Returns false when the tween has ended on the way, either through its own getter or because its
// node is gone; the slot must not be used as this tween after that.
bool TweenManager::Impl::Begin(Ref r) {
    Timeline* t = Find(r);
    if (!t) return false;
    t->started = true;
    if (r.IsSequence()) return true;  // its children read theirs when it reaches them
    auto& s = static_cast<TweenSlot&>(*t);
    // A getter is game code; the record stays put meanwhile (no compaction under a manager call).
    Hot& h = HotOf(s);
    switch (h.kind) {
        case Kind::Float: {
            auto& access = std::get<FloatAccess>(s.access);
            if (access.get) h.from.x = access.get();
            // The getter may have killed this very tween, so it is looked up again.
            return Find(r) != nullptr;
        }
        case Kind::Color:
        case Kind::Alpha: {
            auto& access = std::get<ColorAccess>(s.access);
            if (access.get) s.fromColor = access.get();
            if (!Find(r)) return false;
            // The whole colour stays in fromColor too: a colour tween mixes from it, and an alpha
            // tween without a getter writes it back with a new alpha.
            h.from.x = s.fromColor.w;  // alpha
            return true;
        }
        default:
            break;
    }
    Node* node = LiveNode(s);
    // Value tweens have returned by now, so what remains needs a node, and a destroyed one ends
    // the tween without callbacks.
    if (!node) {
        Kill(r);
        return false;
    }
    switch (h.kind) {
        case Kind::Move:
        case Kind::Jump:
            h.from = node->Position();
            break;
        case Kind::LocalMove:
            h.from = node->localPosition;
            break;
        case Kind::MoveY:
            h.from.x = node->Position().y;
            break;
        case Kind::Scale:
            h.from = node->localScale;
            break;
        case Kind::Rotate:
            s.fromRotation = node->Rotation();
            // FullTurns counts from these angles; the slerp uses the quaternion.
            h.from = ToEuler(s.fromRotation);
            break;
        case Kind::LocalRotate:
            s.fromRotation = node->localRotation;
            h.from = ToEuler(s.fromRotation);
            break;
        case Kind::Shake:
            s.fromRotation = node->localRotation;
            MakeShake(s);
            break;
        case Kind::Path:
            h.from = node->Position();
            // Must follow the line above, since PreparePath takes the start of the path from the
            // record.
            PreparePath(s);
            break;
        default:
            break;
    }
    return true;
}

// The node must already be known to be alive: nothing is checked here. Kinds that are not plain
// are ignored.
void TweenManager::Impl::RenderPlain(const Hot& h, Node& node, float e) {
    switch (h.kind) {
        case Kind::Move:
            node.SetPosition(Mix(h.from, h.to, e));
            break;
        case Kind::LocalMove:
            node.localPosition = Mix(h.from, h.to, e);
            break;
        case Kind::MoveY: {
            // x and z are read afresh at each step, so whatever else moves the node sideways keeps
            // its effect.
            Vec3 p = node.Position();
            p.y = Mix(h.from.x, h.to.x, e);
            node.SetPosition(p);
            break;
        }
        case Kind::Scale:
            node.localScale = Mix(h.from, h.to, e);
            break;
        default:
            break;
    }
}

bool TweenManager::Impl::Render(Ref r, TweenSlot& s, double position, bool backward) {
    // Setters and getters are game code; the record stays put meanwhile, as in Begin.
    const Hot& h = HotOf(s);
    // A tween of no length counts as finished, which also avoids the division by zero.
    double linear = h.duration > 0.0 ? position / h.duration : 1.0;
    // A yoyo's way back mirrors time before the ease is applied, so the curve is retraced: 0.2
    // into the returning loop shows the value of 0.8 in the forward one.
    if (backward) linear = 1.0 - linear;
    const float f = static_cast<float>(std::clamp(linear, 0.0, 1.0));
    const float e = Evaluate(h.ease, f);
    switch (h.kind) {
        case Kind::Float: {
            auto& access = std::get<FloatAccess>(s.access);
            if (access.set) access.set(Mix(h.from.x, h.to.x, e));
            // The setter may have ended this tween, and its caller has to know before it goes on
            // with the slot.
            return Alive(s, r);
        }
        case Kind::Color: {
            auto& access = std::get<ColorAccess>(s.access);
            if (access.set) access.set(Mix(s.fromColor, s.toColor, e));
            return Alive(s, r);
        }
        case Kind::Alpha: {
            // Only the alpha is the tween's; the colour is whatever it is now.
            auto& access = std::get<ColorAccess>(s.access);
            Color c = access.get ? access.get() : s.fromColor;
            // If the getter ended the tween, the setter must not run any more.
            if (!Alive(s, r)) return false;
            c.w = Mix(h.from.x, h.to.x, e);
            if (access.set) access.set(c);
            return Alive(s, r);
        }
        default:
            break;
    }
    Node* node = LiveNode(s);
    // The node can be destroyed at any time between two steps, so it is checked at each render and
    // not only in Begin.
    if (!node) {
        Kill(r);
        return false;
    }
    switch (h.kind) {
        case Kind::Move:
        case Kind::LocalMove:
        case Kind::MoveY:
        case Kind::Scale:
            RenderPlain(h, *node, e);
            break;
        case Kind::Jump: {
            Vec3 p = Mix(h.from, h.to, e);
            // The height follows plain time f while the straight line follows the eased e, so an
            // ease changes the travel but not the rhythm of the jumps. It is 0 at both ends, which
            // leaves the end position exact.
            p.y += JumpHeight(s.height, s.count, f);
            node->SetPosition(p);
            break;
        }
        case Kind::Rotate:
            node->SetRotation(RotationAt(h, s, e));
            break;
        case Kind::LocalRotate:
            node->localRotation = RotationAt(h, s, e);
            break;
        case Kind::Shake: {
            const auto& offsets = buffers[static_cast<std::size_t>(s.buffer)].points;
            const int n = static_cast<int>(offsets.size());
            // Rests exactly on the starting rotation at both ends, and also where a back ease
            // leaves 0..1, which would index outside the offsets.
            if (e <= 0.0f || e >= 1.0f || n == 0) {
                node->localRotation = s.fromRotation;
                break;
            }
            // Glides from one offset to the next, the first from zero. With 5 offsets and e = 0.3,
            // x = 1.5, so k = 1 and u = 0.5: halfway between offsets 0 and 1.
            const float x = e * static_cast<float>(n);
            const int k = std::min(static_cast<int>(x), n - 1);
            const float u = x - static_cast<float>(k);
            const Vec3 previous = k > 0 ? offsets[static_cast<std::size_t>(k - 1)] : Vec3(0.0f);
            const Vec3 offset = previous + (offsets[static_cast<std::size_t>(k)] - previous) * u;
            // Multiplied on the right, the offset turns about the node's own starting axes. It
            // builds on the starting rotation and not on the last one, so shakes do not add up.
            node->localRotation = s.fromRotation * FromEuler(offset);
            break;
        }
        case Kind::Path: {
            const PointBuffer& b = buffers[static_cast<std::size_t>(s.buffer)];
            // The path has no points beyond its ends, so the overshoot of a back ease is held
            // there.
            const float along = std::clamp(e, 0.0f, 1.0f);
            const Vec3 at = PathPoint(b, s.count, along);
            node->SetPosition(at);
            // Looks the way it travels; at the very end it keeps the direction it had.
            const bool atEnd = backward ? along <= 0.0f : along >= 1.0f;
            if (atEnd || b.segments == 0) break;
            // On a yoyo's way back the point ahead lies at a smaller fraction, so the node faces
            // where it is going.
            const float ahead = std::clamp(backward ? along - s.lookAhead : along + s.lookAhead, 0.0f, 1.0f);
            const Vec3 direction = PathPoint(b, s.count, ahead) - at;
            // Points that nearly coincide give no direction, as with a look-ahead of 0; the node
            // then keeps its rotation.
            if (glm::dot(direction, direction) > 1e-12f) node->SetRotation(LookRotation(direction));
            break;
        }
        default:
            break;
    }
    return true;
}

}  // namespace engine
