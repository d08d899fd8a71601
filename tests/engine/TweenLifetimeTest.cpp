// How tweens end: completed, killed, or silently with their target; handles that outlive their
// tween or their world; pools that fill up; game code that ends tweens from inside callbacks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/World.h"

namespace {

using namespace engine;

// Runs tweens in a real World and checks what remains once they have ended. The fixture-based
// tests start tweens through the manager, step some frames, then end them by target id, by handle,
// by destroying the target or from inside a callback. Many then step on past the normal end, so
// that a tween that wrongly survived would show itself by moving the node or raising a count. The
// two counters belong to the fixture and are raised by the lambdas that Counted attaches, so they
// describe one tween as long as a test calls Counted once.
class TweenLifetimeTest : public ::testing::Test {
protected:
    // A Step without an argument advances 1/60 s, so n frames are n/60 s: 15 frames take a
    // one-second tween a quarter of the way.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step();
    }
    // A linear one-second move of `n` from x = 0 to x = 1, counting its callbacks.
    Tween Counted(Node& n) {
        // From 0 to 1 in one second at a linear ease, x equals the seconds played, so a test can
        // read the progress straight from the position.
        n.localPosition = Vec3(0.0f);
        return tweens.Move(n, Vec3(1, 0, 0), 1.0f)
            .SetEase(Ease::Linear)
            .OnUpdate([this] { ++updates; })
            .OnComplete([this] { ++completions; });
    }

    // Must stay above `tweens` and `node`: members are initialised in the order they are declared,
    // and both of those are initialised from the world.
    World world;
    TweenManager& tweens = world.tweens;
    Node& node = world.scene.CreateNode("melon");
    int updates = 0;
    int completions = 0;
};

// ---- Complete and kill ------------------------------------------------------------------------

TEST_F(TweenLifetimeTest, CompleteByTargetJumpsToTheEndAndRunsCallbacksOnce) {
    Counted(node);
    Tween other = tweens.Scale(node, 2.0f, 1.0f);
    Frames(15);
    // The return value counts the tweens that were ended. The move and the scale both have this
    // node as their target, hence 2.
    EXPECT_EQ(tweens.Complete(node.Id()), 2);
    EXPECT_EQ(node.Position(), Vec3(1, 0, 0));
    EXPECT_EQ(node.localScale, Vec3(2.0f));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(other.IsActive());
    // Taken after Complete, so the test leaves open how often completing calls the update callback
    // itself and only demands that no call follows.
    const int updatesAtComplete = updates;
    Frames(10);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(updates, updatesAtComplete);
    EXPECT_EQ(tweens.ActiveTweens(), 0);
}

TEST_F(TweenLifetimeTest, KillByTargetStopsWhereItIsWithoutCallbacks) {
    Counted(node);
    Frames(15);
    // Read before the kill and compared exactly afterwards, so even a small snap on Kill, or one
    // more step, would fail the test. The value is 15/60 = 0.25.
    const Vec3 where = node.Position();
    EXPECT_EQ(tweens.Kill(node.Id()), 1);
    const int updatesAtKill = updates;
    Frames(60);
    EXPECT_EQ(node.Position(), where);
    EXPECT_NEAR(where.x, 0.25f, 1e-4f);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(updates, updatesAtKill);
}

TEST_F(TweenLifetimeTest, ByTargetLeavesOtherTargetsAlone) {
    Node& other = world.scene.CreateNode("lemon");
    Counted(node);
    Tween theirs = tweens.Move(other, Vec3(0, 1, 0), 1.0f);
    Frames(5);
    EXPECT_EQ(tweens.Kill(node.Id()), 1);
    // The tween killed one line earlier can no longer be found by its target, so nothing is left
    // to complete and the count is 0.
    EXPECT_EQ(tweens.Complete(node.Id()), 0);
    EXPECT_TRUE(theirs.IsActive());
}

TEST_F(TweenLifetimeTest, HandleCompleteAndKillEndOnlyThatTween) {
    Node& other = world.scene.CreateNode("lemon");
    Tween a = Counted(node);
    Tween b = tweens.Move(other, Vec3(0, 3, 0), 1.0f).SetEase(Ease::Linear);
    // Half a second: the killed tween must stay at 3 * 0.5 = 1.5 on y, while the completed one
    // jumps from 0.5 to its end.
    Frames(30);
    a.Complete();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(node.Position(), Vec3(1, 0, 0));
    b.Kill();
    EXPECT_FALSE(b.IsActive());
    EXPECT_NEAR(other.Position().y, 1.5f, 1e-4f);
    // An ended handle does nothing any more.
    a.Complete();
    a.Kill();
    EXPECT_EQ(completions, 1);
}

// One endless tween, stopped after `frames`. The loop it is in is the whole part of frames / 60,
// because each loop lasts one second.
struct EndlessCase {
    LoopType type;
    int frames;
    float expectedX;  // the end of the loop it was in
};

class CompleteEndless : public TweenLifetimeTest, public ::testing::WithParamInterface<EndlessCase> {};

TEST_P(CompleteEndless, EndsAtTheEndOfItsCurrentLoop) {
    const EndlessCase& c = GetParam();
    // A loop count of -1 never ends by itself.
    Counted(node).SetLoops(-1, c.type);
    Frames(c.frames);
    EXPECT_EQ(completions, 0);
    // There is no last loop to jump to, so Complete takes the end of the running one. 130 frames
    // are 2.17 s, in loop 2, which a yoyo plays forward to 1; 100 frames are 1.67 s, in loop 1,
    // which it plays back to 0.
    EXPECT_EQ(tweens.Complete(node.Id()), 1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(node.Position().x, c.expectedX);
    Frames(30);
    EXPECT_EQ(node.Position().x, c.expectedX);
}

INSTANTIATE_TEST_SUITE_P(Tween, CompleteEndless,
                         ::testing::Values(EndlessCase{LoopType::Restart, 130, 1.0f},
                                           EndlessCase{LoopType::Yoyo, 130, 1.0f},    // loop 2: forward
                                           EndlessCase{LoopType::Yoyo, 100, 0.0f}),  // loop 1: back
                         [](const auto& info) {
                             return std::string(info.param.type == LoopType::Yoyo ? "Yoyo" : "Restart") + "After" +
                                    std::to_string(info.param.frames) + "Frames";
                         });

TEST_F(TweenLifetimeTest, CompleteDuringTheDelayStillReadsTheStart) {
    node.localPosition = Vec3(4, 0, 0);
    tweens.Move(node, Vec3(6, 0, 0), 1.0f).SetDelay(2.0f).SetLoops(2, LoopType::Yoyo);
    // Only 0.05 s of the two-second delay has passed, so the tween has not played and has no start
    // value yet. Complete has to read x = 4 first, or the way back would end somewhere else.
    Frames(3);
    EXPECT_EQ(tweens.Complete(node.Id()), 1);
    EXPECT_EQ(node.Position(), Vec3(4, 0, 0));  // an even yoyo ends where it started
}

// ---- Destroyed targets ------------------------------------------------------------------------

TEST_F(TweenLifetimeTest, DestroyedTargetEndsSilently) {
    Tween t = Counted(node);
    Frames(10);
    const int updatesBefore = updates;
    // The node is gone from here on, so the checks below use only the handle, the counters and the
    // manager.
    world.DestroyImmediate(&node);
    Frames(60);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(updates, updatesBefore);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens.ActiveTweens(), 0);
}

// The same with no update callback, the way most of the game's moves and scales run.
class DestroyedTargetOfAPlainTween : public TweenLifetimeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DestroyedTargetOfAPlainTween, EndsSilently) {
    const bool deferred = GetParam();
    node.localPosition = Vec3(0.0f);
    Tween t = tweens.Move(node, Vec3(1, 0, 0), 1.0f).SetEase(Ease::Linear).OnComplete([this] { ++completions; });
    // A tween on another node, still playing at frame 12, shows that only the tween of the
    // destroyed target is dropped.
    Tween other = tweens.Scale(world.scene.CreateNode("lemon"), 2.0f, 1.0f);
    Frames(10);
    if (deferred)
        world.Destroy(&node);
    else
        world.DestroyImmediate(&node);
    // Two frames suit both parameters: a deferred destroy takes effect at the end of the first,
    // and the second runs without the node.
    Frames(2);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(other.IsActive());
    EXPECT_EQ(tweens.ActiveTweens(), 1);
    // 72 frames in all, more than the one-second duration, so a tween that had survived would have
    // completed by now.
    Frames(60);
    EXPECT_EQ(completions, 0);
}

// The lambda turns the parameter into a readable suffix for the test name; gtest requires these to
// be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Tween, DestroyedTargetOfAPlainTween, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Deferred" : "Immediate"); });

TEST_F(TweenLifetimeTest, DeferredDestroyEndsTheTweenAfterThatFrame) {
    Tween t = Counted(node);
    Frames(10);
    world.Destroy(&node);
    world.Step();  // the node goes at the end of this frame
    world.Step();
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completions, 0);
    Frames(60);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenLifetimeTest, ValueTweenEndsWithItsTarget) {
    // Getter and setter each hold a copy of this pointer, so its use count tells whether the
    // manager still keeps them.
    auto volume = std::make_shared<float>(0.0f);
    int sets = 0;
    tweens
        .To(
            node.Id(), [volume] { return *volume; },
            [volume, &sets](float v) {
                *volume = v;
                ++sets;
            },
            1.0f, 1.0f)
        .OnComplete([this] { ++completions; });
    Frames(5);
    world.DestroyImmediate(&node);
    const int setsBefore = sets;
    Frames(60);
    EXPECT_EQ(sets, setsBefore);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(volume.use_count(), 1);  // the tween's callables are gone
}

TEST_F(TweenLifetimeTest, RetargetedTweenFollowsItsNewTarget) {
    Node& owner = world.scene.CreateNode("stall");
    Tween t = Counted(node).SetTarget(owner.Id());
    Frames(5);
    // SetTarget replaces the old target and does not add a second one, so the moved node's id no
    // longer finds the tween.
    EXPECT_EQ(tweens.Kill(node.Id()), 0);
    world.DestroyImmediate(&owner);
    world.Step();
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completions, 0);
}

// An empty component, needed only because it has an id that is not a node's.
class Stall : public Component {};

TEST_F(TweenLifetimeTest, TweenRetargetedWhilePlayingMovesItsNodeAndEndsWithItsNewTarget) {
    node.localPosition = Vec3(0.0f);
    Tween t = tweens.Move(node, Vec3(6, 0, 0), 1.0f).SetEase(Ease::Linear);
    Frames(10);
    Node& owner = world.scene.CreateNode("stall");
    Stall& stall = owner.AddComponent<Stall>();
    t.SetTarget(stall.Id());  // not a node: the tween still moves its own
    Frames(10);
    // 20 frames at 6 units a second give 2.0, so the retargeting at frame 10 neither restarted nor
    // paused the move.
    EXPECT_NEAR(node.Position().x, 2.0f, 1e-4f);
    EXPECT_EQ(tweens.Kill(node.Id()), 0);
    // Only the component is destroyed; its node and the moved node both live on, and that is
    // enough to end the tween.
    world.DestroyImmediate(&stall);
    world.Step();
    EXPECT_FALSE(t.IsActive());
    EXPECT_NEAR(node.Position().x, 2.0f, 1e-4f);
}

TEST_F(TweenLifetimeTest, UpdateCallbackGivenWhilePlayingRunsEveryFrameAfter) {
    Tween t = tweens.Move(node, Vec3(1, 0, 0), 1.0f);
    Frames(10);
    t.OnUpdate([this] { ++updates; });
    Frames(5);
    // Exactly the five frames after the callback was attached; the ten before it are not made up
    // for.
    EXPECT_EQ(updates, 5);
}

// ---- Handles and pools ------------------------------------------------------------------------

TEST_F(TweenLifetimeTest, StaleHandleNeverReachesTheTweenInItsSlot) {
    Tween old = tweens.Move(node, Vec3(1, 0, 0), 1.0f);
    old.Kill();
    // Made straight after the kill, so that it can take the slot the old handle still refers to.
    Tween fresh = tweens.Scale(node, 3.0f, 1.0f);
    EXPECT_FALSE(old.IsActive());
    old.Kill();
    // If this reached the new tween, the delay would keep it from finishing within the 60 frames
    // below.
    old.SetDelay(5.0f);
    EXPECT_TRUE(fresh.IsActive());
    Frames(60);
    EXPECT_EQ(node.localScale, Vec3(3.0f));
}

TEST(TweenHandle, OutlivesItsWorld) {
    Tween kept;
    Tween fromOldWorld;
    {
        // Destroyed with its tweens at the end of this block, while the handle declared outside
        // lives on.
        auto first = std::make_unique<World>();
        Node& n = first->scene.CreateNode("plum");
        fromOldWorld = first->tweens.Move(n, Vec3(1, 0, 0), 1.0f);
        EXPECT_TRUE(fromOldWorld.IsActive());
    }
    // Most likely at the old world's address: the handle must still not reach the new tweens.
    auto second = std::make_unique<World>();
    Node& n = second->scene.CreateNode("plum");
    kept = second->tweens.Move(n, Vec3(1, 0, 0), 1.0f);
    EXPECT_FALSE(fromOldWorld.IsActive());
    fromOldWorld.Kill();
    fromOldWorld.Complete();
    EXPECT_TRUE(kept.IsActive());
    EXPECT_FALSE(Tween().IsActive());
}

TEST_F(TweenLifetimeTest, PoolsStartAtTheirDefaultsAndGrowWhenFull) {
    EXPECT_EQ(tweens.TweenCapacity(), TweenManager::kDefaultTweens);
    EXPECT_EQ(tweens.SequenceCapacity(), TweenManager::kDefaultSequences);
    std::vector<Node*> nodes;
    // 1500 moves and the 200 scales below make 1700 tweens. A child of a sequence still counts as
    // an active tween, and the sequences are counted separately.
    for (int i = 0; i < 1500; ++i) {
        Node& n = world.scene.CreateNode("pea");
        nodes.push_back(&n);
        tweens.Move(n, Vec3(static_cast<float>(i), 1, 0), 0.5f);
    }
    for (int i = 0; i < 200; ++i) tweens.Sequence().Append(tweens.Scale(*nodes[static_cast<std::size_t>(i)], 2.0f, 0.5f));
    EXPECT_EQ(tweens.ActiveTweens(), 1700);
    EXPECT_EQ(tweens.ActiveSequences(), 200);
    EXPECT_GE(tweens.TweenCapacity(), 1700);
    EXPECT_GE(tweens.SequenceCapacity(), 200);
    Frames(30);
    // Samples indices 0, 149, ... 1490. Every node has its own end x, so a tween mixed up with
    // another while the pool grew would leave its node in the wrong place.
    for (std::size_t i = 0; i < nodes.size(); i += 149)
        EXPECT_EQ(nodes[i]->Position(), Vec3(static_cast<float>(i), 1, 0));
    EXPECT_EQ(nodes[199]->localScale, Vec3(2.0f));
    EXPECT_EQ(tweens.ActiveTweens(), 0);
    EXPECT_EQ(tweens.ActiveSequences(), 0);
}

// Many tweens end at once and make room; those that go on keep their handles, their values and
// their order, and tweens made afterwards come after them.
TEST_F(TweenLifetimeTest, EndedTweensMakeRoomWithoutDisturbingTheRest) {
    for (int i = 0; i < 12; ++i) tweens.Scale(world.scene.CreateNode("pea"), 2.0f, 0.1f);
    std::vector<std::string> order;
    std::vector<Node*> movers;
    std::vector<Tween> longs;
    for (int i = 0; i < 5; ++i) {
        Node& n = world.scene.CreateNode("bean");
        movers.push_back(&n);
        longs.push_back(tweens.Move(n, Vec3(static_cast<float>(i), 1, 0), 1.0f).SetEase(Ease::Linear).OnComplete([&order, i] {
            order.push_back("long " + std::to_string(i));
        }));
    }
    Frames(10);
    // The twelve short scales took 0.1 s, or 6 frames, and have ended; only the five long moves
    // are left.
    EXPECT_EQ(tweens.ActiveTweens(), 5);
    for (int i = 0; i < 3; ++i)
        tweens.Scale(world.scene.CreateNode("leek"), 3.0f, 50.0f / 60.0f).OnComplete([&order, i] {
            order.push_back("late " + std::to_string(i));
        });
    longs[2].Kill();
    const Vec3 stopped = movers[2]->Position();
    // A handle made before the short tweens went must still reach its own tween: 10/60 s played,
    // and x at 3 * 1/6 = 0.5.
    EXPECT_NEAR(longs[3].Elapsed(), 10.0f / 60.0f, 1e-5f);
    EXPECT_NEAR(movers[3]->Position().x, 3.0f / 6.0f, 1e-4f);
    // Brings the long moves to frame 59 of 60 and the late scales, made at frame 10, to 49 of 50.
    Frames(49);
    EXPECT_TRUE(order.empty());
    world.Step();  // every survivor ends in this one frame, in the order it was made
    EXPECT_EQ(order, (std::vector<std::string>{"long 0", "long 1", "long 3", "long 4", "late 0", "late 1", "late 2"}));
    EXPECT_EQ(movers[2]->Position(), stopped);
    EXPECT_EQ(movers[4]->Position(), Vec3(4, 1, 0));
    EXPECT_EQ(tweens.ActiveTweens(), 0);
}

// A completion that makes more tweens than the list has room for, while the update is partway
// through it: the rest of the list is still stepped that frame, the new ones from the next.
TEST_F(TweenLifetimeTest, CallbackOutgrowingTheListMidUpdate) {
    constexpr int kOthers = 1100;
    constexpr int kMade = 1000;
    std::vector<Node*> others;
    std::vector<Node*> made;
    std::vector<Tween> madeTweens;
    // The nodes exist before the first frame, so the callback below adds tweens and nothing else.
    for (int i = 0; i < kOthers; ++i) others.push_back(&world.scene.CreateNode("pea"));
    for (int i = 0; i < kMade; ++i) made.push_back(&world.scene.CreateNode("bean"));
    // Made before the others so that it is stepped before them: on frame 3 its callback enlarges
    // the list while they are all still waiting for their step.
    tweens.Scale(node, 2.0f, 3.0f / 60.0f).OnComplete([&] {
        for (Node* n : made) madeTweens.push_back(tweens.LocalMove(*n, Vec3(0, 1, 0), 1.0f).SetEase(Ease::Linear));
    });
    for (Node* n : others) tweens.LocalMove(*n, Vec3(1, 0, 0), 1.0f).SetEase(Ease::Linear);
    Frames(3);
    ASSERT_EQ(madeTweens.size(), static_cast<std::size_t>(kMade));
    EXPECT_EQ(tweens.ActiveTweens(), kOthers + kMade);
    // 3/60 means that the others got their third step although the list grew just before it; 2/60
    // would mean they were skipped.
    EXPECT_NEAR(others.back()->localPosition.x, 3.0f / 60.0f, 1e-5f);
    EXPECT_EQ(made.back()->localPosition, Vec3(0.0f));
    world.Step();
    EXPECT_NEAR(others.back()->localPosition.x, 4.0f / 60.0f, 1e-5f);
    EXPECT_NEAR(made.front()->localPosition.y, 1.0f / 60.0f, 1e-5f);
    EXPECT_NEAR(made.back()->localPosition.y, 1.0f / 60.0f, 1e-5f);
    Frames(60);
    EXPECT_EQ(made.back()->localPosition, Vec3(0, 1, 0));
    EXPECT_EQ(tweens.ActiveTweens(), 0);
}

TEST_F(TweenLifetimeTest, SetCapacityReservesMore) {
    tweens.SetCapacity(3000, 400);
    EXPECT_EQ(tweens.TweenCapacity(), 3000);
    EXPECT_EQ(tweens.SequenceCapacity(), 400);
}

// ---- Game code ending tweens from inside callbacks --------------------------------------------

TEST_F(TweenLifetimeTest, TweenKillsItselfFromItsOwnUpdate) {
    // Declared on its own so that the lambda can capture it by reference. The callback first runs
    // in a later Step, when the handle has been assigned.
    Tween self;
    self = tweens.Move(node, Vec3(1, 0, 0), 1.0f).OnUpdate([&] {
        ++updates;
        if (updates == 3) self.Kill();
    });
    Frames(10);
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(self.IsActive());
}

TEST_F(TweenLifetimeTest, CompletingOwnTargetFromInsideACallback) {
    Node& other = world.scene.CreateNode("lemon");
    Counted(node);
    int otherCompletions = 0;
    tweens.Move(other, Vec3(0, 1, 0), 1.0f)
        .OnUpdate([&] {
            if (world.clock.Frame() == 5) tweens.Complete(other.Id());  // its own tween, mid-step
            if (world.clock.Frame() == 6) tweens.Complete(node.Id());   // another target's
        })
        .OnComplete([&] { ++otherCompletions; });
    // Goes past frame 6, on which the second branch would run if the tween were still being
    // updated.
    Frames(10);
    EXPECT_EQ(otherCompletions, 1);
    EXPECT_EQ(other.Position(), Vec3(0, 1, 0));
    EXPECT_EQ(completions, 0);  // `other` had ended before frame 6
    // The untouched tween on `node` then reaches its end by itself.
    Frames(60);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenLifetimeTest, KillAllFromACallbackEndsEverythingSafely) {
    Node& other = world.scene.CreateNode("lemon");
    tweens.Move(other, Vec3(0, 1, 0), 1.0f).OnUpdate([&] { tweens.KillAll(); });
    Counted(node);
    world.Step();
    EXPECT_EQ(tweens.ActiveTweens(), 0);
    // The counted tween was made second, so it was killed in the same frame before its turn came.
    EXPECT_EQ(updates, 0);
    Frames(5);
    EXPECT_EQ(completions, 0);
}

}  // namespace
