// The sound setting as a player hears it: turned off with real taps on the gear and the toggle, the
// game's effects play into OpenAL's wave writer as silence; turned on again, they are heard.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Wave.h"
#include "platform/desktop/OpenAlAudio.h"
#include "support/InterfaceFixture.h"

namespace rendertest {
namespace {

using Clock = std::chrono::steady_clock;

class SettingsSoundTest : public uitest::InterfaceTest {
protected:
    static void SetUpTestSuite() { UseWaveWriter(); }

    void StartListening() {
        UseWaveWriter();
        std::string error;
        device = desktop::OpenAlAudio::Open(&error);
        ASSERT_NE(device, nullptr) << error;
        audio.SetForward(device.get());
        opened = Clock::now();
    }
    double Now() const { return std::chrono::duration<double>(Clock::now() - opened).count(); }
    static void Listen(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
    Recording Heard() {
        audio.SetForward(nullptr);
        device.reset();
        return ReadWav(WaveFile());
    }
    // A select and a refused move, the two effects that come at once; how loud they were.
    float SelectAndRefusal() {
        SetSlots(1, {FoodTypes::Apple, FoodTypes::Apple});
        SetSlots(2, {FoodTypes::Pear});
        StartListening();
        Listen(0.2);
        const double from = Now();
        TapPlatform(1);
        Listen(0.4);
        TapPlatform(2);
        Listen(0.6);
        const double to = Now();
        const Recording heard = Heard();
        EXPECT_GT(heard.Seconds(), to - 0.2);
        return Rms(heard.Slice(from, to));
    }
    void ToggleSound() {
        Tap("button:settings");
        Wait(0.3);
        Tap("button:sound");
        Tap("button:settings");
        Wait(0.3);
    }

    std::unique_ptr<desktop::OpenAlAudio> device;
    Clock::time_point opened;
};

TEST_F(SettingsSoundTest, WithTheSoundTurnedOffTheEffectsAreSilentAndTurnedOnTheyAreHeard) {
    StartWith(10);
    ToggleSound();
    ASSERT_EQ(store.Durable().at("sound"), engine::StoreValue::Int(0));
    EXPECT_LT(SelectAndRefusal(), 0.002f) << "silence";
    EXPECT_EQ(events.Count("haptic", "heavy"), 1) << "the refusal's pulse is still felt";
    ToggleSound();
    EXPECT_GT(SelectAndRefusal(), 0.01f) << "heard again";
}

}  // namespace
}  // namespace rendertest
