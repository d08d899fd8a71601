// The market's sound effects as the game's moments raise them: every row of the cue table plays its
// clip with its pulse at its delay and nothing else plays, each payment gets its own coin, and one
// source an effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "support/MarketFixture.h"

namespace {

// The cues of one moment, in the table's order.
std::vector<SoundCue> CuesOf(GameEvent moment) {
    std::vector<SoundCue> cues;
    for (const SoundCue& cue : kSoundCues)
        if (cue.event == moment) cues.push_back(cue);
    return cues;
}

class Sounds : public testsupport::MarketFixture {
protected:
    void SetUp() override {
        LaunchAndFill();
        events.Clear();
    }
    SoundManager& Manager() { return *SoundManager::Instance(); }
    // The clip the market gave a source of the effects.
    std::string ClipOf(SoundManager::Source sound) {
        const auto& source = Manager().*sound;
        return source && source->clip ? source->clip->name : std::string("(no clip)");
    }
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

// Each moment the cue table names, once.
std::vector<GameEvent> SoundingMoments() {
    std::vector<GameEvent> moments;
    for (const SoundCue& cue : kSoundCues)
        if (std::find(moments.begin(), moments.end(), cue.event) == moments.end()) moments.push_back(cue.event);
    return moments;
}

class CueTable : public Sounds, public ::testing::WithParamInterface<GameEvent> {};

TEST_P(CueTable, AMomentPlaysItsCuesWithTheirPulsesAtTheirDelaysAndNothingElse) {
    const std::vector<SoundCue> cues = CuesOf(GetParam());
    const double raised = world->clock.Time();
    GameEvents::Raise(GetParam());
    std::vector<std::string> now;
    std::vector<std::string> later;
    double last = 0.0;
    for (const SoundCue& cue : cues) {
        auto& list = cue.delay > 0.0 ? later : now;
        list.push_back("sound:" + ClipOf(cue.sound));
        if (cue.pulse) list.push_back(std::string("haptic:") + engine::HapticPulseName(*cue.pulse));
        last = std::max(last, cue.delay);
    }
    EXPECT_EQ(Effects(), now) << "at the moment itself";
    Wait(last + 0.1);
    std::vector<std::string> all = now;
    all.insert(all.end(), later.begin(), later.end());
    EXPECT_EQ(Effects(), all) << "and nothing more after the last delay";
    for (const SoundCue& cue : cues) {
        const auto voices = VoicesOf(ClipOf(cue.sound));
        ASSERT_FALSE(voices.empty()) << ClipOf(cue.sound);
        // A delay ends on the first frame that reaches it.
        const double after = voices.back().start - raised;
        EXPECT_GE(after, cue.delay - 1e-9) << ClipOf(cue.sound);
        EXPECT_LT(after, cue.delay + 1.0 / 60) << ClipOf(cue.sound);
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, CueTable, ::testing::ValuesIn(SoundingMoments()), [](const auto& info) {
    // The moment's number and the clip of its first cue, so that a failure says which it is.
    const SoundManager::Source first = CuesOf(info.param).front().sound;
    std::string clip = "sound";
    for (const SoundEffect& effect : kSoundEffects)
        if (effect.source == first) clip = effect.clip;
    return "moment" + std::to_string(static_cast<int>(info.param)) + "_" + clip;
});

TEST_F(Sounds, EveryEffectHasASourceWithItsOwnClip) {
    std::vector<std::string> clips;
    for (const SoundEffect& effect : kSoundEffects) {
        EXPECT_EQ(ClipOf(effect.source), effect.clip);
        clips.push_back(ClipOf(effect.source));
    }
    std::sort(clips.begin(), clips.end());
    EXPECT_EQ(std::adjacent_find(clips.begin(), clips.end()), clips.end()) << "one source an effect";
}

TEST_F(Sounds, EachPaymentGetsItsOwnDelayedCoin) {
    double coinDelay = -1.0;
    for (const SoundCue& cue : CuesOf(GameEvent::Paid))
        if (cue.sound == &SoundManager::coinSound) coinDelay = cue.delay;
    ASSERT_GT(coinDelay, 0.3) << "a payment's coin comes after it";
    GameEvents::Raise(GameEvent::Paid, 16);
    const double first = world->clock.Time();
    Wait(0.3);
    GameEvents::Raise(GameEvent::Paid, 16);
    Wait(coinDelay + 0.5);
    const auto coins = VoicesOf("coin");
    ASSERT_EQ(coins.size(), 2u);
    EXPECT_NEAR(coins[0].start - first, coinDelay, 1.0 / 60);
    EXPECT_NEAR(coins[1].start - coins[0].start, 0.3, 1e-6);
}

TEST_F(Sounds, APaymentStepsBothBarsAfterItsSoundAndPulse) {
    store.SetFloat("succeedAmountFood", 0.95f);  // this payment fills the food bar
    Relaunch();
    events.Clear();
    const float customer = Game().CustomerProgress();
    std::vector<std::string> heardWhenFull;
    GameEvents::Listen(GameEvent::NewFood, [&](int) { heardWhenFull = Effects(); });
    GameEvents::Raise(GameEvent::Paid, 16);
    EXPECT_EQ(heardWhenFull, (std::vector<std::string>{"sound:purchase", "haptic:medium"}));
    EXPECT_EQ(Game().createFoodIndex, 1);
    EXPECT_FLOAT_EQ(Game().FoodProgress(), 0.0f);
    EXPECT_FLOAT_EQ(Game().CustomerProgress(), customer + Game().customerSliderIncreaseAmount);
    EXPECT_EQ(events.Count("sound", "coin"), 0) << "the coin is still to come";
}

TEST_F(Sounds, AnEffectStartedAgainWhileItPlaysRestarts) {
    GameEvents::Raise(GameEvent::NewFoodShown);
    Frame();
    GameEvents::Raise(GameEvent::NewFoodShown);
    const auto voices = VoicesOf("newFood");
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_TRUE(voices[0].stopped) << "the earlier voice is cut off";
    EXPECT_FALSE(voices[1].stopped);
    EXPECT_TRUE(audio.IsPlaying(voices[1].id));
}

TEST_F(Sounds, DifferentEffectsOverlap) {
    GameEvents::Raise(GameEvent::Selected);
    GameEvents::Raise(GameEvent::FoodMoved);
    GameEvents::Raise(GameEvent::Refused);
    for (const char* clip : {"select", "transfer", "wrong"}) {
        const auto voices = VoicesOf(clip);
        ASSERT_EQ(voices.size(), 1u) << clip;
        EXPECT_FALSE(voices[0].stopped) << clip;
        EXPECT_TRUE(audio.IsPlaying(voices[0].id)) << clip;
    }
}

TEST_F(Sounds, APendingCoinDiesWithASceneReloadAndTheNewSceneHearsTheMoments) {
    engine::Handle<SoundManager> before(&Manager());
    GameEvents::Raise(GameEvent::Paid, 16);
    Wait(0.2);
    world->scenes.ReloadScene();
    Frame();
    ASSERT_NE(SoundManager::Instance(), nullptr);
    EXPECT_FALSE(before) << "the old scene's sound manager went with its scene";
    Wait(1.5);
    EXPECT_EQ(events.Count("sound", "coin"), 0);
    events.Clear();
    GameEvents::Raise(GameEvent::Paid, 16);
    Wait(1.0);
    EXPECT_EQ(events.Names("sound"), (std::vector<std::string>{"purchase", "coin"}))
        << "the new manager hears each moment once, and its coin still follows its payment";
}

}  // namespace
