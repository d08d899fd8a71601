// The game's sound as a player hears it: the market plays through the OpenAL back end into the
// wave writer. A select and a refused move are heard, and every effect sounds different from the others.
#include <gtest/gtest.h>

#include <cmath>

#include "Wave.h"
#include "audio/SoundManager.h"
#include "support/MarketFixture.h"

namespace rendertest {
namespace {

// Launches the market, records what it plays and judges the recording by loudness, length and
// frequency content. A recording begins with StartListening, runs on while Listen lets time pass
// and is taken with Heard; Now marks moments that later serve as slice bounds. The wave writer is
// selected once for the suite, before a test launches the market. Fingerprint and Sounding reduce
// a recording to a colour and a duration, so that two effects can be compared by number.
class GameSoundTest : public testsupport::MarketFixture {
protected:
    static void SetUpTestSuite() { UseWaveWriter(); }
    void SetUp() override { LaunchAndFill(); }

    // A failed ASSERT returns from this helper only: the test is marked as failed, but its body
    // runs on.
    void StartListening() {
        const std::string error = listener.Start(audio);
        ASSERT_EQ(error, "");
    }
    double Now() const { return listener.Now(); }
    static void Listen(double seconds) { Listener::Listen(seconds); }
    Recording Heard() { return listener.Heard(); }

    Listener listener;
};

TEST_F(GameSoundTest, ASelectAndARefusedMoveAreHeard) {
    SetSlots(1, {FoodTypes::Apple, FoodTypes::Apple});
    SetSlots(2, {FoodTypes::Pear});
    StartListening();
    Listen(0.3);
    events.Clear();  // the music began with the launch
    const double selected = Now();
    TapPlatform(1);
    Listen(0.5);
    const double refused = Now();
    TapPlatform(2);
    Listen(0.6);
    const Recording heard = Heard();
    ASSERT_GT(heard.Seconds(), refused + 0.3);
    // The quiet slice ends 0.1 s before the marked tap, so a small offset between clock and
    // recording does not let the select leak into it.
    EXPECT_LT(Rms(heard.Slice(0.0, selected - 0.1)), 0.002f) << "nothing before the first tap";
    EXPECT_GT(Rms(heard.Slice(selected, selected + 0.3)), 0.01f) << "the select";
    EXPECT_GT(Rms(heard.Slice(refused, refused + 0.35)), 0.01f) << "the refused move";
    EXPECT_EQ(events.Names("sound"), (std::vector<std::string>{"select", "wrong"}));
}

// The energy in bands from 150 Hz to 6 kHz, scaled to length 1: how a sound is coloured.
std::vector<float> Fingerprint(const std::vector<float>& s, int rate) {
    std::vector<float> bands;
    for (int b = 0; b < 24; ++b) {
        // The bands are spaced by equal ratios, not equal steps: b = 0 gives 150 Hz, b = 23 gives
        // 6000 Hz, and each band lies about 1.17 times above the last.
        const double hz = 150.0 * std::pow(6000.0 / 150.0, b / 23.0);
        const double w = 2.0 * M_PI * hz / rate;
        double s1 = 0, s2 = 0;
        for (float x : s) {
            // The Goertzel recurrence: s1 and s2 carry the last two states, and after the final
            // sample they hold the strength of this one frequency without a full Fourier
            // transform.
            const double s0 = x + 2.0 * std::cos(w) * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        bands.push_back(static_cast<float>(std::sqrt(s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2)));
    }
    float norm = 0;
    for (float v : bands) norm += v * v;
    norm = std::sqrt(norm);
    // Scaling to length 1 takes loudness out of the comparison. Silence has norm 0 and stays all
    // zeros instead of dividing by zero.
    for (float& v : bands) v = norm > 0 ? v / norm : 0.0f;
    return bands;
}

// How long the sound stays above a whisper.
double Sounding(const Recording& r) {
    // These start values make last > first false when no sample passes the threshold, so silence
    // lasts 0. Quiet gaps between the first and last loud sample count as sounding.
    std::size_t first = r.samples.size(), last = 0;
    for (std::size_t i = 0; i < r.samples.size(); ++i)
        if (std::fabs(r.samples[i]) > 0.01f) {
            first = std::min(first, i);
            last = i;
        }
    return last > first ? static_cast<double>(last - first) / r.sampleRate : 0.0;
}

TEST_F(GameSoundTest, EveryEffectSoundsDifferent) {
    SoundManager& sounds = *SoundManager::Instance();
    struct Sound {
        std::string name;
        std::vector<float> fingerprint;
        double length;
    };
    std::vector<Sound> all;
    for (const SoundEffect& e : kSoundEffects) {
        StartListening();
        Listen(0.05);
        (sounds.*e.source)->Play();
        Listen((sounds.*e.source)->clip->Length() + 0.2);
        const Recording r = Heard();
        ASSERT_GT(Rms(r.samples), 0.003f) << e.clip << " is heard";
        all.push_back({e.clip, Fingerprint(r.samples, r.sampleRate), Sounding(r)});
    }
    for (std::size_t a = 0; a < all.size(); ++a)
        for (std::size_t b = a + 1; b < all.size(); ++b) {
            float similarity = 0;
            for (std::size_t i = 0; i < all[a].fingerprint.size(); ++i)
                similarity += all[a].fingerprint[i] * all[b].fingerprint[i];
            const double lengthRatio = std::max(all[a].length, all[b].length) / std::max(1e-3, std::min(all[a].length, all[b].length));
            EXPECT_TRUE(similarity < 0.97f || lengthRatio > 1.3)
                << all[a].name << " and " << all[b].name << " sound alike: colour " << similarity << ", lengths "
                << all[a].length << " and " << all[b].length;
        }
}

}  // namespace
}  // namespace rendertest
