// Sequences through the real frame loop: placement of children, intervals and callbacks, children
// reading their start values when reached, loops, and ending a sequence with its children.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/World.h"

namespace {

using namespace engine;

// Builds sequences on one node, steps the world to chosen frames and compares the values with the
// timeline worked out by hand. Children are created as ordinary tweens and handed to a sequence,
// which from then on decides when each one plays. The moves are linear, so a position tells which
// child is playing and how far it has come. Callbacks write to locals of the test captured by
// reference, which outlive the frames stepped there.
class TweenSequenceTest : public ::testing::Test {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step();
    }
    // Takes no start: the move begins wherever the node is when the sequence reaches it, so the
    // same call gives different distances at different places in a sequence.
    Tween MoveX(float x, float duration) { return tweens.Move(node, Vec3(x, 0, 0), duration).SetEase(Ease::Linear); }
    float X() const { return node.Position().x; }

    World world;
    TweenManager& tweens = world.tweens;
    Node& node = world.scene.CreateNode("basket");
};

TEST_F(TweenSequenceTest, ChildrenReadTheirStartWhenReached) {
    float scale = 1.0f;
    // Both children share this getter and setter, and so the same number. The second must begin
    // from what the first left behind.
    auto get = [&] { return scale; };
    auto set = [&](float v) { scale = v; };
    tweens.Sequence()
        .Append(tweens.To(node.Id(), get, set, 0.95f, 0.3f))
        .Append(tweens.To(node.Id(), get, set, 0.84f, 0.3f));
    // Half of the first child's 18 frames. Out-quad gives 0.75 there, so the scale is 1 - 0.05 *
    // 0.75 = 0.9625.
    Frames(9);
    EXPECT_NEAR(scale, 1.0f - 0.05f * Evaluate(Ease::OutQuad, 0.5f), 1e-4f);
    Frames(9);
    EXPECT_NEAR(scale, 0.95f, 1e-4f);
    // Halfway through the second child: 0.95 - 0.11 * 0.75 = 0.8675. Had it read its start of 1
    // when it was made, this would be 0.88.
    Frames(9);
    EXPECT_NEAR(scale, 0.95f - 0.11f * Evaluate(Ease::OutQuad, 0.5f), 1e-4f);
    Frames(9);
    EXPECT_EQ(scale, 0.84f);
    EXPECT_EQ(tweens.ActiveSequences(), 0);
    EXPECT_EQ(tweens.ActiveTweens(), 0);
}

TEST_F(TweenSequenceTest, IntervalAndCallbackFireOnTheirFrame) {
    std::vector<std::string> events;
    tweens.Sequence()
        .Append(MoveX(1, 0.5f).OnComplete([&] { events.push_back("arrived"); }))
        .AppendInterval(0.5f)
        .AppendCallback([&] { events.push_back("called at " + std::to_string(world.clock.Frame())); })
        .Append(MoveX(3, 0.5f))
        .OnComplete([&] { events.push_back("done at " + std::to_string(world.clock.Frame())); });
    // 0.75 s, between the end of the first move at 0.5 s and the end of the interval at 1.0 s.
    Frames(45);
    EXPECT_EQ(X(), 1.0f);  // waiting out the interval
    Frames(45);
    EXPECT_EQ(X(), 3.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"arrived", "called at 60", "done at 90"}));
}

TEST_F(TweenSequenceTest, JoinAndInsertPlaceChildrenInParallel) {
    float glow = 0.0f;
    Tween seq = tweens.Sequence()
                    .Append(MoveX(2, 1.0f))
                    .Join(tweens.Scale(node, 3.0f, 0.5f).SetEase(Ease::Linear))
                    .Insert(0.25f, tweens.To(node.Id(), [&] { return glow; }, [&](float v) { glow = v; }, 5.0f, 0.5f)
                                       .SetEase(Ease::Linear));
    // The length is the latest end among the children: 1.0 for the move, 0.5 for the joined scale,
    // 0.25 + 0.5 = 0.75 for the inserted one.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
    Frames(14);
    EXPECT_EQ(glow, 0.0f);  // inserted at 0.25 s
    // At 0.5 s the inserted tween has played 0.25 of its 0.5 s, so it is halfway to 5.
    Frames(16);
    EXPECT_NEAR(X(), 1.0f, 1e-4f);
    EXPECT_EQ(node.localScale, Vec3(3.0f));
    EXPECT_NEAR(glow, 2.5f, 1e-4f);
    Frames(30);
    EXPECT_EQ(X(), 2.0f);
    EXPECT_EQ(glow, 5.0f);
}

TEST_F(TweenSequenceTest, ChildrenAreDrivenOnlyByTheirSequence) {
    Tween child = MoveX(1, 1.0f);
    Tween seq = tweens.Sequence().Append(child).SetDelay(0.5f);
    // A child that was also stepped by itself would already be at 29/60 here.
    Frames(29);
    EXPECT_EQ(X(), 0.0f);  // the sequence's delay holds the child too
    Frames(31);
    EXPECT_NEAR(X(), 0.5f, 1e-4f);
    // Elapsed leaves out the delay: 60 frames are one second, less the 0.5 s of waiting.
    EXPECT_NEAR(seq.Elapsed(), 0.5f, 1e-4f);
}

TEST_F(TweenSequenceTest, RestartLoopReplaysChildrenFromTheirRecordedStarts) {
    node.localPosition.x = 1.0f;
    int callbacks = 0;
    tweens.Sequence()
        .Append(MoveX(2, 0.5f))
        .AppendCallback([&] { ++callbacks; })
        .Append(MoveX(4, 0.5f))
        .Insert(0.5f, tweens.Scale(node, 2.0f, 0.5f))
        .SetLoops(2, LoopType::Restart);
    // The second move is 29 of 30 frames in: 2 + 2 * 29/30 = 3.93.
    Frames(59);
    EXPECT_GT(X(), 3.9f);
    // Time 1.0 s counts as the start of the second loop, not as the end of the first, so 4 itself
    // is not seen here.
    world.Step();
    EXPECT_NEAR(X(), 1.0f, 1e-4f);  // the second loop starts over
    EXPECT_EQ(node.localScale, Vec3(1.0f));  // and so does a child that comes later in it
    Frames(15);
    EXPECT_NEAR(X(), 1.5f, 1e-4f);  // from 1 again, not from 4
    Frames(45);
    EXPECT_EQ(X(), 4.0f);
    EXPECT_EQ(node.localScale, Vec3(2.0f));
    EXPECT_EQ(callbacks, 2);
}

TEST_F(TweenSequenceTest, YoyoSequencePlaysBackThroughItsChildren) {
    int done = 0;
    tweens.Sequence()
        .Append(MoveX(2, 0.5f))
        .Append(MoveX(4, 0.5f))
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete([&] { ++done; });
    // The way back has lasted 0.25 s, which puts the sequence at 0.75 s, halfway through the
    // second child. At frame 105 it is at 0.25 s, halfway through the first.
    Frames(75);
    EXPECT_NEAR(X(), 3.0f, 1e-4f);
    Frames(30);
    EXPECT_NEAR(X(), 1.0f, 1e-4f);
    Frames(15);
    EXPECT_EQ(X(), 0.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenSequenceTest, EndlessSequenceKeepsLoopingAndCallingBack) {
    int callbacks = 0;
    int done = 0;
    Tween seq = tweens.Sequence()
                    .Append(MoveX(1, 0.25f))
                    .AppendCallback([&] { ++callbacks; })
                    .SetLoops(-1)
                    .OnComplete([&] { ++done; });
    // A loop lasts 0.25 s, or 15 frames, so these are 20 loops. The callback sits at the very end
    // of the loop and must still fire once in each.
    Frames(15 * 20);
    EXPECT_EQ(callbacks, 20);
    EXPECT_TRUE(seq.IsActive());
    seq.Kill();
    Frames(30);
    EXPECT_EQ(callbacks, 20);
    EXPECT_EQ(done, 0);
}

TEST_F(TweenSequenceTest, KillingASequenceKillsItsChildren) {
    int childDone = 0;
    Tween child = MoveX(1, 1.0f).OnComplete([&] { ++childDone; });
    Tween seq = tweens.Sequence().Append(child);
    Frames(10);
    seq.Kill();
    EXPECT_FALSE(child.IsActive());
    EXPECT_EQ(tweens.ActiveTweens(), 0);
    Frames(60);
    EXPECT_EQ(childDone, 0);
    // The node stays where the tenth frame put it; killing moves it neither back nor to the end.
    EXPECT_NEAR(X(), 10.0f / 60.0f, 1e-4f);
}

TEST_F(TweenSequenceTest, CompletingASequenceRunsEverythingLeft) {
    std::vector<std::string> events;
    node.localPosition.x = 0.0f;
    tweens.Sequence()
        .Append(MoveX(1, 0.5f))
        .AppendCallback([&] { events.push_back("middle"); })
        .Append(MoveX(2, 0.5f).OnComplete([&] { events.push_back("second"); }))
        .SetTarget(node.Id())
        .OnComplete([&] { events.push_back("sequence"); });
    Frames(10);
    // Only the sequence is counted, although its children have the same node as their target.
    EXPECT_EQ(tweens.Complete(node.Id()), 1);
    EXPECT_EQ(X(), 2.0f);
    // What is left runs in timeline order, and the sequence's own callback comes last.
    EXPECT_EQ(events, (std::vector<std::string>{"middle", "second", "sequence"}));
    EXPECT_EQ(tweens.ActiveTweens(), 0);
}

TEST_F(TweenSequenceTest, ChildWithADestroyedTargetDropsOutAndTheRestGoesOn) {
    Node& other = world.scene.CreateNode("crate");
    bool called = false;
    int childUpdates = 0;
    tweens.Sequence()
        .Append(tweens.Move(other, Vec3(5, 0, 0), 1.0f).OnUpdate([&] { ++childUpdates; }))
        .Join(MoveX(1, 1.0f))
        .AppendCallback([&] { called = true; });
    Frames(10);
    world.DestroyImmediate(&other);
    const int updatesBefore = childUpdates;
    // Reaches 1.0 s, where the callback is placed; the lost child must not shorten or hold up the
    // timeline.
    Frames(50);
    EXPECT_EQ(childUpdates, updatesBefore);
    EXPECT_EQ(X(), 1.0f);
    EXPECT_TRUE(called);
}

TEST_F(TweenSequenceTest, NestedSequencePlaysInsideItsParent) {
    int inner = 0;
    // One second long: out to 1, a callback at 0.5 s, and back to 0.
    Tween child = tweens.Sequence().Append(MoveX(1, 0.5f)).AppendCallback([&] { ++inner; }).Append(MoveX(0, 0.5f));
    tweens.Sequence().AppendInterval(0.5f).Append(child).SetLoops(2);
    // The parent has spent 0.5 s on its interval, so the child is at 0.5 s, exactly at its
    // callback.
    Frames(60);
    EXPECT_NEAR(X(), 1.0f, 1e-4f);
    EXPECT_EQ(inner, 1);
    // A parent loop lasts 0.5 + 1.0 = 1.5 s, or 90 frames, so this is where the second loop
    // starts.
    Frames(30);
    EXPECT_EQ(X(), 0.0f);
    EXPECT_EQ(inner, 1);  // restarting rewinds without calling back
    Frames(90);
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(X(), 0.0f);
    EXPECT_EQ(tweens.ActiveSequences(), 0);
}

}  // namespace
