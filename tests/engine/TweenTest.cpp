// Tweens through the real frame loop: eases, frame timing, delays, loops and every kind of tween.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/World.h"

namespace {

using namespace engine;

// Checks the values that tweens write, frame by frame, against results worked out by hand. The
// ease functions are tested directly from a table; the other tests start a tween on the fixture's
// World, step it, and read the node or the captured variable. Where a rule has many cases, a
// struct holds one row and a parameterised test plays it. Values on the way are compared with a
// tolerance, while several tests demand exact equality at the end, because a finished tween must
// leave precisely the value it was asked for.
class TweenTest : public ::testing::Test {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step();
    }
    // The angle in degrees between two rotations.
    static float AngleBetween(const Quat& a, const Quat& b) {
        // A quaternion and its negative stand for the same rotation, hence the absolute value.
        // Rounding can push the dot product just above 1, where acos would return NaN, hence the
        // limit.
        const float d = std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))));
        // The dot product is the cosine of half the angle, so the result is doubled: 0.7071 gives
        // 2 * 45 = 90 degrees.
        return 2.0f * std::acos(d) * kRadToDeg;
    }

    World world;
    TweenManager& tweens = world.tweens;
    Node& node = world.scene.CreateNode("crate");
};

// ---- Eases ------------------------------------------------------------------------------------

struct EaseCase {
    Ease ease;
    float t;
    // For example out-quad at 0.5 is 1 - 0.5 * 0.5 = 0.75, and in-out-quad at 0.25 is 2 * 0.25 *
    // 0.25 = 0.125.
    float expected;
};

// Evaluate is a plain function, so this suite does without the world of the main fixture.
class EaseTable : public ::testing::TestWithParam<EaseCase> {};

// "OutBackAt50": the ease and t in hundredths.
std::string EaseCaseName(const ::testing::TestParamInfo<EaseCase>& info) {
    static constexpr const char* kNames[] = {"Linear", "OutQuad", "InOutQuad", "InBack", "OutBack"};
    static_assert(std::size(kNames) == static_cast<std::size_t>(Ease::OutBack) + 1);
    return std::string(kNames[static_cast<std::size_t>(info.param.ease)]) + "At" +
           std::to_string(static_cast<int>(std::lround(info.param.t * 100.0f)));
}

TEST_P(EaseTable, ValueAt) {
    const EaseCase& c = GetParam();
    // The tolerance is tight enough to check the back eases: in(0.5) = 0.3376975 - 0.425395 =
    // -0.0876975, below zero because the ease first pulls back.
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-6f);
}

// Back eases: c1 = 1.70158, c3 = c1 + 1; in(0.5) = c3/8 - c1/4, out(0.5) = 1 - c3/8 + c1/4.
INSTANTIATE_TEST_SUITE_P(Tween, EaseTable,
                         ::testing::Values(EaseCase{Ease::Linear, 0.0f, 0.0f}, EaseCase{Ease::Linear, 0.5f, 0.5f},
                                           EaseCase{Ease::Linear, 1.0f, 1.0f}, EaseCase{Ease::OutQuad, 0.0f, 0.0f},
                                           EaseCase{Ease::OutQuad, 0.5f, 0.75f}, EaseCase{Ease::OutQuad, 1.0f, 1.0f},
                                           EaseCase{Ease::InOutQuad, 0.0f, 0.0f},
                                           EaseCase{Ease::InOutQuad, 0.5f, 0.5f},
                                           EaseCase{Ease::InOutQuad, 0.25f, 0.125f},
                                           EaseCase{Ease::InOutQuad, 1.0f, 1.0f}, EaseCase{Ease::InBack, 0.0f, 0.0f},
                                           EaseCase{Ease::InBack, 0.5f, -0.0876975f},
                                           EaseCase{Ease::InBack, 1.0f, 1.0f}, EaseCase{Ease::OutBack, 0.0f, 0.0f},
                                           EaseCase{Ease::OutBack, 0.5f, 1.0876975f},
                                           EaseCase{Ease::OutBack, 1.0f, 1.0f}),
                         EaseCaseName);

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    tweens.Move(node, Vec3(1, 0, 0), 1.0f);
    // Halfway in time; a linear move would be at 0.5 and not at 0.75.
    Frames(30);
    EXPECT_NEAR(node.Position().x, 0.75f, 1e-4f);
}

// ---- Frames, delays, start values -------------------------------------------------------------

class SpawnsTween : public Component {
public:
    Tween made;

protected:
    void Update() override {
        // Makes one tween only: while it plays the handle is active, and once it has moved the
        // node x is no longer 0.
        if (!made.IsActive() && node().localPosition.x == 0.0f)
            made = world().tweens.Move(node(), Vec3(60, 0, 0), 1.0f).SetEase(Ease::Linear);
    }
};

TEST_F(TweenTest, TweenMadeInUpdateStepsInThatFrame) {
    auto& spawner = node.AddComponent<SpawnsTween>();
    // Component updates come before the tween update within a step, so the new tween gets its
    // first 1/60 s at once.
    world.Step();
    ASSERT_TRUE(spawner.made.IsActive());
    EXPECT_NEAR(node.Position().x, 1.0f, 1e-4f);  // one frame of 60 units a second
}

TEST_F(TweenTest, TweenMadeInTweenCallbackStartsNextUpdate) {
    Tween second;
    // Half a second is 30 frames, so this runs inside the tween update of frame 30.
    tweens.Move(node, Vec3(1, 0, 0), 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        second = tweens.Move(node, Vec3(1, 6, 0), 1.0f).SetEase(Ease::Linear);
    });
    Frames(30);
    ASSERT_TRUE(second.IsActive());
    EXPECT_EQ(node.Position(), Vec3(1, 0, 0));  // created during the update: not stepped yet
    world.Step();
    // One frame of 6 units a second is 0.1.
    EXPECT_NEAR(node.Position().y, 0.1f, 1e-4f);
}

TEST_F(TweenTest, DelayReadsStartValueWhenItStartsAndPassesOnTheRest) {
    Tween t = tweens.Move(node, Vec3(10, 0, 0), 1.0f).SetEase(Ease::Linear).SetDelay(0.25f);
    // These two steps have their own lengths: 0.1 s and 0.25 s add up to 0.35 s, which is 0.1 s
    // more than the delay.
    world.Step(0.1);
    node.localPosition.x = 5.0f;  // moved by the game while the tween waits
    world.Step(0.25);             // 0.1 s of this step lies past the delay
    // The start is 5, read after the game's change, so a tenth of the way to 10 is 5.5. A start of
    // 0 read at creation would give 1.0.
    EXPECT_NEAR(node.Position().x, 5.0f + 5.0f * 0.1f, 1e-4f);
    EXPECT_NEAR(t.Elapsed(), 0.1f, 1e-5f);
}

TEST_F(TweenTest, EndsOnItsLastFrameExactlyAtTheEnd) {
    int done = 0;
    tweens.Move(node, Vec3(0.3f, -2, 7), 0.3f).OnComplete([&] { ++done; });
    // 0.3 s is 18 frames, so this stops one short of the end.
    Frames(17);
    EXPECT_EQ(done, 0);
    world.Step();
    EXPECT_EQ(done, 1);
    // Exact although 0.3 has no exact binary form: the last step must write the end value itself
    // and not a sum that comes close to it.
    EXPECT_EQ(node.Position(), Vec3(0.3f, -2, 7));
    Frames(5);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tweens.ActiveTweens(), 0);
}

// ---- Loops ------------------------------------------------------------------------------------

struct LoopCase {
    // One row: the move runs from 2 to 3 in one second per loop. `name` becomes the test's name,
    // so it may hold only letters, digits and underscores.
    const char* name;
    int loops;
    LoopType type;
    int frames;
    float expectedX;
    int expectedCompletions;
};

class LoopTable : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopTable, PositionAndCompletions) {
    const LoopCase& c = GetParam();
    // A start other than 0 keeps a loop that returns to the start apart from one that returns to
    // the origin.
    node.localPosition = Vec3(2, 0, 0);
    int done = 0;
    Tween t = tweens.Move(node, Vec3(3, 0, 0), 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
        ++done;
    });
    Frames(c.frames);
    // At 105 frames, 0.75 s into loop 1, a restart gives 2.75 and a yoyo, on its way back, 2.25.
    // At 675 frames the endless yoyo is 0.25 s into loop 11, an odd one that runs backward, so 3 -
    // 0.25 = 2.75.
    EXPECT_NEAR(node.Position().x, c.expectedX, 1e-4f);
    EXPECT_EQ(done, c.expectedCompletions);
    // A tween is active exactly until it completes, so one expected number serves for both checks.
    EXPECT_EQ(t.IsActive(), c.expectedCompletions == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tween, LoopTable,
    ::testing::Values(LoopCase{"RestartReplaysFromTheStart", 2, LoopType::Restart, 105, 2.75f, 0},
                      LoopCase{"RestartEndsAtTheEnd", 2, LoopType::Restart, 125, 3.0f, 1},
                      LoopCase{"YoyoPlaysBack", 2, LoopType::Yoyo, 105, 2.25f, 0},
                      LoopCase{"YoyoEndsAtTheStart", 2, LoopType::Yoyo, 125, 2.0f, 1},
                      LoopCase{"OddYoyoEndsAtTheEnd", 3, LoopType::Yoyo, 200, 3.0f, 1},
                      LoopCase{"EndlessRestartNeverCompletes", -1, LoopType::Restart, 615, 2.25f, 0},
                      LoopCase{"EndlessYoyoNeverCompletes", -1, LoopType::Yoyo, 675, 2.75f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Kinds ------------------------------------------------------------------------------------

TEST_F(TweenTest, MoveIsInWorldSpaceUnderAParent) {
    Node& parent = world.scene.CreateNode("shelf");
    parent.localPosition = Vec3(10, 0, 0);
    parent.localScale = Vec3(2.0f);
    // Offset, scale and turn together make local and world coordinates differ on the way, so a
    // tween that wrote the world target into the local position would miss.
    parent.localRotation = FromEuler(Vec3(0, 90, 0));
    node.SetParent(&parent, false);
    tweens.Move(node, Vec3(0, 4, 0), 1.0f).SetEase(Ease::Linear);
    // Read after the parenting, in world space. A straight world-space move must be at the middle
    // of this point and the end after half its time.
    const Vec3 start = node.Position();
    Frames(30);
    const Vec3 half = node.Position();
    EXPECT_NEAR(glm::distance(half, (start + Vec3(0, 4, 0)) * 0.5f), 0.0f, 1e-4f);
    Frames(30);
    EXPECT_NEAR(glm::distance(node.Position(), Vec3(0, 4, 0)), 0.0f, 1e-4f);
}

TEST_F(TweenTest, LocalMoveAndScaleWorkInLocalSpace) {
    Node& parent = world.scene.CreateNode("shelf");
    parent.localPosition = Vec3(10, 0, 0);
    node.SetParent(&parent, false);
    tweens.LocalMove(node, Vec3(0, 1, 0), 0.5f);
    // Runs beside the move on the same node; the two write different fields and do not disturb
    // each other.
    tweens.Scale(node, 0.5f, 0.5f);
    Frames(30);
    EXPECT_EQ(node.localPosition, Vec3(0, 1, 0));
    EXPECT_EQ(node.Position(), Vec3(10, 1, 0));
    EXPECT_EQ(node.localScale, Vec3(0.5f));
}

TEST_F(TweenTest, MoveYLeavesTheOtherAxesToTheGame) {
    tweens.MoveY(node, 3.0f, 1.0f).SetEase(Ease::Linear);
    Frames(30);
    // If the tween wrote the whole position, the next step would overwrite this with the x it
    // started from.
    node.localPosition.x = 7.0f;
    Frames(30);
    EXPECT_EQ(node.Position(), Vec3(7, 3, 0));
}

struct JumpCase {
    int jumps;
    int frames;            // of a one-second jump
    // A factor of the jump height: 1 at the top of a jump, 0 on the line.
    float expectedOffset;  // above the eased straight line, in jump heights
};

class JumpTable : public TweenTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(JumpTable, HeightAboveTheEasedLine) {
    const JumpCase& c = GetParam();
    const Vec3 start(1, 0, 2);
    const Vec3 end(5, 2, -2);
    node.localPosition = start;
    // The travel along the line follows the ease, but the height follows plain time.
    tweens.Jump(node, end, 1.5f, c.jumps, 1.0f);  // default ease: out-quad
    Frames(c.frames);
    const float t = static_cast<float>(c.frames) / 60.0f;
    const Vec3 line = Lerp(start, end, Evaluate(Ease::OutQuad, t));
    EXPECT_NEAR(node.Position().x, line.x, 1e-4f);
    EXPECT_NEAR(node.Position().z, line.z, 1e-4f);
    // With one jump at frame 30, the line is at y = 2 * 0.75 = 1.5 and the hop adds 1.5 * 1, so
    // the node is at 3. With two jumps at frame 15, the first is half done, so u = 0.5 and 4 * 0.5
    // * 0.5 = 1.
    EXPECT_NEAR(node.Position().y - line.y, 1.5f * c.expectedOffset, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Tween, JumpTable,
                         ::testing::Values(JumpCase{1, 30, 1.0f},     // the apex, at half time
                                           JumpCase{1, 15, 0.75f},    // 4u(1-u) at u = 1/4
                                           JumpCase{2, 15, 1.0f},     // first apex of two
                                           JumpCase{2, 30, 0.0f},     // landed between the jumps
                                           JumpCase{3, 60, 0.0f}),  // landed at the end
                         [](const auto& info) {
                             const int jumps = info.param.jumps;
                             return std::to_string(jumps) + (jumps == 1 ? "Jump" : "Jumps") + "After" +
                                    std::to_string(info.param.frames) + "Frames";
                         });

TEST_F(TweenTest, JumpEndsExactlyOnItsEnd) {
    tweens.Jump(node, Vec3(4, 1, -3), 2.0f, 3, 0.7f);
    // 0.7 s is 42 frames; the end must be exact, with no trace of the last hop's height.
    Frames(42);
    EXPECT_EQ(node.Position(), Vec3(4, 1, -3));
}

TEST_F(TweenTest, FullTurnsGoesAllTheWayRoundAndShortestDoesNot) {
    Node& other = world.scene.CreateNode("lid");
    // Turning by -360 degrees ends in the orientation it began with. FullTurns has to go through
    // the angles to be seen at all, while Shortest finds nothing to turn.
    tweens.LocalRotate(node, Vec3(0, 0, -360), 1.0f, RotateMode::FullTurns).SetEase(Ease::Linear);
    tweens.LocalRotate(other, Vec3(0, 0, -360), 1.0f, RotateMode::Shortest).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(node.LocalEulerAngles().z, 270.0f, 1e-2f);  // a quarter turn the negative way
    Frames(15);
    EXPECT_NEAR(AngleBetween(node.localRotation, FromEuler(Vec3(0, 0, 180))), 0.0f, 0.05f);
    // In glm the first argument is w, so this is the identity: the lid has not moved halfway
    // through.
    EXPECT_NEAR(AngleBetween(other.localRotation, Quat(1, 0, 0, 0)), 0.0f, 0.05f);
    Frames(30);
    // Compared with a quaternion built from the same angles and not with the identity, since the
    // equality is exact and rounding or the sign could differ.
    const Quat end = FromEuler(Vec3(0, 0, -360));
    EXPECT_EQ(node.localRotation, end);
    EXPECT_EQ(other.localRotation, end);
}

TEST_F(TweenTest, RotateSetsTheWorldRotation) {
    Node& parent = world.scene.CreateNode("crane");
    parent.localRotation = FromEuler(Vec3(0, 45, 0));
    node.SetParent(&parent, false);
    // The parent is turned by 45 degrees, so the local rotation has to cancel that for the world
    // rotation to come out as 30 about x.
    tweens.Rotate(node, Vec3(30, 0, 0), 0.5f);
    Frames(30);
    EXPECT_NEAR(AngleBetween(node.Rotation(), FromEuler(Vec3(30, 0, 0))), 0.0f, 0.05f);
}

TEST_F(TweenTest, ShakeMovesShrinksAndReturnsExactlyToRest) {
    // A tilted rest pose, so that coming back to it differs from simply resetting to no rotation.
    node.localRotation = FromEuler(Vec3(10, 20, 30));
    const Quat rest = node.localRotation;
    tweens.ShakeRotation(node, 1.0f, Vec3(20.0f), 10, 90.0f, true).SetEase(Ease::Linear);
    std::vector<float> angles;
    for (int i = 0; i < 60; ++i) {
        world.Step();
        // Entry i holds the distance from rest after frame i + 1.
        angles.push_back(AngleBetween(node.localRotation, rest));
    }
    EXPECT_EQ(node.localRotation, rest);
    const float early = *std::max_element(angles.begin(), angles.begin() + 15);
    const float late = *std::max_element(angles.begin() + 45, angles.end() - 1);
    EXPECT_GT(early, 5.0f);
    // 20 degrees on each of three axes together can reach about sqrt(3 * 400) = 34.6; the half
    // degree is slack for rounding.
    EXPECT_LE(early, glm::length(Vec3(20.0f)) + 0.5f);
    EXPECT_LT(late, early * 0.5f);  // fading out
}

TEST_F(TweenTest, ShakeComesFromTheWorldsRandom) {
    auto shake = [](std::uint32_t seed) {
        // A world of its own for every run, with only the seed differing, so the random numbers
        // start afresh each time.
        World w({}, seed);
        Node& n = w.scene.CreateNode("crate");
        w.tweens.ShakeRotation(n, 0.5f, Vec3(0, 0, 25), 12, 60.0f, false);
        std::vector<Quat> rotations;
        for (int i = 0; i < 30; ++i) {
            w.Step();
            rotations.push_back(n.localRotation);
        }
        return rotations;
    };
    // Thirty rotations compared exactly: the same seed must repeat all of them.
    EXPECT_EQ(shake(7), shake(7));
    EXPECT_NE(shake(7), shake(8));
}

TEST_F(TweenTest, PathRunsAtConstantSpeedThroughItsPointsAndLooksAhead) {
    node.localPosition = Vec3(0, 0, 0);
    // Unequal legs in three dimensions; the first point repeats the start and is dropped.
    const std::vector<Vec3> points{Vec3(0, 0, 0), Vec3(1, 0, 1), Vec3(4, 2, 1), Vec3(4, 3, 6)};
    tweens.Path(node, points, 2.0f, 10, 0.01f).SetEase(Ease::Linear);
    // Begins with the position before the first step, so it ends up one entry longer than
    // `rotations`.
    std::vector<Vec3> positions{node.Position()};
    std::vector<Quat> rotations;
    // The closest approach to each of the three points after the start, beginning with a distance
    // larger than any on this path.
    float nearest[3] = {1e9f, 1e9f, 1e9f};
    for (int i = 0; i < 120; ++i) {
        world.Step();
        positions.push_back(node.Position());
        rotations.push_back(node.Rotation());
        for (int p = 0; p < 3; ++p)
            nearest[p] = std::min(nearest[p], glm::distance(node.Position(), points[static_cast<std::size_t>(p) + 1]));
    }
    EXPECT_EQ(positions.back(), points.back());
    std::vector<float> steps;
    for (std::size_t i = 1; i < positions.size(); ++i) steps.push_back(glm::distance(positions[i], positions[i - 1]));
    const auto [least, most] = std::minmax_element(steps.begin(), steps.end());
    EXPECT_GT(*least, 0.0f);
    // The legs are about 1.4, 3.6 and 5.1 long. Giving each leg the same time would make the steps
    // differ more than threefold; going by length keeps them within 3 percent.
    EXPECT_LT((*most - *least) / *most, 0.03f);
    // A point usually falls between two frames, so coming closer than one step is what can be
    // asked.
    for (float d : nearest) EXPECT_LT(d, *most);  // passes through every point
    // Faces the way it goes, and keeps that direction at the very end.
    // rotations[i] goes with positions[i + 1].
    for (std::size_t i = 5; i < 115; i += 5) {
        const Vec3 heading = glm::normalize(positions[i + 2] - positions[i + 1]);
        // The local z axis is the node's front. A dot product of 0.97 allows about 14 degrees
        // between it and the next step taken, since the path bends.
        EXPECT_GT(glm::dot(rotations[i] * Vec3(0, 0, 1), heading), 0.97f) << "frame " << i;
    }
    // At the end no path is left to look along, so the node must not snap to another direction on
    // the last frame.
    EXPECT_NEAR(AngleBetween(rotations.back(), rotations[rotations.size() - 2]), 0.0f, 2.0f);
    const Vec3 lastHeading = glm::normalize(positions.back() - positions[positions.size() - 2]);
    EXPECT_GT(glm::dot(rotations.back() * Vec3(0, 0, 1), lastHeading), 0.98f);
}

TEST_F(TweenTest, PathStartsWhereTheNodeIsWhenItStarts) {
    tweens.Path(node, {Vec3(2, 0, 0), Vec3(2, 0, 2)}, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
    Frames(10);
    node.localPosition = Vec3(0, 0, -2);
    // Frame 31 is one frame past the half-second delay. The path from the new place is about 4.8
    // long, so one step is about 0.08, well under the limit of 0.2.
    Frames(21);
    EXPECT_LT(glm::distance(node.Position(), Vec3(0, 0, -2)), 0.2f);
    EXPECT_GT(node.Position().x, 0.0f);
}

// ---- With and without an update callback -----------------------------------------------------

// A playing move or scale with no update callback is stepped from its packed record alone; one with
// a callback takes the whole step every frame. The two must put the node in the same place on every
// frame, through eases, loops, parents and the end.
struct TwinCase {
    const char* name;
    // A plain function pointer, which works because the lambdas in the table capture nothing.
    Tween (*make)(TweenManager& tweens, Node& node);
    int frames;
};

class TwinTable : public TweenTest, public ::testing::WithParamInterface<TwinCase> {};

TEST_P(TwinTable, SameValuesEveryFrame) {
    const TwinCase& c = GetParam();
    Node* twins[2];
    Tween made[2];
    int completions[2] = {0, 0};
    int updates = 0;
    // Both twins are set up alike, each under its own parent with a turn and uneven scale, so that
    // world-space moves go through a real conversion.
    for (int k = 0; k < 2; ++k) {
        Node& parent = world.scene.CreateNode("shelf");
        parent.localPosition = Vec3(3, 1, -2);
        parent.localRotation = FromEuler(Vec3(0, 30, 10));
        parent.localScale = Vec3(1.5f, 0.5f, 2.0f);
        twins[k] = &world.scene.CreateNode("pear");
        twins[k]->SetParent(&parent, false);
        twins[k]->localPosition = Vec3(0.5f, -1, 2);
        // `k` is captured by value because the loop variable changes and is gone by the time the
        // callback runs.
        made[k] = c.make(tweens, *twins[k]).OnComplete([&completions, k] { ++completions[k]; });
    }
    // The only difference between the two tweens.
    made[1].OnUpdate([&] { ++updates; });
    for (int frame = 1; frame <= c.frames; ++frame) {
        world.Step();
        // Exact, not near: the two ways of stepping must agree to the last bit. ASSERT stops at
        // the first frame that differs, which is the one worth looking at.
        ASSERT_EQ(twins[0]->localPosition, twins[1]->localPosition) << "frame " << frame;
        ASSERT_EQ(twins[0]->localScale, twins[1]->localScale) << "frame " << frame;
        ASSERT_EQ(completions[0], completions[1]) << "frame " << frame;
        ASSERT_EQ(made[0].Elapsed(), made[1].Elapsed()) << "frame " << frame;
    }
    // Confirms that the second twin really had its callback run; without that the comparison would
    // prove nothing.
    EXPECT_GT(updates, 0);
    EXPECT_EQ(made[0].IsActive(), made[1].IsActive());
}

INSTANTIATE_TEST_SUITE_P(
    Tween, TwinTable,
    ::testing::Values(
        TwinCase{"EndlessYoyoWorldMove",
                 [](TweenManager& t, Node& n) {
                     // A loop is 42 frames, so 200 frames include four turning points and stop
                     // inside loop 4.
                     return t.Move(n, Vec3(3, -1, 2), 0.7f).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo);
                 },
                 200},
        TwinCase{"RestartLocalMoveToItsEnd",
                 [](TweenManager& t, Node& n) {
                     // Three loops of 24 frames end at 72; the remaining frames check that both
                     // twins stay put.
                     return t.LocalMove(n, Vec3(-2, 4, 1), 0.4f).SetEase(Ease::InOutQuad).SetLoops(3);
                 },
                 90},
        TwinCase{"YoyoMoveYToItsEnd",
                 [](TweenManager& t, Node& n) {
                     return t.MoveY(n, 5.0f, 0.5f).SetEase(Ease::InBack).SetLoops(2, LoopType::Yoyo);
                 },
                 70},
        TwinCase{"ScaleWithADelay",
                 [](TweenManager& t, Node& n) { return t.Scale(n, Vec3(2, 0.5f, 1), 0.35f).SetDelay(0.2f); }, 40},
        TwinCase{"LinearMoveAtOddTimes",
                 [](TweenManager& t, Node& n) {
                     // Five loops of 18 frames end at frame 90, on a forward loop and so at the
                     // target.
                     return t.Move(n, Vec3(1, 2, 3), 0.3f).SetEase(Ease::Linear).SetLoops(5, LoopType::Yoyo);
                 },
                 100}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Values through getters and setters -------------------------------------------------------

TEST_F(TweenTest, NumberTweenReadsThroughTheGetterWhenItStarts) {
    float volume = 0.2f;
    int sets = 0;
    tweens
        .To(
            node.Id(), [&] { return volume; },
            [&](float v) {
                volume = v;
                ++sets;
            },
            1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetDelay(0.5f);
    Frames(29);
    // One frame before the delay is over the setter has not been called, so the variable still
    // belongs to the game.
    EXPECT_EQ(sets, 0);
    volume = 0.6f;
    Frames(31);  // delay over at frame 30, then half a second
    // Halfway from 0.6 to 1. A start of 0.2 read at creation would give 0.6 here.
    EXPECT_NEAR(volume, 0.8f, 1e-4f);
    Frames(30);
    EXPECT_EQ(volume, 1.0f);
}

TEST_F(TweenTest, ColourAndAlphaFades) {
    Color tint(1, 0, 0, 1);
    Color label(0.2f, 0.4f, 0.6f, 1.0f);
    tweens.ToColor(node.Id(), [&] { return tint; }, [&](const Color& c) { tint = c; }, Color(0, 0, 1, 0.5f), 1.0f)
        .SetEase(Ease::Linear);
    // The setter takes a whole colour, so the fade has to fetch the current one through the getter
    // while it plays and change only its alpha; otherwise the change of x below would be lost.
    tweens.FadeAlpha(node.Id(), [&] { return label; }, [&](const Color& c) { label = c; }, 0.0f, 1.0f)
        .SetEase(Ease::Linear);
    Frames(30);
    // Every channel is blended, alpha too: halfway from 1 to 0.5 is 0.75.
    EXPECT_NEAR(glm::distance(tint, Color(0.5f, 0, 0.5f, 0.75f)), 0.0f, 1e-4f);
    label.x = 0.9f;  // the fade owns the alpha only
    Frames(30);
    EXPECT_EQ(tint, Color(0, 0, 1, 0.5f));
    EXPECT_EQ(label, Color(0.9f, 0.4f, 0.6f, 0.0f));
}

}  // namespace
