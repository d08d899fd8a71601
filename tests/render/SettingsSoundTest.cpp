// The sound setting as a player hears it: turned off with real taps on the gear and the toggle, the
// music and the game's effects play into OpenAL's wave writer as silence; turned on again, they
// are heard.
#include <gtest/gtest.h>

#include "Wave.h"
#include "content/Sounds.h"
#include "support/InterfaceFixture.h"

namespace rendertest {
namespace {

class SettingsSoundTest : public uitest::InterfaceTest {
protected:
    static void SetUpTestSuite() { UseWaveWriter(); }

    void StartListening() {
        const std::string error = listener.Start(audio);
        ASSERT_EQ(error, "");
    }
    double Now() const { return listener.Now(); }
    static void Listen(double seconds) { Listener::Listen(seconds); }
    Recording Heard() { return listener.Heard(); }
    // A select and a refused move, the two effects that come at once, with the music under them;
    // from when to when they played, in the file's time.
    std::pair<double, double> SelectAndRefusal() {
        SetSlots(1, {FoodTypes::Apple, FoodTypes::Apple});
        SetSlots(2, {FoodTypes::Pear});
        const double from = Now();
        TapPlatform(1);
        Listen(0.4);
        TapPlatform(2);
        Listen(0.6);
        return {from, Now()};
    }
    void ToggleSound() {
        Tap("button:settings");
        Wait(0.3);
        Tap("button:sound");
        Tap("button:settings");
        Wait(0.3);
    }

    Listener listener;
};

TEST_F(SettingsSoundTest, WithTheSoundTurnedOffNeitherTheEffectsNorTheMusicAreHeard) {
    StartListening();  // before the game starts, so that its music plays into the file too
    StartWith(10);
    // The sounds made ahead, as the game does after its first frames: no effect's first play
    // waits for its making, which would push it into the silence measured below.
    while (!content::MakeSoundsAhead(1.0)) {
    }
    Listen(0.6);
    const double musicUntil = Now();
    ToggleSound();
    ASSERT_EQ(store.Durable().at("sound"), engine::StoreValue::Int(0));
    const auto [quietFrom, quietTo] = SelectAndRefusal();
    EXPECT_EQ(events.Count("haptic", "heavy"), 1) << "the refusal's pulse is still felt";
    // The silence written before the sound comes on again: a writer that has fallen behind would
    // mix the music that comes back into its end.
    ASSERT_TRUE(listener.WaitUntilWritten(quietTo)) << "the writer wrote only " << listener.Written() << " s";
    ToggleSound();
    Listen(0.1);
    const auto [againFrom, againTo] = SelectAndRefusal();
    const Recording heard = Heard();
    ASSERT_GT(heard.Seconds(), againTo - 0.2);
    EXPECT_GT(Rms(heard.Slice(0.2, musicUntil)), 0.003f) << "the music plays from the start";
    EXPECT_LT(Rms(heard.Slice(quietFrom + 0.05, quietTo)), 0.002f) << "silence, music and effects";
    EXPECT_GT(Rms(heard.Slice(againFrom, againTo)), 0.01f) << "heard again";
}

}  // namespace
}  // namespace rendertest
