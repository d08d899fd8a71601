#include "content/Sounds.h"

#include <algorithm>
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

// The sound being made: a buffer that voices add into, then a shared finish (a gentle fade in and
// out, and one level for the whole clip), so that no effect can click or clip.
class Synth {
public:
    explicit Synth(float seconds, int rate = kRate)
        : rate_(rate), samples_(static_cast<std::size_t>(seconds * static_cast<float>(rate)), 0.0f) {}

    // A voice from `start` for `length` seconds: `wave(t, phase)` where phase counts cycles of the
    // (possibly gliding) frequency, shaped by an attack and an exponential decay.
    void Voice(float start, float length, const std::function<float(float)>& frequency,
               const std::function<float(float t, float phase)>& wave, float volume, float attack, float decay) {
        const int first = static_cast<int>(start * rate_);
        const int count = static_cast<int>(length * rate_);
        double phase = 0.0;
        for (int i = 0; i < count && first + i < static_cast<int>(samples_.size()); ++i) {
            const float t = static_cast<float>(i) / rate_;
            phase += frequency(t) / rate_;
            const float rise = attack > 0.0f ? std::min(1.0f, t / attack) : 1.0f;
            const float shaped = rise * rise * (3.0f - 2.0f * rise);
            // The tail also fades to nothing by the voice's end, whatever the decay.
            const float tail = std::min(1.0f, (length - t) / 0.01f);
            const float envelope = shaped * std::exp(-t / decay) * std::max(0.0f, tail);
            samples_[first + i] += volume * envelope * wave(t, static_cast<float>(phase - std::floor(phase)));
        }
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
        const int first = static_cast<int>(start * rate_);
        const int count = static_cast<int>(length * rate_);
        // A biquad band-pass (constant peak gain).
        const float w = kTwoPi * hz / rate_;
        const float alpha = std::sin(w) / (2.0f * q);
        const float a0 = 1.0f + alpha;
        const float b0 = alpha / a0;
        const float b2 = -alpha / a0;
        const float a1 = -2.0f * std::cos(w) / a0;
        const float a2 = (1.0f - alpha) / a0;
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (int i = 0; i < count && first + i < static_cast<int>(samples_.size()); ++i) {
            const float t = static_cast<float>(i) / rate_;
            const float x = NextNoise();
            const float y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            const float rise = attack > 0.0f ? std::min(1.0f, t / attack) : 1.0f;
            const float tail = std::max(0.0f, std::min(1.0f, (length - t) / 0.008f));
            samples_[first + i] += volume * rise * rise * std::exp(-t / decay) * tail * y;
        }
    }

    // The first `seconds` as a loop: what rings on past the end is added to the start, so the loop
    // joins without a click; the loudest sample is set to `peak`.
    std::vector<float> FinishLoop(float seconds, float peak) {
        const std::size_t n = std::min(samples_.size(), static_cast<std::size_t>(seconds * static_cast<float>(rate_)));
        for (std::size_t i = n; i < samples_.size(); ++i) samples_[i % n] += samples_[i];
        samples_.resize(n);
        float loudest = 0.0f;
        for (float v : samples_) loudest = std::max(loudest, std::fabs(v));
        if (loudest > 0.0f)
            for (float& v : samples_) v *= peak / loudest;
        return samples_;
    }

    // Fades the clip's ends and sets its loudest sample to `peak`.
    std::vector<float> Finish(float peak) {
        const int fadeIn = rate_ / 1000;       // 1 ms
        const int fadeOut = rate_ * 12 / 1000;  // 12 ms
        const int n = static_cast<int>(samples_.size());
        for (int i = 0; i < n; ++i) {
            float g = 1.0f;
            if (i < fadeIn) g *= 0.5f - 0.5f * std::cos(engine::kPi * i / fadeIn);
            if (i >= n - fadeOut) g *= 0.5f - 0.5f * std::cos(engine::kPi * (n - 1 - i) / fadeOut);
            samples_[i] *= g;
        }
        float loudest = 0.0f;
        for (float s : samples_) loudest = std::max(loudest, std::fabs(s));
        if (loudest > 0.0f)
            for (float& s : samples_) s *= peak / loudest;
        return samples_;
    }

private:
    float NextNoise() {
        noise_ ^= noise_ << 13;
        noise_ ^= noise_ >> 17;
        noise_ ^= noise_ << 5;
        return static_cast<float>(noise_ % 20001) / 10000.0f - 1.0f;
    }

    int rate_;
    std::vector<float> samples_;
    std::uint32_t noise_ = 0x1234567u;
};

// A bright pluck: a high note with a quick, glassy overtone.
std::vector<float> Select() {
    Synth s(0.2f);
    s.Tone(0.0f, 0.2f, 1046.5f, 0.8f, 0.002f, 0.05f, {1.0f, 0.35f, 0.12f});
    s.Tone(0.0f, 0.08f, 2093.0f, 0.25f, 0.001f, 0.015f);
    return s.Finish(0.6f);
}

// A soft wooden pop: a low knock that drops in pitch, and the tap of wood on wood.
std::vector<float> Transfer() {
    Synth s(0.12f);
    s.Tone(0.0f, 0.12f, 280.0f, 0.9f, 0.0015f, 0.03f, {1.0f, 0.2f}, 0.6f);
    s.Bell(0.0f, 0.1f, 820.0f, 0.35f, 0.02f, {1.0f, 2.57f}, {1.0f, 0.4f});
    s.Noise(0.0f, 0.03f, 1800.0f, 1.2f, 0.5f, 0.001f, 0.006f);
    return s.Finish(0.62f);
}

// A low buzz and a thud: two short, rough low notes, the second lower.
std::vector<float> Wrong() {
    Synth s(0.36f);
    const std::vector<float> buzz = {1.0f, 0.0f, 0.33f, 0.0f, 0.2f, 0.0f, 0.12f};
    s.Tone(0.0f, 0.15f, 155.6f, 0.6f, 0.004f, 0.09f, buzz);
    s.Tone(0.0f, 0.15f, 157.0f, 0.4f, 0.004f, 0.09f, buzz);
    s.Tone(0.16f, 0.2f, 116.5f, 0.7f, 0.004f, 0.09f, buzz);
    s.Tone(0.16f, 0.2f, 58.0f, 0.8f, 0.003f, 0.06f, {1.0f, 0.3f}, 0.4f);
    return s.Finish(0.7f);
}

// A short tick, like a well-made switch.
std::vector<float> Button() {
    Synth s(0.07f);
    s.Tone(0.0f, 0.07f, 1400.0f, 0.7f, 0.0012f, 0.012f, {1.0f, 0.3f});
    s.Noise(0.0f, 0.02f, 4200.0f, 2.0f, 0.4f, 0.0008f, 0.004f);
    s.Tone(0.0f, 0.07f, 700.0f, 0.35f, 0.0015f, 0.02f);
    return s.Finish(0.5f);
}

// A food dropping into the basket: a rising plop and the rustle of wicker.
std::vector<float> BasketFill() {
    Synth s(0.2f);
    s.Voice(
        0.0f, 0.14f, [](float t) { return 520.0f + 4200.0f * t; },
        [](float, float phase) { return std::sin(kTwoPi * phase); }, 0.8f, 0.003f, 0.045f);
    s.Noise(0.03f, 0.17f, 3200.0f, 0.8f, 0.5f, 0.012f, 0.04f);
    return s.Finish(0.55f);
}

// The till: the clack of its drawer, then a bright bell.
std::vector<float> Purchase() {
    Synth s(0.55f);
    s.Noise(0.0f, 0.05f, 900.0f, 1.5f, 0.8f, 0.001f, 0.012f);
    s.Tone(0.0f, 0.06f, 120.0f, 0.5f, 0.002f, 0.02f, {1.0f, 0.5f});
    s.Noise(0.06f, 0.04f, 2400.0f, 2.0f, 0.5f, 0.001f, 0.008f);
    s.Bell(0.1f, 0.45f, 1568.0f, 0.55f, 0.22f, {1.0f, 2.76f, 5.4f, 8.93f}, {1.0f, 0.45f, 0.25f, 0.12f});
    s.Bell(0.1f, 0.45f, 2093.0f, 0.3f, 0.16f, {1.0f, 2.76f}, {1.0f, 0.3f});
    return s.Finish(0.68f);
}

// Two quick chiming notes, the second a fourth higher.
std::vector<float> Coin() {
    Synth s(0.34f);
    s.Tone(0.0f, 0.1f, 987.8f, 0.7f, 0.002f, 0.05f, {1.0f, 0.0f, 0.15f});
    s.Tone(0.075f, 0.265f, 1318.5f, 0.8f, 0.002f, 0.09f, {1.0f, 0.0f, 0.15f});
    s.Tone(0.075f, 0.265f, 2637.0f, 0.12f, 0.002f, 0.05f);
    return s.Finish(0.6f);
}

// A rising arpeggio with a sparkle at the top.
std::vector<float> NewFood() {
    Synth s(0.58f);
    const float notes[4] = {523.3f, 659.3f, 784.0f, 1046.5f};
    for (int i = 0; i < 4; ++i) {
        const float start = 0.075f * static_cast<float>(i);
        s.Tone(start, 0.58f - start, notes[i], 0.55f, 0.004f, i == 3 ? 0.16f : 0.09f, {1.0f, 0.25f, 0.08f});
    }
    s.Tone(0.225f, 0.35f, 3136.0f, 0.1f, 0.01f, 0.06f);
    return s.Finish(0.62f);
}

// The market's tune: eight bars at 100 beats a minute over C, A minor, F and G, a soft marimba
// melody on a bed of held chords, a round bass and a light shaker on the off-beats. It loops.
constexpr int kMusicRate = 22050;
constexpr float kBeat = 0.6f;
constexpr float kMusicSeconds = 8 * 4 * kBeat;

std::vector<float> Music() {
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
    return s.FinishLoop(kMusicSeconds, 0.5f);
}

std::shared_ptr<engine::AudioClip> Make(const std::string& name) {
    static const std::map<std::string, std::vector<float> (*)()> kEffects = {
        {"select", Select},         {"transfer", Transfer}, {"wrong", Wrong}, {"button", Button},
        {"basketFill", BasketFill}, {"purchase", Purchase}, {"coin", Coin},   {"newFood", NewFood},
    };
    auto it = kEffects.find(name);
    if (it == kEffects.end()) return nullptr;
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->sampleRate = kRate;
    clip->samples = it->second();
    return clip;
}

}  // namespace

std::shared_ptr<const engine::AudioClip> MusicClip() {
    static const std::shared_ptr<const engine::AudioClip> clip = [] {
        auto made = std::make_shared<engine::AudioClip>();
        made->name = "music";
        made->sampleRate = kMusicRate;
        made->seconds = kMusicSeconds;
        made->synth = [](std::vector<float>& samples) { samples = Music(); };
        return made;
    }();
    return clip;
}

std::shared_ptr<const engine::AudioClip> EffectClip(const std::string& name) {
    static std::map<std::string, std::shared_ptr<const engine::AudioClip>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    auto clip = Make(name);
    if (clip) cache[name] = clip;
    return clip;
}

}  // namespace content
