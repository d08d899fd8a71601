#include "content/Sounds.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/Math.h"

namespace content {

namespace {

constexpr int kRate = 44100;
constexpr float kTwoPi = 2.0f * engine::kPi;

using Clock = std::chrono::steady_clock;

// The sound being made: a buffer that voices add into, then a shared finish (a gentle fade in and
// out, and one level for the whole clip), so that no effect can click or clip. A recipe only writes
// its voices down; Run does the work, all at once or a piece at a time, and a sound made in pieces
// is the same to the last bit as one made at once: every sample is worked out by the same steps in
// the same order.
class Synth {
public:
    explicit Synth(float seconds, int rate = kRate)
        : rate_(rate), samples_(static_cast<std::size_t>(seconds * static_cast<float>(rate)), 0.0f) {}

    int Rate() const { return rate_; }

    // A voice from `start` for `length` seconds: `wave(t, phase)` where phase counts cycles of the
    // (possibly gliding) frequency, shaped by an attack and an exponential decay.
    void Voice(float start, float length, std::function<float(float)> frequency,
               std::function<float(float t, float phase)> wave, float volume, float attack, float decay) {
        Job job;
        job.kind = Job::Kind::Voice;
        job.first = static_cast<int>(start * rate_);
        job.count = static_cast<int>(length * rate_);
        job.length = length;
        job.frequency = std::move(frequency);
        job.wave = std::move(wave);
        job.volume = volume;
        job.attack = attack;
        job.decay = decay;
        jobs_.push_back(std::move(job));
    }

    // A tone of a few harmonics (amplitudes of partials 1, 2, 3, ...).
    void Tone(float start, float length, float hz, float volume, float attack, float decay,
              std::vector<float> partials = {1.0f}, float glide = 0.0f) {
        Voice(
            start, length, [hz, glide](float t) { return hz * (1.0f + glide * std::exp(-t / 0.03f)); },
            [partials](float, float phase) {
                float sum = 0.0f;
                for (std::size_t k = 0; k < partials.size(); ++k)
                    sum += partials[k] * std::sin(kTwoPi * phase * static_cast<float>(k + 1));
                return sum;
            },
            volume, attack, decay);
    }

    // Inharmonic partials at the given frequency ratios (bells, wood), each decaying faster the
    // higher it rings.
    void Bell(float start, float length, float hz, float volume, float decay, const std::vector<float>& ratios,
              const std::vector<float>& amplitudes) {
        for (std::size_t k = 0; k < ratios.size(); ++k) {
            const float f = hz * ratios[k];
            Tone(start, length, f, volume * amplitudes[k], 0.002f, decay / (1.0f + 0.5f * static_cast<float>(k)));
        }
    }

    // Noise through a resonant band-pass around `hz`: taps, rustles and the click of a drawer.
    void Noise(float start, float length, float hz, float q, float volume, float attack, float decay) {
        Job job;
        job.kind = Job::Kind::Noise;
        job.first = static_cast<int>(start * rate_);
        job.count = static_cast<int>(length * rate_);
        job.length = length;
        // A biquad band-pass (constant peak gain).
        const float w = kTwoPi * hz / rate_;
        const float alpha = std::sin(w) / (2.0f * q);
        const float a0 = 1.0f + alpha;
        job.b0 = alpha / a0;
        job.b2 = -alpha / a0;
        job.a1 = -2.0f * std::cos(w) / a0;
        job.a2 = (1.0f - alpha) / a0;
        job.volume = volume;
        job.attack = attack;
        job.decay = decay;
        jobs_.push_back(std::move(job));
    }

    // The first `seconds` as a loop: what rings on past the end is added to the start, so the loop
    // joins without a click; the loudest sample is set to `peak`.
    void FinishLoop(float seconds, float peak) {
        loopSeconds_ = seconds;
        peak_ = peak;
        loop_ = true;
    }

    // Fades the clip's ends and sets its loudest sample to `peak`.
    void Finish(float peak) { peak_ = peak; }

    // How many samples the finished sound has.
    std::size_t FinalSize() const {
        if (!loop_) return samples_.size();
        return std::min(samples_.size(), static_cast<std::size_t>(loopSeconds_ * static_cast<float>(rate_)));
    }

    // Works until `until` (looking at the clock every few thousand samples); true once the sound is
    // finished.
    bool Run(Clock::time_point until) {
        while (next_ < jobs_.size()) {
            if (Step(jobs_[next_], kPiece)) {
                jobs_[next_] = Job{};  // its voice is in the samples: let go of what it held
                ++next_;
            }
            if (next_ < jobs_.size() && Clock::now() >= until) return false;
        }
        while (!finished_) {
            if (FinishPiece()) finished_ = true;
            else if (Clock::now() >= until) return false;
        }
        return true;
    }

    bool Finished() const { return finished_; }
    std::vector<float> Take() { return std::move(samples_); }

private:
    static constexpr int kPiece = 1024;  // samples of a voice between looks at the clock

    struct Job {
        enum class Kind { Voice, Noise } kind = Kind::Voice;
        int first = 0;
        int count = 0;
        float length = 0.0f;
        float volume = 0.0f;
        float attack = 0.0f;
        float decay = 0.0f;
        std::function<float(float)> frequency;
        std::function<float(float, float)> wave;
        float b0 = 0, b2 = 0, a1 = 0, a2 = 0;
        // Where the voice is: its next sample, its phase, its filter's memory.
        int i = 0;
        double phase = 0.0;
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };

    // Up to `most` more samples of the voice; true once it is done.
    bool Step(Job& job, int most) {
        const int size = static_cast<int>(samples_.size());
        int done = 0;
        if (job.kind == Job::Kind::Voice) {
            for (; job.i < job.count && job.first + job.i < size && done < most; ++job.i, ++done) {
                const int i = job.i;
                const float t = static_cast<float>(i) / rate_;
                job.phase += job.frequency(t) / rate_;
                const float rise = job.attack > 0.0f ? std::min(1.0f, t / job.attack) : 1.0f;
                const float shaped = rise * rise * (3.0f - 2.0f * rise);
                // The tail also fades to nothing by the voice's end, whatever the decay.
                const float tail = std::min(1.0f, (job.length - t) / 0.01f);
                const float envelope = shaped * std::exp(-t / job.decay) * std::max(0.0f, tail);
                samples_[job.first + i] +=
                    job.volume * envelope * job.wave(t, static_cast<float>(job.phase - std::floor(job.phase)));
            }
        } else {
            for (; job.i < job.count && job.first + job.i < size && done < most; ++job.i, ++done) {
                const int i = job.i;
                const float t = static_cast<float>(i) / rate_;
                const float x = NextNoise();
                const float y = job.b0 * x + job.b2 * job.x2 - job.a1 * job.y1 - job.a2 * job.y2;
                job.x2 = job.x1;
                job.x1 = x;
                job.y2 = job.y1;
                job.y1 = y;
                const float rise = job.attack > 0.0f ? std::min(1.0f, t / job.attack) : 1.0f;
                const float tail = std::max(0.0f, std::min(1.0f, (job.length - t) / 0.008f));
                samples_[job.first + i] += job.volume * rise * rise * std::exp(-t / job.decay) * tail * y;
            }
        }
        return job.i >= job.count || job.first + job.i >= size;
    }

    // The finish, a piece at a time: a loop's tail folded onto its start (or the fades at both
    // ends), then the loudest sample found, then every sample scaled; true once it is done.
    bool FinishPiece() {
        const std::size_t piece = 32 * kPiece;
        const std::size_t end = std::min(samples_.size(), finishAt_ + piece);
        switch (finishStage_) {
            case 0:
                if (loop_) {
                    const std::size_t n = FinalSize();
                    if (finishAt_ < n) finishAt_ = n;
                    const std::size_t until = std::min(samples_.size(), finishAt_ + piece);
                    for (; finishAt_ < until; ++finishAt_) samples_[finishAt_ % n] += samples_[finishAt_];
                    if (finishAt_ < samples_.size()) return false;
                    samples_.resize(n);
                } else {
                    const int fadeIn = rate_ / 1000;       // 1 ms
                    const int fadeOut = rate_ * 12 / 1000;  // 12 ms
                    const int n = static_cast<int>(samples_.size());
                    for (; finishAt_ < end; ++finishAt_) {
                        const int i = static_cast<int>(finishAt_);
                        float g = 1.0f;
                        if (i < fadeIn) g *= 0.5f - 0.5f * std::cos(engine::kPi * i / fadeIn);
                        if (i >= n - fadeOut) g *= 0.5f - 0.5f * std::cos(engine::kPi * (n - 1 - i) / fadeOut);
                        samples_[finishAt_] *= g;
                    }
                    if (finishAt_ < samples_.size()) return false;
                }
                break;
            case 1:
                for (; finishAt_ < end; ++finishAt_) loudest_ = std::max(loudest_, std::fabs(samples_[finishAt_]));
                if (finishAt_ < samples_.size()) return false;
                break;
            default:
                if (loudest_ > 0.0f)
                    for (; finishAt_ < end; ++finishAt_) samples_[finishAt_] *= peak_ / loudest_;
                else
                    finishAt_ = samples_.size();
                if (finishAt_ < samples_.size()) return false;
                return true;
        }
        ++finishStage_;
        finishAt_ = 0;
        return false;
    }

    float NextNoise() {
        noise_ ^= noise_ << 13;
        noise_ ^= noise_ >> 17;
        noise_ ^= noise_ << 5;
        return static_cast<float>(noise_ % 20001) / 10000.0f - 1.0f;
    }

    int rate_;
    std::vector<float> samples_;
    std::uint32_t noise_ = 0x1234567u;
    std::vector<Job> jobs_;
    std::size_t next_ = 0;
    float peak_ = 1.0f;
    float loopSeconds_ = 0.0f;
    bool loop_ = false;
    bool finished_ = false;
    int finishStage_ = 0;
    std::size_t finishAt_ = 0;
    float loudest_ = 0.0f;
};

// A bright pluck: a high note with a quick, glassy overtone.
Synth Select() {
    Synth s(0.2f);
    s.Tone(0.0f, 0.2f, 1046.5f, 0.8f, 0.002f, 0.05f, {1.0f, 0.35f, 0.12f});
    s.Tone(0.0f, 0.08f, 2093.0f, 0.25f, 0.001f, 0.015f);
    s.Finish(0.6f);
    return s;
}

// A soft wooden pop: a low knock that drops in pitch, and the tap of wood on wood.
Synth Transfer() {
    Synth s(0.12f);
    s.Tone(0.0f, 0.12f, 280.0f, 0.9f, 0.0015f, 0.03f, {1.0f, 0.2f}, 0.6f);
    s.Bell(0.0f, 0.1f, 820.0f, 0.35f, 0.02f, {1.0f, 2.57f}, {1.0f, 0.4f});
    s.Noise(0.0f, 0.03f, 1800.0f, 1.2f, 0.5f, 0.001f, 0.006f);
    s.Finish(0.62f);
    return s;
}

// A low buzz and a thud: two short, rough low notes, the second lower.
Synth Wrong() {
    Synth s(0.36f);
    const std::vector<float> buzz = {1.0f, 0.0f, 0.33f, 0.0f, 0.2f, 0.0f, 0.12f};
    s.Tone(0.0f, 0.15f, 155.6f, 0.6f, 0.004f, 0.09f, buzz);
    s.Tone(0.0f, 0.15f, 157.0f, 0.4f, 0.004f, 0.09f, buzz);
    s.Tone(0.16f, 0.2f, 116.5f, 0.7f, 0.004f, 0.09f, buzz);
    s.Tone(0.16f, 0.2f, 58.0f, 0.8f, 0.003f, 0.06f, {1.0f, 0.3f}, 0.4f);
    s.Finish(0.7f);
    return s;
}

// A short tick, like a well-made switch.
Synth Button() {
    Synth s(0.07f);
    s.Tone(0.0f, 0.07f, 1400.0f, 0.7f, 0.0012f, 0.012f, {1.0f, 0.3f});
    s.Noise(0.0f, 0.02f, 4200.0f, 2.0f, 0.4f, 0.0008f, 0.004f);
    s.Tone(0.0f, 0.07f, 700.0f, 0.35f, 0.0015f, 0.02f);
    s.Finish(0.5f);
    return s;
}

// A food dropping into the basket: a rising plop and the rustle of wicker.
Synth BasketFill() {
    Synth s(0.2f);
    s.Voice(
        0.0f, 0.14f, [](float t) { return 520.0f + 4200.0f * t; },
        [](float, float phase) { return std::sin(kTwoPi * phase); }, 0.8f, 0.003f, 0.045f);
    s.Noise(0.03f, 0.17f, 3200.0f, 0.8f, 0.5f, 0.012f, 0.04f);
    s.Finish(0.55f);
    return s;
}

// The till: the clack of its drawer, then a bright bell.
Synth Purchase() {
    Synth s(0.55f);
    s.Noise(0.0f, 0.05f, 900.0f, 1.5f, 0.8f, 0.001f, 0.012f);
    s.Tone(0.0f, 0.06f, 120.0f, 0.5f, 0.002f, 0.02f, {1.0f, 0.5f});
    s.Noise(0.06f, 0.04f, 2400.0f, 2.0f, 0.5f, 0.001f, 0.008f);
    s.Bell(0.1f, 0.45f, 1568.0f, 0.55f, 0.22f, {1.0f, 2.76f, 5.4f, 8.93f}, {1.0f, 0.45f, 0.25f, 0.12f});
    s.Bell(0.1f, 0.45f, 2093.0f, 0.3f, 0.16f, {1.0f, 2.76f}, {1.0f, 0.3f});
    s.Finish(0.68f);
    return s;
}

// Two quick chiming notes, the second a fourth higher.
Synth Coin() {
    Synth s(0.34f);
    s.Tone(0.0f, 0.1f, 987.8f, 0.7f, 0.002f, 0.05f, {1.0f, 0.0f, 0.15f});
    s.Tone(0.075f, 0.265f, 1318.5f, 0.8f, 0.002f, 0.09f, {1.0f, 0.0f, 0.15f});
    s.Tone(0.075f, 0.265f, 2637.0f, 0.12f, 0.002f, 0.05f);
    s.Finish(0.6f);
    return s;
}

// A rising arpeggio with a sparkle at the top.
Synth NewFood() {
    Synth s(0.58f);
    const float notes[4] = {523.3f, 659.3f, 784.0f, 1046.5f};
    for (int i = 0; i < 4; ++i) {
        const float start = 0.075f * static_cast<float>(i);
        s.Tone(start, 0.58f - start, notes[i], 0.55f, 0.004f, i == 3 ? 0.16f : 0.09f, {1.0f, 0.25f, 0.08f});
    }
    s.Tone(0.225f, 0.35f, 3136.0f, 0.1f, 0.01f, 0.06f);
    s.Finish(0.62f);
    return s;
}

// The market's tune: eight bars at 100 beats a minute over C, A minor, F and G, a soft marimba
// melody on a bed of held chords, a round bass and a light shaker on the off-beats. It loops.
constexpr int kMusicRate = 22050;
constexpr float kBeat = 0.6f;
constexpr float kMusicSeconds = 8 * 4 * kBeat;

Synth Music() {
    Synth s(kMusicSeconds + 2.5f, kMusicRate);  // room for the last notes to ring into the loop
    const float bass[4] = {130.81f, 110.00f, 87.31f, 98.00f};  // C3 A2 F2 G2
    const float chords[4][3] = {{261.63f, 329.63f, 392.00f},
                                {220.00f, 261.63f, 329.63f},
                                {174.61f, 220.00f, 261.63f},
                                {196.00f, 246.94f, 293.66f}};
    // Eighth notes of the melody, bar by bar; 0 is a rest.
    const float C5 = 523.25f, D5 = 587.33f, E5 = 659.26f, G5 = 783.99f, A5 = 880.00f, G4 = 392.00f, A4 = 440.00f;
    const float melody[8][8] = {
        {E5, 0, G5, 0, E5, D5, C5, 0}, {A4, 0, C5, 0, E5, 0, D5, 0}, {C5, 0, A4, 0, C5, D5, C5, 0},
        {D5, 0, 0, G4, A4, 0, D5, 0},  {E5, 0, G5, 0, A5, G5, E5, 0}, {E5, 0, D5, C5, A4, 0, C5, 0},
        {A4, 0, C5, 0, D5, 0, E5, 0},  {D5, 0, C5, 0, G4, 0, 0, 0},
    };
    for (int bar = 0; bar < 8; ++bar) {
        const int chord = bar % 4;
        const float start = static_cast<float>(bar) * 4 * kBeat;
        for (int beat : {0, 2}) {
            const float at = start + static_cast<float>(beat) * kBeat;
            s.Tone(at, 1.1f, bass[chord], 0.5f, 0.01f, 0.45f, {1.0f, 0.35f, 0.1f});
        }
        for (float hz : chords[chord]) s.Tone(start, 4 * kBeat + 0.4f, hz, 0.09f, 0.35f, 2.2f, {1.0f, 0.2f});
        for (int eighth = 0; eighth < 8; ++eighth) {
            const float at = start + static_cast<float>(eighth) * kBeat * 0.5f;
            if (melody[bar][eighth] > 0.0f)
                s.Tone(at, 0.9f, melody[bar][eighth], 0.3f, 0.003f, 0.22f, {1.0f, 0.0f, 0.0f, 0.18f});
            if (eighth % 2 == 1) s.Noise(at, 0.06f, 7000.0f, 0.9f, 0.05f, 0.002f, 0.018f);
        }
    }
    s.FinishLoop(kMusicSeconds, 0.5f);
    return s;
}

// A sound whose samples are still to be made, in the order sounds were asked for.
struct Making {
    std::weak_ptr<engine::AudioClip> clip;
    Synth synth;
};

std::vector<std::shared_ptr<Making>>& Pending() {
    static std::vector<std::shared_ptr<Making>> pending;
    return pending;
}

// A clip that is made when its samples are first wanted, or before, a piece at a time, by
// MakeSoundsAhead.
std::shared_ptr<engine::AudioClip> Later(const std::string& name, Synth synth) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->sampleRate = synth.Rate();
    clip->seconds = static_cast<float>(synth.FinalSize()) / static_cast<float>(synth.Rate());
    auto making = std::make_shared<Making>(Making{clip, std::move(synth)});
    clip->synth = [making](std::vector<float>& samples) {
        making->synth.Run(Clock::time_point::max());
        samples = making->synth.Take();
    };
    Pending().push_back(making);
    return clip;
}

std::shared_ptr<engine::AudioClip> Make(const std::string& name) {
    static const std::map<std::string, Synth (*)()> kRecipes = {
        {"select", Select},         {"transfer", Transfer}, {"wrong", Wrong}, {"button", Button},
        {"basketFill", BasketFill}, {"purchase", Purchase}, {"coin", Coin},   {"newFood", NewFood},
        {"music", Music},
    };
    auto it = kRecipes.find(name);
    if (it == kRecipes.end()) return nullptr;
    return Later(name, it->second());
}

}  // namespace

std::shared_ptr<const engine::AudioClip> MusicClip() {
    static const std::shared_ptr<const engine::AudioClip> clip = Make("music");
    return clip;
}

std::shared_ptr<const engine::AudioClip> EffectClip(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const engine::AudioClip>> cache;
    if (name == "music") return nullptr;  // the tune is not an effect
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    auto clip = Make(name);
    if (clip) cache[name] = clip;
    return clip;
}

std::shared_ptr<const engine::AudioClip> NewClip(const std::string& name) { return Make(name); }

std::vector<std::string> SoundsNotMade() {
    std::vector<std::string> names;
    for (const std::shared_ptr<Making>& making : Pending()) {
        const std::shared_ptr<engine::AudioClip> clip = making->clip.lock();
        if (!clip || clip->Made()) continue;
        if (std::find(names.begin(), names.end(), clip->name) == names.end()) names.push_back(clip->name);
    }
    return names;
}

int TakeMadeSound(const std::string& name, const std::vector<float>& samples) {
    int took = 0;
    auto& pending = Pending();
    for (auto it = pending.begin(); it != pending.end();) {
        const std::shared_ptr<engine::AudioClip> clip = (*it)->clip.lock();
        if (clip && !clip->Made() && clip->name == name && (*it)->synth.FinalSize() == samples.size()) {
            clip->samples = samples;
            clip->synth = nullptr;
            ++took;
        }
        if (!clip || clip->Made()) it = pending.erase(it);
        else ++it;
    }
    return took;
}

bool MakeSoundsAhead(double seconds) {
    const Clock::time_point until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto& pending = Pending();
    while (!pending.empty()) {
        const std::shared_ptr<Making> making = pending.front();
        const std::shared_ptr<engine::AudioClip> clip = making->clip.lock();
        // Gone, or made at once when it was asked for.
        if (!clip || clip->Made() || making->synth.Finished()) {
            pending.erase(pending.begin());
            continue;
        }
        if (!making->synth.Run(until)) return false;
        clip->samples = making->synth.Take();
        clip->synth = nullptr;
        pending.erase(pending.begin());
        if (Clock::now() >= until) return pending.empty();
    }
    return true;
}

}  // namespace content
