// The cost of a frame of tweens: one update of 1000 running tweens of mixed kinds and eases, 250 of
// them inside 125 sequences, on our tween manager and, as the reference, the same workload on
// tweeny (its tweens stepping the same values with the same eases; what it lacks - loops,
// sequences, jumps, paths - is done around it the way a game would). Also the heap allocations of a
// warm frame and of making tweens once warm.
#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/Allocations.h"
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

struct Figures {
    double oursNs = 0.0;
    double referenceNs = 0.0;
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

// ---- Benchmarks -------------------------------------------------------------------------------

template <class Market>
double TimeFrames(benchmark::State& state, Market& market) {
    for (int i = 0; i < 120; ++i) market.Frame();  // warm: every tween started
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        market.Frame();
        benchmark::ClobberMemory();
    }
    const auto end = std::chrono::steady_clock::now();
    const double ns = std::chrono::duration<double, std::nano>(end - begin).count();
    const double perTween = ns / static_cast<double>(state.iterations()) / kTweens;
    state.counters["ns_per_tween"] = perTween;
    state.counters["tweens"] = kTweens;
    state.counters["sequences"] = kSequences;
    return perTween;
}

void BM_TweenFrame_Ours(benchmark::State& state) {
    auto market = std::make_unique<OurMarket>();
    gFigures.oursNs = TimeFrames(state, *market);
}
BENCHMARK(BM_TweenFrame_Ours)->Unit(benchmark::kMicrosecond);

void BM_TweenFrame_Reference(benchmark::State& state) {
    auto market = std::make_unique<ReferenceMarket>();
    gFigures.referenceNs = TimeFrames(state, *market);
    if (gFigures.oursNs > 0.0) state.counters["ours_over_reference"] = gFigures.oursNs / gFigures.referenceNs;
}
BENCHMARK(BM_TweenFrame_Reference)->Unit(benchmark::kMicrosecond);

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

const bool gSummary = bench::AddSummary([] {
    if (gFigures.oursNs <= 0.0 && gFigures.warmFrameAllocations < 0.0) return;
    std::printf("\nTween frame: %d tweens (%d of them in %d sequences), mixed kinds and eases\n", kTweens,
                2 * kSequences, kSequences);
    if (gFigures.oursNs > 0.0) std::printf("  ours       %8.1f ns per tween update\n", gFigures.oursNs);
    if (gFigures.referenceNs > 0.0) std::printf("  reference  %8.1f ns per tween update (tweeny)\n", gFigures.referenceNs);
    if (gFigures.oursNs > 0.0 && gFigures.referenceNs > 0.0)
        std::printf("  ratio      %8.2f (ours / reference)\n", gFigures.oursNs / gFigures.referenceNs);
    if (gFigures.warmFrameAllocations >= 0.0) {
        std::printf("  heap allocations in a warm frame: %.2f\n", gFigures.warmFrameAllocations);
        std::printf("  heap allocations making 100 tweens once warm: %.0f\n", gFigures.creationAllocations);
    }
});

}  // namespace
