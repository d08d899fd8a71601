// The cost of tweens, ours against two yardsticks, each pair timed round by round in turns in this
// one process (bench/InTurns.h) and reported as the median ratio with its spread:
//   - a market frame: 1000 running tweens of mixed kinds and eases, 250 of them inside 125
//     sequences, against the same workload on tweeny (its tweens stepping the same values with the
//     same eases; what it lacks - loops, sequences, jumps, paths - is done around it the way a game
//     would);
//   - moves and scales at 1 k, 10 k and 64 k tweens, endless yoyo loops with mixed eases, against
//     tweeny and against a bare struct-of-arrays loop doing the same arithmetic (the same ease and
//     lerp into the same nodes) with none of the bookkeeping: the floor a tween system can reach;
//     also against the bare loop writing into an array of its own, which touches no node at all.
// Also the heap allocations of a warm frame and of making tweens once warm.
#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/Allocations.h"
#include "bench/InTurns.h"
#include "bench/Summary.h"
#include "engine/World.h"

namespace {

using namespace engine;

constexpr int kStandalone = 750;  // plus 125 sequences of two: 1000 tweens in all
constexpr int kSequences = 125;
constexpr int kTweens = kStandalone + 2 * kSequences;
constexpr float kStep = 1.0f / 60.0f;
constexpr int kKinds = 12;
constexpr Ease kEases[] = {Ease::Linear, Ease::OutQuad, Ease::InOutQuad, Ease::InBack, Ease::OutBack};

float DurationOf(int i) { return 0.5f + 0.25f * static_cast<float>(i % 7); }
Ease EaseOf(int i) { return kEases[(i + i / kKinds) % 5]; }
Vec3 Spot(int i) { return Vec3(static_cast<float>(i % 10), static_cast<float>(i % 3), static_cast<float>(i / 10)); }

struct SizeFigures {
    int tweens = 0;
    bench::Ratio overReference;
    bench::Ratio overBare;        // the bare loop writing into the nodes
    bench::Ratio overBareArrays;  // the bare loop writing into an array of its own
};

struct Figures {
    bench::Ratio marketOverReference;
    std::vector<SizeFigures> sizes;
    double warmFrameAllocations = -1.0;
    double creationAllocations = -1.0;
};
Figures gFigures;

// ---- Ours -------------------------------------------------------------------------------------

class OurMarket {
public:
    OurMarket() {
        nodes_.reserve(kTweens);
        numbers_.assign(kTweens, 0.5f);
        colours_.assign(kTweens, Color(1.0f));
        for (int i = 0; i < kTweens; ++i) {
            Node& n = world_.scene.CreateNode("food");
            n.localPosition = Spot(i);
            nodes_.push_back(&n);
            paths_.push_back({Spot(i) + Vec3(1, 0, 1), Spot(i) + Vec3(2, 1, 0), Spot(i) + Vec3(1, 1, 1)});
        }
        for (int i = 0; i < kStandalone; ++i) Make(i);
        for (int s = 0; s < kSequences; ++s) {
            const int i = kStandalone + 2 * s;
            Node& n = *nodes_[static_cast<std::size_t>(i)];
            world_.tweens.Sequence()
                .Append(world_.tweens.Move(n, Spot(i) + Vec3(0, 2, 0), 0.4f).SetEase(EaseOf(i)))
                .AppendCallback([this] { ++calls_; })
                .Append(world_.tweens.Move(n, Spot(i + 1), 0.3f).SetEase(EaseOf(i + 1)))
                .SetLoops(-1, LoopType::Restart);
        }
    }

    void Frame() { world_.tweens.Update(kStep); }
    TweenManager& Tweens() { return world_.tweens; }
    // Replaces the tween of node i with a fresh one of the same kind.
    void Remake(int i) {
        world_.tweens.Kill(nodes_[static_cast<std::size_t>(i)]->Id());
        Make(i);
    }

private:
    void Make(int i) {
        Node& n = *nodes_[static_cast<std::size_t>(i)];
        float* number = &numbers_[static_cast<std::size_t>(i)];
        Color* colour = &colours_[static_cast<std::size_t>(i)];
        const float d = DurationOf(i);
        const Vec3 end = Spot(i) + Vec3(1, 1, 1);
        TweenManager& t = world_.tweens;
        Tween made;
        switch (i % kKinds) {
            case 0: made = t.Move(n, end, d); break;
            case 1: made = t.LocalMove(n, end, d); break;
            case 2: made = t.MoveY(n, 3.0f, d); break;
            case 3: made = t.Jump(n, end, 1.0f, 2, d); break;
            case 4: made = t.Scale(n, 1.5f, d); break;
            case 5: made = t.Rotate(n, Vec3(0, 120, 30), d); break;
            case 6: made = t.LocalRotate(n, Vec3(0, 0, -360), d, RotateMode::FullTurns); break;
            case 7: made = t.ShakeRotation(n, d, Vec3(10, 10, 20), 10); break;
            case 8: made = t.Path(n, paths_[static_cast<std::size_t>(i)], d); break;
            case 9:
                made = t.To(n.Id(), [number] { return *number; }, [number](float v) { *number = v; }, 1.0f, d);
                break;
            case 10:
                made = t.ToColor(n.Id(), [colour] { return *colour; }, [colour](const Color& c) { *colour = c; },
                                 Color(0.2f, 0.8f, 0.1f, 1.0f), d);
                break;
            default:
                made = t.FadeAlpha(n.Id(), [colour] { return *colour; }, [colour](const Color& c) { *colour = c; },
                                   0.0f, d);
                break;
        }
        made.SetEase(EaseOf(i)).SetLoops(-1, i % 2 == 0 ? LoopType::Yoyo : LoopType::Restart);
    }

    World world_;
    std::vector<Node*> nodes_;
    std::vector<std::vector<Vec3>> paths_;
    std::vector<float> numbers_;
    std::vector<Color> colours_;
    int calls_ = 0;
};

// ---- The reference ----------------------------------------------------------------------------

using Tween1 = tweeny::tween<float>;
using Tween3 = tweeny::tween<float, float, float>;
using Tween4 = tweeny::tween<float, float, float, float>;

template <class T>
T& Eased(T& tween, Ease ease) {
    switch (ease) {
        case Ease::Linear: return tween.via(tweeny::easing::linear);
        case Ease::OutQuad: return tween.via(tweeny::easing::quadraticOut);
        case Ease::InOutQuad: return tween.via(tweeny::easing::quadraticInOut);
        case Ease::InBack: return tween.via(tweeny::easing::backIn);
        case Ease::OutBack: return tween.via(tweeny::easing::backOut);
    }
    return tween;
}

constexpr std::uint32_t kMicros = 1000000;
constexpr auto kStepMicros = static_cast<std::int32_t>(kMicros / 60);

// Endless loops, which tweeny leaves to its user.
template <class T>
void Loop(T& tween, bool yoyo) {
    if (tween.direction() > 0 && tween.progress() >= 1.0f) {
        if (yoyo)
            tween.backward();
        else
            tween.seek(0.0f, true);
    } else if (tween.direction() < 0 && tween.progress() <= 0.0f) {
        tween.forward();
    }
}

class ReferenceMarket {
public:
    ReferenceMarket() {
        for (int i = 0; i < kTweens; ++i) {
            Node& n = world_.scene.CreateNode("food");
            n.localPosition = Spot(i);
            nodes_.push_back(&n);
        }
        numbers_.assign(kTweens, 0.5f);
        colours_.assign(kTweens, Color(1.0f));
        for (int i = 0; i < kStandalone; ++i) Make(i);
        for (int s = 0; s < kSequences; ++s) {
            // A sequence of two moves is a tween of three points.
            const int i = kStandalone + 2 * s;
            const Vec3 a = Spot(i);
            const Vec3 b = a + Vec3(0, 2, 0);
            const Vec3 c = Spot(i + 1);
            Tween3 t = tweeny::from(a.x, a.y, a.z).to(b.x, b.y, b.z).during(kMicros * 4 / 10);
            Eased(t, EaseOf(i));
            t.to(c.x, c.y, c.z).during(kMicros * 3 / 10);
            Eased(t, EaseOf(i + 1));
            sequences_.push_back({std::move(t), nodes_[static_cast<std::size_t>(i)], 0});
        }
    }

    void Frame() {
        for (auto& e : threes_) {
            const auto [x, y, z] = e.tween.step(kStepMicros);
            Node& n = *e.node;
            switch (e.kind) {
                case 0: n.SetPosition(Vec3(x, y, z)); break;
                case 1: n.localPosition = Vec3(x, y, z); break;
                case 3: {  // a jump: two parabolas over linear time on top of the eased line
                    const float u = e.tween.progress() * 2.0f;
                    const float w = u - std::floor(u);
                    n.SetPosition(Vec3(x, y + 4.0f * w * (1.0f - w), z));
                    break;
                }
                case 4: n.localScale = Vec3(x, y, z); break;
                case 6: n.localRotation = FromEuler(Vec3(x, y, z)); break;
                case 7: n.localRotation = e.rest * FromEuler(Vec3(x, y, z)); break;
                case 8: {  // a path: through the points, looking a little ahead
                    const Vec3 at(x, y, z);
                    n.SetPosition(at);
                    const auto [ax, ay, az] = e.tween.peek(std::min(1.0f, e.tween.progress() + 0.001f));
                    const Vec3 ahead = Vec3(ax, ay, az) - at;
                    if (glm::dot(ahead, ahead) > 1e-12f) n.SetRotation(LookRotation(ahead));
                    break;
                }
                default: break;
            }
            Loop(e.tween, e.yoyo);
        }
        for (auto& e : fours_) {
            const auto [a, b, c, d] = e.tween.step(kStepMicros);
            if (e.kind == 5)
                e.node->SetRotation(glm::normalize(Quat(d, a, b, c)));  // w first
            else
                *e.colour = Color(a, b, c, d);
            Loop(e.tween, e.yoyo);
        }
        for (auto& e : ones_) {
            const float v = e.tween.step(kStepMicros);
            if (e.kind == 2) {
                Vec3 p = e.node->Position();
                p.y = v;
                e.node->SetPosition(p);
            } else if (e.kind == 9) {
                *e.number = v;
            } else {
                e.colour->w = v;
            }
            Loop(e.tween, e.yoyo);
        }
        for (auto& s : sequences_) {
            const auto [x, y, z] = s.tween.step(kStepMicros);
            s.node->SetPosition(Vec3(x, y, z));
            if (s.tween.point() != s.point) {
                s.point = s.tween.point();
                ++calls_;  // the callback between the two moves
            }
            Loop(s.tween, false);
        }
    }

private:
    template <class T>
    struct Entry {
        T tween;
        Node* node;
        int kind;
        bool yoyo;
        Quat rest{1.0f, 0.0f, 0.0f, 0.0f};
        float* number = nullptr;
        Color* colour = nullptr;
    };
    struct SequenceEntry {
        Tween3 tween;
        Node* node;
        std::uint16_t point;
    };

    void Make(int i) {
        Node& n = *nodes_[static_cast<std::size_t>(i)];
        const auto d = static_cast<std::uint32_t>(DurationOf(i) * static_cast<float>(kMicros));
        const Ease ease = EaseOf(i);
        const bool yoyo = i % 2 == 0;
        const int kind = i % kKinds;
        const Vec3 p = n.localPosition;
        const Vec3 end = Spot(i) + Vec3(1, 1, 1);
        auto three = [&](const Vec3& from, const Vec3& to) {
            Tween3 t = tweeny::from(from.x, from.y, from.z).to(to.x, to.y, to.z).during(d);
            Eased(t, ease);
            threes_.push_back({std::move(t), &n, kind, yoyo});
        };
        switch (kind) {
            case 0:
            case 1:
            case 3: three(p, end); break;
            case 4: three(Vec3(1.0f), Vec3(1.5f)); break;
            case 6: three(Vec3(0.0f), Vec3(0, 0, -360)); break;
            case 7: {  // a shake: ten offsets back and forth, shrinking, back to rest
                Tween3 t = tweeny::from(0.0f, 0.0f, 0.0f);
                for (int k = 1; k <= 10; ++k) {
                    const float size = static_cast<float>(10 - k) / 9.0f * (k % 2 == 0 ? 1.0f : -1.0f);
                    t.to(10.0f * size, 10.0f * size, 20.0f * size).during(d / 10);
                    Eased(t, ease);
                }
                threes_.push_back({std::move(t), &n, kind, yoyo, n.localRotation});
                break;
            }
            case 8: {
                const Vec3 a = Spot(i) + Vec3(1, 0, 1);
                const Vec3 b = Spot(i) + Vec3(2, 1, 0);
                Tween3 t = tweeny::from(p.x, p.y, p.z).to(a.x, a.y, a.z).during(d / 3);
                Eased(t, ease);
                t.to(b.x, b.y, b.z).during(d / 3);
                Eased(t, ease);
                t.to(end.x, end.y, end.z).during(d / 3);
                Eased(t, ease);
                threes_.push_back({std::move(t), &n, kind, yoyo});
                break;
            }
            case 5: {
                const Quat q0 = n.Rotation();
                const Quat q1 = FromEuler(Vec3(0, 120, 30));
                Tween4 t = tweeny::from(q0.x, q0.y, q0.z, q0.w).to(q1.x, q1.y, q1.z, q1.w).during(d);
                Eased(t, ease);
                fours_.push_back({std::move(t), &n, kind, yoyo});
                break;
            }
            case 10: {
                Color* c = &colours_[static_cast<std::size_t>(i)];
                Tween4 t = tweeny::from(c->x, c->y, c->z, c->w).to(0.2f, 0.8f, 0.1f, 1.0f).during(d);
                Eased(t, ease);
                fours_.push_back({std::move(t), &n, kind, yoyo, Quat(1, 0, 0, 0), nullptr, c});
                break;
            }
            case 2: {
                Tween1 t = tweeny::from(p.y).to(3.0f).during(d);
                Eased(t, ease);
                ones_.push_back({std::move(t), &n, kind, yoyo});
                break;
            }
            case 9: {
                float* v = &numbers_[static_cast<std::size_t>(i)];
                Tween1 t = tweeny::from(*v).to(1.0f).during(d);
                Eased(t, ease);
                ones_.push_back({std::move(t), &n, kind, yoyo, Quat(1, 0, 0, 0), v});
                break;
            }
            default: {
                Color* c = &colours_[static_cast<std::size_t>(i)];
                Tween1 t = tweeny::from(c->w).to(0.0f).during(d);
                Eased(t, ease);
                ones_.push_back({std::move(t), &n, kind, yoyo, Quat(1, 0, 0, 0), nullptr, c});
                break;
            }
        }
    }

    World world_;
    std::vector<Node*> nodes_;
    std::vector<float> numbers_;
    std::vector<Color> colours_;
    std::vector<Entry<Tween1>> ones_;
    std::vector<Entry<Tween3>> threes_;
    std::vector<Entry<Tween4>> fours_;
    std::vector<SequenceEntry> sequences_;
    int calls_ = 0;
};

// ---- Moves and scales at size ----------------------------------------------------------------

// Tween i of a size: a move of node i (even i) or a scale of it (odd i), endless yoyo, each ease in
// turn, lasting 0.5 to 2 s so that the loops turn on different frames.
bool IsMove(int i) { return i % 2 == 0; }
Ease SizeEaseOf(int i) { return kEases[i % 5]; }
Vec3 EndOf(int i) { return IsMove(i) ? Spot(i) + Vec3(1, 1, 1) : Vec3(1.5f); }

// N nodes of one side's own world, laid out as the market's are: made one after another.
class Nodes {
public:
    explicit Nodes(int count) {
        nodes_.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            Node& n = world_.scene.CreateNode("food");
            n.localPosition = Spot(i);
            nodes_.push_back(&n);
        }
    }
    Node& operator[](int i) { return *nodes_[static_cast<std::size_t>(i)]; }
    World& world() { return world_; }

private:
    World world_;
    std::vector<Node*> nodes_;
};

class OurMoves {
public:
    explicit OurMoves(int count) : nodes_(count) {
        TweenManager& t = nodes_.world().tweens;
        t.SetCapacity(count, TweenManager::kDefaultSequences);
        for (int i = 0; i < count; ++i) {
            Tween made = IsMove(i) ? t.Move(nodes_[i], EndOf(i), DurationOf(i)) : t.Scale(nodes_[i], EndOf(i), DurationOf(i));
            made.SetEase(SizeEaseOf(i)).SetLoops(-1, LoopType::Yoyo);
        }
    }
    void Frame() { nodes_.world().tweens.Update(kStep); }

private:
    Nodes nodes_;
};

class ReferenceMoves {
public:
    explicit ReferenceMoves(int count) : nodes_(count) {
        entries_.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            Node& n = nodes_[i];
            const Vec3 from = IsMove(i) ? n.Position() : n.localScale;
            const Vec3 to = EndOf(i);
            const auto d = static_cast<std::uint32_t>(DurationOf(i) * static_cast<float>(kMicros));
            Tween3 t = tweeny::from(from.x, from.y, from.z).to(to.x, to.y, to.z).during(d);
            Eased(t, SizeEaseOf(i));
            entries_.push_back({std::move(t), &n, IsMove(i)});
        }
    }
    void Frame() {
        for (auto& e : entries_) {
            const auto [x, y, z] = e.tween.step(kStepMicros);
            if (e.move)
                e.node->SetPosition(Vec3(x, y, z));
            else
                e.node->localScale = Vec3(x, y, z);
            Loop(e.tween, true);
        }
    }

private:
    struct Entry {
        Tween3 tween;
        Node* node;
        bool move;
    };
    Nodes nodes_;
    std::vector<Entry> entries_;
};

// The same arithmetic as ours - time in double, the eased fraction, the lerp that is exact at the
// end, the yoyo turning at each end - on plain arrays, with no target check, no callbacks, no kinds
// beyond the two. Into the nodes, it does the work ours must do and nothing more; into an array of
// its own, it never leaves its arrays, which no tween of a game can do.
template <bool kIntoNodes>
class BareMoves {
public:
    explicit BareMoves(int count) : nodes_(count) {
        for (int i = 0; i < count; ++i) {
            Node& n = nodes_[i];
            position_.push_back(0.0);
            duration_.push_back(DurationOf(i));
            ease_.push_back(SizeEaseOf(i));
            backward_.push_back(0);
            move_.push_back(IsMove(i) ? 1 : 0);
            from_.push_back(IsMove(i) ? n.Position() : n.localScale);
            to_.push_back(EndOf(i));
            node_.push_back(&n);
            value_.push_back(from_.back());
        }
    }
    void Frame() {
        const std::size_t n = node_.size();
        for (std::size_t i = 0; i < n; ++i) {
            double p = position_[i] + kStep;
            const double d = duration_[i];
            if (p + 1e-6 >= d) {
                p = std::max(0.0, p - d);
                backward_[i] ^= 1;
            }
            position_[i] = p;
            double linear = p / d;
            if (backward_[i]) linear = 1.0 - linear;
            const float e = Evaluate(ease_[i], static_cast<float>(std::clamp(linear, 0.0, 1.0)));
            const Vec3 v = e == 1.0f ? to_[i] : from_[i] + (to_[i] - from_[i]) * e;
            if constexpr (!kIntoNodes)
                value_[i] = v;
            else if (move_[i])
                node_[i]->SetPosition(v);
            else
                node_[i]->localScale = v;
        }
    }

private:
    Nodes nodes_;
    std::vector<double> position_;
    std::vector<double> duration_;
    std::vector<Ease> ease_;
    std::vector<std::uint8_t> backward_;
    std::vector<std::uint8_t> move_;
    std::vector<Vec3> from_;
    std::vector<Vec3> to_;
    std::vector<Node*> node_;
    std::vector<Vec3> value_;
};

// ---- Benchmarks -------------------------------------------------------------------------------

constexpr int kRounds = 31;

template <class Market>
auto FramesOf(Market& market, int frames) {
    return [&market, frames] {
        for (int i = 0; i < frames; ++i) market.Frame();
        benchmark::ClobberMemory();
    };
}

template <class Market>
void Warm(Market& market) {
    for (int i = 0; i < 120; ++i) market.Frame();  // every tween started, and the caches as play leaves them
}

void Report(benchmark::State& state, const char* name, const bench::Ratio& r) {
    state.counters[name] = r.median;
    state.counters[std::string(name) + "_q1"] = r.lowQuartile;
    state.counters[std::string(name) + "_q3"] = r.highQuartile;
}

void BM_TweenFrame(benchmark::State& state) {
    auto ours = std::make_unique<OurMarket>();
    auto reference = std::make_unique<ReferenceMarket>();
    Warm(*ours);
    Warm(*reference);
    for (auto _ : state)
        gFigures.marketOverReference = bench::InTurns(kRounds, FramesOf(*ours, 200), FramesOf(*reference, 200));
    state.counters["tweens"] = kTweens;
    state.counters["sequences"] = kSequences;
    Report(state, "ours_over_reference", gFigures.marketOverReference);
}
BENCHMARK(BM_TweenFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TweenMovesAndScales(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    // About a million tween steps a side a round, whatever the size.
    const int frames = std::max(16, 1000000 / count);
    auto ours = std::make_unique<OurMoves>(count);
    auto reference = std::make_unique<ReferenceMoves>(count);
    auto bare = std::make_unique<BareMoves<true>>(count);
    auto bareArrays = std::make_unique<BareMoves<false>>(count);
    Warm(*ours);
    Warm(*reference);
    Warm(*bare);
    Warm(*bareArrays);
    SizeFigures figures;
    figures.tweens = count;
    for (auto _ : state) {
        figures.overReference = bench::InTurns(kRounds, FramesOf(*ours, frames), FramesOf(*reference, frames));
        figures.overBare = bench::InTurns(kRounds, FramesOf(*ours, frames), FramesOf(*bare, frames));
        figures.overBareArrays = bench::InTurns(kRounds, FramesOf(*ours, frames), FramesOf(*bareArrays, frames));
    }
    state.counters["tweens"] = count;
    Report(state, "ours_over_tweeny", figures.overReference);
    Report(state, "ours_over_bare", figures.overBare);
    Report(state, "ours_over_bare_arrays", figures.overBareArrays);
    gFigures.sizes.push_back(figures);
}
BENCHMARK(BM_TweenMovesAndScales)->Arg(1000)->Arg(10000)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TweenWarmFrameAllocations(benchmark::State& state) {
    auto market = std::make_unique<OurMarket>();
    for (int i = 0; i < 120; ++i) market->Frame();
    long long frames = 0;
    const long long before = bench::Allocations();
    for (auto _ : state) {
        market->Frame();
        ++frames;
    }
    const long long during = bench::Allocations() - before;
    // Making tweens once warm: a hundred tweens killed and made again, small-capture callbacks and all.
    const long long beforeMaking = bench::Allocations();
    for (int i = 0; i < 100; ++i) market->Remake(i);
    const long long making = bench::Allocations() - beforeMaking;
    gFigures.warmFrameAllocations = static_cast<double>(during) / static_cast<double>(frames);
    gFigures.creationAllocations = static_cast<double>(making);
    state.counters["allocations_per_frame"] = gFigures.warmFrameAllocations;
    state.counters["allocations_making_100"] = gFigures.creationAllocations;
}
BENCHMARK(BM_TweenWarmFrameAllocations)->Unit(benchmark::kMicrosecond);

void PrintRatio(const char* label, const bench::Ratio& r) {
    std::printf("  %-22s median %5.2f  (quartiles %.2f - %.2f, range %.2f - %.2f, %d rounds)\n", label, r.median,
                r.lowQuartile, r.highQuartile, r.least, r.most, r.rounds);
}

const bool gSummary = bench::AddSummary([] {
    if (gFigures.marketOverReference.rounds == 0 && gFigures.sizes.empty() && gFigures.warmFrameAllocations < 0.0)
        return;
    std::printf("\nTweens\n");
    if (gFigures.marketOverReference.rounds > 0 || !gFigures.sizes.empty())
        std::printf("  time ratios, ours over the other side, each the median of rounds timed in turns\n");
    if (gFigures.marketOverReference.rounds > 0) {
        std::printf("  market frame: %d tweens (%d of them in %d sequences), mixed kinds and eases\n", kTweens,
                    2 * kSequences, kSequences);
        PrintRatio("ours / tweeny", gFigures.marketOverReference);
    }
    for (const SizeFigures& f : gFigures.sizes) {
        std::printf("  %d moves and scales\n", f.tweens);
        PrintRatio("ours / tweeny", f.overReference);
        PrintRatio("ours / bare loop", f.overBare);
        PrintRatio("  (into its own array)", f.overBareArrays);
    }
    if (gFigures.warmFrameAllocations >= 0.0) {
        std::printf("  heap allocations in a warm frame: %.2f\n", gFigures.warmFrameAllocations);
        std::printf("  heap allocations making 100 tweens once warm: %.0f\n", gFigures.creationAllocations);
    }
});

}  // namespace
