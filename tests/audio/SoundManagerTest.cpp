// The market's sound effects: each operation's clip and pulse, the coin sound that follows a
// payment, and one source an effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "support/MarketFixture.h"

namespace {

// Plays the manager's effects in a launched market and reads back what was recorded. The set-up
// lets the board fill before it clears the event log, so each test begins with an empty one. The
// log gives sounds and pulses in order of request, while the audio recorder gives each voice's
// start time and whether it was cut off. Time moves only through Frame and Wait, so a delayed
// sound such as the coin stays pending until a test steps past it.
class Sounds : public testsupport::MarketFixture {
protected:
    void SetUp() override {
        LaunchAndFill();
        events.Clear();
    }
    // Looks the instance up on each call, so after a scene reload it yields the new scene's
    // manager and not a stale reference.
    SoundManager& Manager() { return *SoundManager::Instance(); }
    // The recorded voices of one clip, oldest first.
    std::vector<platform::RecordingAudio::Voice> VoicesOf(const std::string& clip) {
        std::vector<platform::RecordingAudio::Voice> found;
        for (const auto& v : audio.Voices())
            if (v.clip == clip) found.push_back(v);
        return found;
    }
    // Sounds and pulses in the order they were asked for, as "sound:name" and "haptic:name".
    std::vector<std::string> Effects() {
        std::vector<std::string> out;
        for (const auto& e : events.Events())
            if (e.kind == "sound" || e.kind == "haptic") out.push_back(e.kind + ":" + e.name);
        return out;
    }
};

struct EffectCase {
    const char* name;
    void (SoundManager::*play)();
    const char* clip;
    const char* pulse;
};

class EffectTable : public Sounds, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(EffectTable, PlaysItsClipThenItsPulse) {
    const EffectCase& c = GetParam();
    (Manager().*c.play)();
    // Comparing the whole list fixes the order and rules out extras. Purchase must give just
    // sound:purchase and haptic:medium, since no frame has run that could bring its coin.
    EXPECT_EQ(Effects(), (std::vector<std::string>{std::string("sound:") + c.clip, std::string("haptic:") + c.pulse}));
}

// The name field becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Operations, EffectTable,
    ::testing::Values(EffectCase{"Purchase", &SoundManager::PlaySoundPurchase, "purchase", "medium"},
                      EffectCase{"Select", &SoundManager::PlaySoundSelect, "select", "medium"},
                      EffectCase{"Wrong", &SoundManager::PlaySoundWrong, "wrong", "heavy"},
                      EffectCase{"NewFood", &SoundManager::PlaySoundNewFood, "newFood", "medium"},
                      EffectCase{"Transfer", &SoundManager::PlaySoundTransfer, "transfer", "light"},
                      EffectCase{"Button", &SoundManager::PlaySoundButton, "button", "medium"},
                      EffectCase{"BasketFill", &SoundManager::PlaySoundBasketFill, "basketFill", "light"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sounds, TheCoinFollowsAPaymentAfterThreeQuartersOfASecond) {
    Manager().PlaySoundPurchase();
    const double paid = world->clock.Time();
    // A frame is 1/60 s: 44 of them make 0.733 s, just short of 0.75, and the 45th reaches it.
    for (int frame = 1; frame < 45; ++frame) Frame();
    EXPECT_EQ(events.Count("sound", "coin"), 0) << "not yet after 44 frames";
    Frame();
    EXPECT_EQ(events.Count("sound", "coin"), 1);
    const auto coins = VoicesOf("coin");
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_NEAR(coins[0].start - paid, 0.75, 1e-6);
    EXPECT_EQ(events.Count("haptic", "medium"), 1) << "the coin sound has no pulse of its own";
}

TEST_F(Sounds, EachPaymentGetsItsOwnCoin) {
    Manager().PlaySoundPurchase();
    const double first = world->clock.Time();
    // Shorter than the 0.75 s delay, so the first coin is still pending at the second payment. The
    // coins fall due at 0.75 and 1.05 s, both inside the waits' total of 1.8 s.
    Wait(0.3);
    Manager().PlaySoundPurchase();
    Wait(1.5);
    const auto coins = VoicesOf("coin");
    ASSERT_EQ(coins.size(), 2u);
    EXPECT_NEAR(coins[0].start - first, 0.75, 1e-6);
    EXPECT_NEAR(coins[1].start - coins[0].start, 0.3, 1e-6);
}

TEST_F(Sounds, AnEffectStartedAgainWhileItPlaysRestarts) {
    Manager().PlaySoundNewFood();
    Frame();
    Manager().PlaySoundNewFood();
    const auto voices = VoicesOf("newFood");
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_TRUE(voices[0].stopped) << "the earlier voice is cut off";
    EXPECT_FALSE(voices[1].stopped);
    EXPECT_TRUE(audio.IsPlaying(voices[1].id));
}

TEST_F(Sounds, DifferentEffectsOverlap) {
    Manager().PlaySoundSelect();
    Manager().PlaySoundTransfer();
    Manager().PlaySoundWrong();
    for (const char* clip : {"select", "transfer", "wrong"}) {
        const auto voices = VoicesOf(clip);
        ASSERT_EQ(voices.size(), 1u) << clip;
        EXPECT_FALSE(voices[0].stopped) << clip;
        EXPECT_TRUE(audio.IsPlaying(voices[0].id)) << clip;
    }
}

TEST_F(Sounds, APendingCoinDiesWithASceneReload) {
    // A handle turns false once its object is destroyed, so the old manager can be asked about
    // after the reload without touching freed memory.
    engine::Handle<SoundManager> before(&Manager());
    Manager().PlaySoundPurchase();
    Wait(0.2);
    world->scenes.ReloadScene();
    Frame();
    ASSERT_NE(SoundManager::Instance(), nullptr);
    EXPECT_FALSE(before) << "the old scene's sound manager went with its scene";
    // The old coin had 0.55 s left at the reload, so this wait would expose it had it survived.
    Wait(1.5);
    EXPECT_EQ(events.Count("sound", "coin"), 0);
    Manager().PlaySoundPurchase();
    Wait(1.0);
    EXPECT_EQ(events.Count("sound", "coin"), 1) << "the new manager's coin still follows its payment";
}

}  // namespace
