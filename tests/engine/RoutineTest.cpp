// Timed routines on game time, through the frame loop.
#include <gtest/gtest.h>

#include "engine/World.h"

using namespace engine;

namespace {

// Runs chained steps and waits through a real world's frame loop and checks in which frame each
// step resumes, and what ends or holds it. The tests start routines for the fixture's one owner
// component, then move time on with Step, one frame, or Advance, a stretch of seconds. Frames last
// 1/60 s here, so Advance(0.1) is 6 frames. The steps leave counters or frame numbers behind,
// which are checked once the frames have run.
class RoutineTest : public ::testing::Test {
protected:
    World world;
    // The initializer uses world, so this member must stay declared after it.
    Component& owner = world.scene.CreateNode("owner").AddComponent<Component>();
    // Negative means not resumed yet; the wait loop and the pause test both go by the sign.
    std::int64_t resumedAt = -1;
    void Mark() { resumedAt = world.clock.Frame(); }
};

struct WaitCase {
    double seconds;
    std::int64_t frame;  // started in frame 1, resumes in this frame
};

class RoutineWaitTest : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

// Wait 0.02 shows the rounding: frame 2 ends 0.0167 s after the start, too early, and frame 3 ends
// 0.033 s after it, so the routine resumes in 3.
TEST_P(RoutineWaitTest, ResumesInTheFirstFrameWhoseTimeHasPassedTheWait) {
    world.Step();  // frame 1
    world.routines.Start(&owner, Routine().Wait(GetParam().seconds).Then([this] { Mark(); }));
    for (int i = 0; i < 30 && resumedAt < 0; ++i) world.Step();
    EXPECT_EQ(resumedAt, GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(Waits, RoutineWaitTest,
                         ::testing::Values(WaitCase{0.0, 2}, WaitCase{0.001, 2}, WaitCase{1.0 / 60.0, 2},
                                           WaitCase{0.02, 3}, WaitCase{0.1, 7}, WaitCase{0.2, 13}),
                         [](const auto& info) { return "resumesInFrame" + std::to_string(info.param.frame) + "_" +
                                                       std::to_string(info.index); });

TEST_F(RoutineTest, StepsUpToTheFirstWaitRunInsideStart) {
    int calls = 0;
    world.routines.Start(&owner, Routine().Then([&] { ++calls; }).Wait(0.1).Then([&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    world.Advance(0.2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(world.routines.Count(), 0u);
}

TEST_F(RoutineTest, EndsSilentlyWithItsOwner) {
    bool resumed = false;
    world.routines.Start(&owner, Routine().Wait(0.1).Then([&] { resumed = true; }));
    world.Step();
    // Only two frames of the 0.1 s wait have passed when the owner goes, so the step is still
    // pending.
    world.Destroy(&owner.node());
    world.Advance(0.5);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(world.routines.Count(), 0u);
}

TEST_F(RoutineTest, StopEndsOneRoutineAndLeavesTheOthers) {
    int a = 0;
    int b = 0;
    const RoutineId first = world.routines.Start(&owner, Routine().Wait(0.05).Then([&] { ++a; }));
    world.routines.Start(&owner, Routine().Wait(0.05).Then([&] { ++b; }));
    // Both routines share an owner and a wait, so b reaching 1 shows that Stop goes by the id
    // alone.
    world.routines.Stop(first);
    world.Advance(0.1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST_F(RoutineTest, WaitFramesCountsFramesAndARoutineStartedInAStepRunsFromTheNextFrame) {
    std::vector<std::int64_t> frames;
    world.routines.Start(&owner, Routine().WaitFrames(2).Then([&] {
        frames.push_back(world.clock.Frame());
        world.routines.Start(&owner, Routine().Wait(0.0).Then([&] { frames.push_back(world.clock.Frame()); }));
    }));
    world.Advance(0.2);
    EXPECT_EQ(frames, (std::vector<std::int64_t>{2, 3}));
}

// A paused game: frames run, but no game time passes in them, so waits and tweens stand still and
// go on from where they stood when time runs again.
TEST_F(RoutineTest, APausedClockHoldsRoutinesAndTweensWhereTheyAre) {
    Node& mover = world.scene.CreateNode("mover");
    world.tweens.Move(mover, {1.0f, 0.0f, 0.0f}, 0.5f).SetEase(Ease::Linear);
    world.routines.Start(&owner, Routine().Wait(0.25).Then([this] { Mark(); }));
    world.Advance(0.1);  // 6 frames
    world.clock.timeScale = 0.0f;
    // A linear move of 1 unit in 0.5 s has covered 0.1 / 0.5 = 0.2.
    const float x = mover.Position().x;
    EXPECT_NEAR(x, 0.2f, 1e-5f);
    for (int i = 0; i < 120; ++i) world.Step();
    EXPECT_EQ(world.clock.Time(), 0.1) << "frames ran, time stood";
    EXPECT_EQ(world.clock.DeltaTime(), 0.0f);
    EXPECT_EQ(mover.Position().x, x);
    EXPECT_LT(resumedAt, 0);
    world.clock.timeScale = 1.0f;
    world.Advance(0.15);
    EXPECT_EQ(resumedAt, world.clock.Frame()) << "the wait's last 0.15 s ran after the pause";
    EXPECT_NEAR(mover.Position().x, 0.5f, 1e-5f);
    EXPECT_EQ(world.clock.Time(), 0.25) << "fixed-step time stays exact across the pause";
}

}  // namespace
