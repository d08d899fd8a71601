// The game's effects as a player would hear them: each one sounds, stays under full scale, starts
// and ends softly, is short, and none is mistaken for another.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "content/Sounds.h"

namespace {

// The clips of the game's effects, as the market asks for them.
const std::vector<const char*> kEffects = [] {
    std::vector<const char*> names;
    for (const SoundEffect& effect : kSoundEffects) names.push_back(effect.clip);
    return names;
}();

// The magnitude spectrum of a clip, zero-padded to a power of two, bin width rate / size.
std::vector<float> Spectrum(const std::vector<float>& samples, std::size_t& size) {
    size = 1;
    while (size < samples.size()) size <<= 1;
    std::vector<std::complex<double>> a(size);
    for (std::size_t i = 0; i < samples.size(); ++i) a[i] = samples[i];
    for (std::size_t i = 1, j = 0; i < size; ++i) {
        std::size_t bit = size >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= size; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
        for (std::size_t i = 0; i < size; i += len) {
            std::complex<double> wn(1.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wn *= w;
            }
        }
    }
    std::vector<float> magnitude(size / 2);
    for (std::size_t i = 0; i < size / 2; ++i) magnitude[i] = static_cast<float>(std::abs(a[i]));
    return magnitude;
}

// What tells effects apart by ear: the strongest frequency, how long the clip is, and how its
// energy spreads over half-octave bands from 60 Hz to 10 kHz (normalised).
struct Fingerprint {
    float dominantHz = 0;
    float seconds = 0;
    std::vector<float> bands;
};

Fingerprint FingerprintOf(const engine::AudioClip& clip) {
    Fingerprint f;
    f.seconds = clip.Length();
    std::size_t size = 0;
    const std::vector<float> magnitude = Spectrum(clip.Samples(), size);
    const float binHz = static_cast<float>(clip.sampleRate) / static_cast<float>(size);
    const auto peak = std::max_element(magnitude.begin() + 1, magnitude.end());
    f.dominantHz = static_cast<float>(peak - magnitude.begin()) * binHz;
    for (float lo = 60.0f; lo < 10000.0f; lo *= std::sqrt(2.0f)) {
        double energy = 0.0;
        for (std::size_t i = static_cast<std::size_t>(lo / binHz); i < magnitude.size() && i * binHz < lo * std::sqrt(2.0f); ++i)
            energy += static_cast<double>(magnitude[i]) * magnitude[i];
        f.bands.push_back(static_cast<float>(energy));
    }
    float total = 0.0f;
    for (float e : f.bands) total += e;
    for (float& e : f.bands) e /= total;
    return f;
}

// Half the summed difference of two band spreads: 0 for the same spread, 1 for no band shared.
float SpreadDistance(const Fingerprint& a, const Fingerprint& b) {
    float d = 0.0f;
    for (std::size_t i = 0; i < a.bands.size(); ++i) d += std::fabs(a.bands[i] - b.bands[i]);
    return 0.5f * d;
}

class EffectTest : public ::testing::TestWithParam<const char*> {};

TEST_P(EffectTest, SoundsShortSoftEndedAndUnderFullScale) {
    const auto clip = content::EffectClip(GetParam());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, GetParam());
    EXPECT_EQ(clip->sampleRate, 44100);
    EXPECT_GE(clip->Length(), 0.05f);
    EXPECT_LE(clip->Length(), 0.6f);

    const auto& s = clip->Samples();
    float peak = 0.0f;
    double energy = 0.0;
    for (float x : s) {
        ASSERT_TRUE(std::isfinite(x));
        peak = std::max(peak, std::fabs(x));
        energy += static_cast<double>(x) * x;
    }
    const float rms = static_cast<float>(std::sqrt(energy / static_cast<double>(s.size())));
    EXPECT_LT(peak, 0.9f) << "clipping headroom";
    EXPECT_GT(peak, 0.3f) << "loud enough to hear over the others";
    EXPECT_GT(rms, 0.03f) << "not silent";

    // Soft ends: the first and last samples sit at zero and the level grows and dies away over
    // a millisecond or more instead of jumping.
    EXPECT_LT(std::fabs(s.front()), 1e-4f);
    EXPECT_LT(std::fabs(s.back()), 1e-4f);
    const int ms = clip->sampleRate / 1000;
    for (int i = 0; i < ms / 2; ++i) EXPECT_LT(std::fabs(s[i]), 0.5f * peak) << "sample " << i << " of the attack";
    for (int i = 0; i < 2 * ms; ++i)
        EXPECT_LT(std::fabs(s[s.size() - 1 - i]), 0.1f * peak) << "sample " << i << " before the end";
}

TEST_P(EffectTest, IsMadeOnceAndShared) {
    EXPECT_EQ(content::EffectClip(GetParam()).get(), content::EffectClip(GetParam()).get());
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectTest, ::testing::ValuesIn(kEffects),
                         [](const auto& info) { return std::string(info.param); });

TEST(Effects, NoTwoSoundAlike) {
    std::vector<Fingerprint> prints;
    for (const char* name : kEffects) prints.push_back(FingerprintOf(*content::EffectClip(name)));
    for (std::size_t i = 0; i < prints.size(); ++i)
        for (std::size_t j = i + 1; j < prints.size(); ++j) {
            const Fingerprint& a = prints[i];
            const Fingerprint& b = prints[j];
            const float pitchRatio = std::max(a.dominantHz, b.dominantHz) / std::min(a.dominantHz, b.dominantHz);
            const bool otherPitch = pitchRatio > 1.12f;  // more than a whole tone apart
            const bool otherLength = std::fabs(a.seconds - b.seconds) > 0.03f;
            const bool otherColour = SpreadDistance(a, b) > 0.3f;
            // Apart in at least two of the three ways.
            EXPECT_GE(int(otherPitch) + int(otherLength) + int(otherColour), 2)
                << kEffects[i] << " and " << kEffects[j] << ": " << a.dominantHz << " Hz / " << b.dominantHz << " Hz, "
                << a.seconds << " s / " << b.seconds << " s, spread distance " << SpreadDistance(a, b);
        }
}

TEST(Effects, AnUnknownNameHasNoClip) { EXPECT_EQ(content::EffectClip("applause"), nullptr); }

}  // namespace

// The market's tune: made only when first played, about 19 s, quiet, sounding all through, and
// joining its end to its start without a jump.
TEST(MusicTest, TheTuneIsAQuietSeamlessLoopMadeWhenFirstPlayed) {
    const auto clip = content::MusicClip();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "music");
    EXPECT_NEAR(clip->Length(), 19.2f, 0.01f);
    const std::vector<float>& s = clip->Samples();
    ASSERT_EQ(s.size(), static_cast<std::size_t>(19.2f * static_cast<float>(clip->sampleRate)));
    EXPECT_NEAR(clip->Length(), 19.2f, 0.01f) << "the same length once made";
    float peak = 0.0f;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 0.5f + 1e-5f);
    // Every second has sound in it: no gap in the loop.
    const std::size_t second = static_cast<std::size_t>(clip->sampleRate);
    for (std::size_t from = 0; from + second <= s.size(); from += second) {
        double energy = 0.0;
        for (std::size_t i = from; i < from + second; ++i) energy += s[i] * s[i];
        EXPECT_GT(std::sqrt(energy / second), 0.02) << "second " << from / second;
    }
    // The seam: the step from the last sample to the first is no bigger than steps elsewhere.
    float largest = 0.0f;
    for (std::size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s.front() - s.back()), largest);
}

// A clip made a piece at a time, as the web game makes its sounds in the spare time of its frames,
// or begun that way and finished when it is played, has the same samples to the last bit as one
// made at once; so does the game's own shared clip.
TEST(SoundMakingTest, PiecesMakeTheSameSamplesAsOneGo) {
    const auto Same = [](const std::vector<float>& a, const std::vector<float>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
    };
    std::vector<std::string> names(std::begin(kEffects), std::end(kEffects));
    names.push_back("music");
    for (const std::string& name : names) {
        const auto atOnce = content::NewClip(name);
        ASSERT_TRUE(atOnce) << name;
        EXPECT_FALSE(atOnce->Made()) << name << " is made only when wanted";
        const float length = atOnce->Length();
        const std::vector<float> expected = atOnce->Samples();
        EXPECT_FLOAT_EQ(atOnce->Length(), length) << name << ": the length said before it was made";

        const auto inPieces = content::NewClip(name);
        int pieces = 1;
        while (!content::MakeSoundsAhead(0.0)) ++pieces;  // no time at all: one piece a call
        ASSERT_TRUE(inPieces->Made()) << name;
        EXPECT_TRUE(Same(inPieces->samples, expected)) << name << " made in " << pieces << " pieces";
        if (name == "music") {
            EXPECT_GT(pieces, 100) << "the tune is made over many frames";
        }

        const auto begun = content::NewClip(name);
        for (int k = 0; k < 3; ++k) content::MakeSoundsAhead(0.0);
        EXPECT_TRUE(Same(begun->Samples(), expected)) << name << " begun in pieces and finished when played";

        const auto shared = name == "music" ? content::MusicClip() : content::EffectClip(name);
        EXPECT_TRUE(Same(shared->Samples(), expected)) << "the game's " << name;
    }
    EXPECT_TRUE(content::MakeSoundsAhead(0.0)) << "nothing left to make";
}

// The web game makes its sounds in a worker, from clips of its own, and hands the samples over:
// every clip of that name not made yet takes them, and plays as if it had made them itself; a
// sound of another length (another recipe) is not taken, and a clip made already keeps its own.
TEST(SoundMakingTest, SamplesMadeElsewhereAreTakenByTheClipsNotMadeYet) {
    const auto waiting = content::NewClip("coin");
    const auto another = content::NewClip("coin");
    const auto made = content::NewClip("select");
    made->Samples();
    const std::vector<std::string> names = content::SoundsNotMade();
    EXPECT_EQ(std::count(names.begin(), names.end(), "coin"), 1) << "each name once";
    EXPECT_EQ(std::count(names.begin(), names.end(), "select"), 0) << "made already";

    const std::vector<float> elsewhere = content::NewClip("coin")->Samples();
    std::vector<float> shorter = elsewhere;
    shorter.pop_back();
    EXPECT_EQ(content::TakeMadeSound("coin", shorter), 0);
    EXPECT_FALSE(waiting->Made());
    EXPECT_EQ(content::TakeMadeSound("coin", elsewhere), 2);
    ASSERT_TRUE(waiting->Made() && another->Made());
    EXPECT_EQ(waiting->samples, elsewhere);
    EXPECT_EQ(content::TakeMadeSound("select", content::NewClip("select")->Samples()), 0) << "nothing waits for it";
    const auto names2 = content::SoundsNotMade();
    EXPECT_EQ(std::count(names2.begin(), names2.end(), "coin"), 0);
    while (!content::MakeSoundsAhead(1.0)) {
    }
}
