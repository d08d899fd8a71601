// The delay manager's two channels, one counted in seconds and one in frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/World.h"
#include "state/DelayManager.h"
#include "support/MarketFixture.h"

using KestoTemplate::DelayManager;

namespace {

class Delays : public ::testing::Test {
protected:
    Delays() {
        delays = &world.scene.CreateNode("DelayManager").AddComponent<DelayManager>();
        world.Step();  // started and running
    }
    // Steps until `done` turns true, up to `limit` frames; the frame it turned true in, or 0.
    int StepsUntil(const bool& done, int limit = 240) {
        for (int frame = 1; frame <= limit; ++frame) {
            world.Step();
            if (done) return frame;
        }
        return 0;
    }

    engine::World world;
    DelayManager* delays = nullptr;
    std::vector<std::string> calls;
};

struct DelayCase {
    const char* name;
    bool inFrames;
    float seconds;
    int frames;
    int completesOnStep;
};

class DelayTable : public Delays, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayTable, CompletesOnTheExpectedStepAndNotBefore) {
    const DelayCase& c = GetParam();
    bool done = false;
    if (c.inFrames)
        delays->Delay(c.frames, [&] { done = true; });
    else
        delays->Delay(c.seconds, [&] { done = true; });
    EXPECT_FALSE(done) << "nothing runs at once";
    EXPECT_EQ(StepsUntil(done), c.completesOnStep);
    EXPECT_FALSE(delays->DurationArmed());
    EXPECT_FALSE(delays->FrameCountArmed());
}

INSTANTIATE_TEST_SUITE_P(
    Channels, DelayTable,
    ::testing::Values(DelayCase{"ZeroSeconds", false, 0.0f, 0, 1}, DelayCase{"NegativeSeconds", false, -2.0f, 0, 1},
                      DelayCase{"ATenthOfASecond", false, 0.1f, 0, 6}, DelayCase{"HalfASecond", false, 0.5f, 0, 30},
                      DelayCase{"OneSecond", false, 1.0f, 0, 60}, DelayCase{"TwoAndAHalfSeconds", false, 2.5f, 0, 150},
                      DelayCase{"OneFrame", true, 0.0f, 1, 1}, DelayCase{"ZeroFrames", true, 0.0f, 0, 1},
                      DelayCase{"NegativeFrames", true, 0.0f, -4, 1}, DelayCase{"TwoFrames", true, 0.0f, 2, 2},
                      DelayCase{"TenFrames", true, 0.0f, 10, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Delays, ASecondsCallbackThatArmsOneFrameSeesItRunInTheSameStep) {
    delays->Delay(0.0f, [&] {
        calls.push_back("seconds");
        delays->Delay(1, [&] { calls.push_back("frames"); });
    });
    world.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"seconds", "frames"}));
}

TEST_F(Delays, ASecondsCallbackThatArmsTheSecondsChannelLosesTheRequest) {
    delays->Delay(0.0f, [&] {
        calls.push_back("first");
        delays->Delay(0.0f, [&] { calls.push_back("second"); });
    });
    world.Advance(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(delays->DurationArmed());
}

TEST_F(Delays, ArmingAChannelAgainRunsOnlyTheLaterCallback) {
    delays->Delay(0.5f, [&] { calls.push_back("seconds 1"); });
    delays->Delay(3, [&] { calls.push_back("frames 1"); });
    world.Step();
    delays->Delay(0.1f, [&] { calls.push_back("seconds 2"); });
    delays->Delay(2, [&] { calls.push_back("frames 2"); });
    world.Advance(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"frames 2", "seconds 2"}));
}

TEST_F(Delays, CancelsClearOneChannelOrBoth) {
    delays->Delay(0.0f, [&] { calls.push_back("seconds"); });
    delays->Delay(1, [&] { calls.push_back("frames"); });
    delays->CancelDuration();
    EXPECT_FALSE(delays->DurationArmed());
    EXPECT_TRUE(delays->FrameCountArmed());
    world.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"frames"}));

    calls.clear();
    delays->Delay(0.0f, [&] { calls.push_back("seconds"); });
    delays->Delay(1, [&] { calls.push_back("frames"); });
    delays->CancelFrameCount();
    world.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"seconds"}));

    calls.clear();
    delays->Delay(0.0f, [&] { calls.push_back("seconds"); });
    delays->Delay(1, [&] { calls.push_back("frames"); });
    delays->CancelAll();
    world.Advance(1.0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Delays, ACancelledDurationDoesNotShortenTheNextOne) {
    delays->Delay(0.5f, [&] { calls.push_back("cancelled"); });
    world.Advance(0.4);
    delays->CancelDuration();
    bool done = false;
    delays->Delay(0.5f, [&] { done = true; });
    EXPECT_EQ(StepsUntil(done), 30);
    EXPECT_TRUE(calls.empty());
}

// ---- In the market ----------------------------------------------------------------------------

class MarketDelays : public testsupport::MarketFixture {};

TEST_F(MarketDelays, TheMarketCarriesTheDelayManager) {
    Launch();
    engine::Node* node = world->scene.FindNode("DelayManager");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetComponent<DelayManager>(), DelayManager::instance.Get());
}

TEST_F(MarketDelays, PendingRequestsSurviveASceneReload) {
    LaunchAndFill();
    DelayManager* delays = DelayManager::instance.Get();
    ASSERT_NE(delays, nullptr);
    int seconds = 0;
    int frames = 0;
    delays->Delay(0.5f, [&] { ++seconds; });
    delays->Delay(10, [&] { ++frames; });
    world->scenes.ReloadScene();
    Frame();
    EXPECT_EQ(DelayManager::instance.Get(), delays) << "the first manager survives, the copy goes";
    EXPECT_TRUE(delays->DurationArmed());
    EXPECT_TRUE(delays->FrameCountArmed());
    Wait(1.0);
    EXPECT_EQ(seconds, 1);
    EXPECT_EQ(frames, 1);
}

}  // namespace
