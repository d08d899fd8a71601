// Pointer input, the orthographic camera and the ray cast: the path a tap takes into the scene.
#include <gtest/gtest.h>

#include <vector>

#include "engine/World.h"

using namespace engine;

namespace {

TEST(InputTest, APressAndReleaseBetweenTwoFramesStillGiveOneFrameDown) {
    World world;
    world.input.QueuePointer(true, {10, 20});
    world.input.QueuePointer(false, {10, 20});
    world.Step();
    EXPECT_TRUE(world.input.PointerWentDown());
    EXPECT_EQ(world.input.PointerPosition(), Vec2(10, 20));
    world.Step();
    EXPECT_FALSE(world.input.PointerWentDown());
    EXPECT_TRUE(world.input.PointerWentUp());
    world.Step();
    EXPECT_FALSE(world.input.PointerWentUp());
    EXPECT_FALSE(world.input.PointerHeld());
}

TEST(InputTest, APressIsReadWhereItWentDownWhateverMovedBeforeTheFrame) {
    // Events between two frames: a finger that moves or a mouse dragged off the window before the
    // frame runs. The press frame shows the press where it went down; the rest follows.
    struct Queued {
        enum { Down, Up, Move } kind;
        Vec2 at;
    };
    const struct {
        const char* what;
        std::vector<Queued> events;
        Vec2 pressedAt;
        Vec2 nextFrameAt;
        bool heldNextFrame;
    } cases[] = {
        {"a press and a move", {{Queued::Down, {100, 200}}, {Queued::Move, {130, 260}}}, {100, 200}, {130, 260}, true},
        {"a press dragged off the screen",
         {{Queued::Down, {5, 5}}, {Queued::Move, {-400, -300}}},
         {5, 5},
         {-400, -300},
         true},
        {"a press, a move and the release",
         {{Queued::Down, {100, 200}}, {Queued::Move, {110, 210}}, {Queued::Up, {120, 220}}},
         {100, 200},
         {120, 220},
         false},
        {"a move before the press", {{Queued::Move, {50, 60}}, {Queued::Down, {70, 80}}}, {70, 80}, {70, 80}, true},
    };
    for (const auto& c : cases) {
        World world;
        for (const Queued& e : c.events) {
            if (e.kind == Queued::Move)
                world.input.QueuePointerMove(e.at);
            else
                world.input.QueuePointer(e.kind == Queued::Down, e.at);
        }
        world.Step();
        EXPECT_TRUE(world.input.PointerWentDown()) << c.what;
        EXPECT_EQ(world.input.PointerPosition(), c.pressedAt) << c.what;
        world.Step();
        EXPECT_FALSE(world.input.PointerWentDown()) << c.what;
        EXPECT_EQ(world.input.PointerPosition(), c.nextFrameAt) << c.what;
        EXPECT_EQ(world.input.PointerHeld(), c.heldNextFrame) << c.what;
    }
}

TEST(InputTest, KeysAreDownForOneFrame) {
    World world;
    world.input.QueueKey("H");
    world.Step();
    EXPECT_TRUE(world.input.KeyWentDown("H"));
    EXPECT_FALSE(world.input.KeyWentDown("G"));
    world.Step();
    EXPECT_FALSE(world.input.KeyWentDown("H"));
}

class CameraTest : public ::testing::Test {
protected:
    CameraTest() {
        world.screenSize = {1080, 1920};
        Node& node = world.scene.CreateNode("camera");
        node.localPosition = {0, 10, -8};
        node.LookAt({0, 0, 0});
        camera = &node.AddComponent<Camera>();
        camera->orthographicSize = 8.0f;
    }
    World world;
    Camera* camera = nullptr;
};

TEST_F(CameraTest, WorldToScreenAndScreenToRayAgree) {
    for (const Vec3 p : {Vec3(0, 0, 0), Vec3(2, 1, 3), Vec3(-3, 0.5f, -1)}) {
        const Vec3 screen = camera->WorldToScreenPoint(p);
        const Ray ray = camera->ScreenPointToRay(Vec2(screen));
        // The point lies on the ray through its own screen point.
        const Vec3 toPoint = p - ray.origin;
        const Vec3 closest = ray.origin + ray.direction * glm::dot(toPoint, ray.direction);
        EXPECT_NEAR(glm::distance(closest, p), 0.0f, 1e-3f);
    }
    const Vec3 centre = camera->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 540.0f, 0.01f);
    EXPECT_NEAR(centre.y, 960.0f, 0.01f);
    // Half the view height is the orthographic size.
    const Vec3 up = camera->WorldToScreenPoint(camera->node().Up() * 8.0f);
    EXPECT_NEAR(up.y, 1920.0f, 0.05f);
}

TEST_F(CameraTest, AnAskedSizeGrowsOnScreensTooNarrowForTheWidthKeptAndTellsTheSizeInUse) {
    camera->minimumHalfWidth = 4.5f;  // 8 high on a 9:16 screen
    camera->SetOrthographicSize(8.0f);
    // The view's half height as the projection has it: how many pixels one unit up takes.
    auto shownSize = [&] {
        const float perUnit = camera->WorldToScreenPoint(camera->node().Up()).y - camera->WorldToScreenPoint({0, 0, 0}).y;
        return world.screenSize.y / (2.0f * perUnit);
    };
    struct Case {
        Vec2 screen;
        float size;
    };
    // The screen changes from frame to frame (a window resized, a phone turned); the size follows.
    for (const Case c : {Case{{1080, 1920}, 8.0f}, Case{{1080, 2340}, 9.75f}, Case{{1080, 1440}, 8.0f},
                         Case{{540, 1170}, 9.75f}, Case{{1080, 1920}, 8.0f}}) {
        world.screenSize = c.screen;
        world.Step();
        EXPECT_NEAR(camera->orthographicSize, c.size, 1e-4f) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(shownSize(), c.size, 1e-3f) << c.screen.x << "x" << c.screen.y;
        EXPECT_EQ(camera->RequestedSize(), 8.0f);
    }
    // Asked again on a narrow screen: shown at once, grown as the screen needs.
    world.screenSize = {1080, 2340};
    camera->SetOrthographicSize(12.0f);
    EXPECT_EQ(camera->orthographicSize, 12.0f);
    camera->SetOrthographicSize(6.0f);
    EXPECT_NEAR(camera->orthographicSize, 9.75f, 1e-4f);
    world.screenSize = {1080, 1440};
    world.Step();
    EXPECT_EQ(camera->orthographicSize, 6.0f);

    // A size written straight to the field is kept as written; the drawing alone grows it.
    Node& other = world.scene.CreateNode("other camera");
    auto& plain = other.AddComponent<Camera>();
    plain.isMain = false;
    plain.minimumHalfWidth = 4.5f;
    plain.orthographicSize = 5.0f;
    world.screenSize = {1080, 2340};
    world.Step();
    EXPECT_EQ(plain.orthographicSize, 5.0f);
    EXPECT_NEAR(plain.EffectiveSize(), 9.75f, 1e-4f);
}

class RaycastTest : public CameraTest {
protected:
    BoxCollider& AddBox(const char* name, Vec3 position, Vec3 size = Vec3(1)) {
        Node& node = world.scene.CreateNode(name);
        node.localPosition = position;
        auto& box = node.AddComponent<BoxCollider>();
        box.size = size;
        return box;
    }
    std::optional<RaycastHit> CastAt(Vec3 worldPoint) {
        return world.physics.Raycast(camera->ScreenPointToRay(Vec2(camera->WorldToScreenPoint(worldPoint))));
    }
};

TEST_F(RaycastTest, TheNearestEnabledColliderOfAnActiveNodeIsHit) {
    // Three boxes on the camera's line of sight through the origin, nearest first.
    const Vec3 towardCamera = -camera->node().Forward();
    BoxCollider& nearest = AddBox("nearest", towardCamera * 3.0f);
    BoxCollider& middle = AddBox("middle", {0, 0, 0});
    BoxCollider& far = AddBox("far", -towardCamera * 3.0f);

    auto hitName = [&] {
        auto hit = CastAt({0, 0, 0});
        return hit ? hit->node->name : std::string("nothing");
    };
    EXPECT_EQ(hitName(), "nearest");
    nearest.enabled = false;
    EXPECT_EQ(hitName(), "middle");
    middle.node().SetActive(false);
    EXPECT_EQ(hitName(), "far");
    far.node().ignoreRays = true;
    EXPECT_EQ(hitName(), "nothing");
}

TEST_F(RaycastTest, RotatedAndScaledBoxesAreHitWhereTheyAre) {
    BoxCollider& box = AddBox("shelf", {2, 0, 0}, {1, 1, 1});
    box.node().localScale = {4, 0.2f, 1};
    box.node().localRotation = FromEuler({0, 0, 90});  // now tall and thin
    EXPECT_TRUE(CastAt({2, 1.5f, 0}));
    EXPECT_FALSE(CastAt({3.5f, 0, 0}));
    box.center = {0.25f, 0, 0};  // local x is world y after the turn
    const auto hit = CastAt({2, 2.5f, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &box);
}

}  // namespace
