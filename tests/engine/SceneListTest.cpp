// The kinds the scene keeps lists of: which camera is the main one, what a ray can hit, and that
// the lists follow components as they are made, switched off, destroyed and reloaded.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/World.h"

using namespace engine;

namespace {

// Checks the lists that the scene keeps by component kind, through the two readers that depend on
// them: MainCamera, which takes the first usable entry, and Raycast, which looks for the nearest
// collider. Each test builds cameras or boxes, changes them by switching off, destroying or
// reloading, and then compares names. Creation order decides between several cameras, so the order
// of the AddCamera calls is part of each expectation. Every camera made here looks at the origin,
// so a ray through the origin's screen point passes through boxes placed there.
Camera& AddCamera(World& world, const std::string& name, Node* parent = nullptr) {
    Node& node = world.scene.CreateNode(name, parent);
    node.localPosition = {0, 10, -8};
    node.LookAt({0, 0, 0});
    return node.AddComponent<Camera>();
}

// A null main camera becomes "none", so the table can expect the lack of a camera like any other
// name.
std::string MainName(const World& world) {
    const Camera* camera = world.MainCamera();
    return camera ? camera->node().name : "none";
}

struct MainCameraCase {
    const char* name;
    // Gets only the first camera; a case that needs the others finds them through the scene's
    // list.
    std::function<void(World&, Camera& first)> change;
    const char* expected;
};

class MainCameraTest : public ::testing::TestWithParam<MainCameraCase> {};

TEST_P(MainCameraTest, IsTheFirstEnabledMainCameraOnAnActiveNode) {
    World world;
    // The first camera hangs under its own parent so that parentInactive can switch off the parent
    // and leave the other two cameras active.
    Node& rig = world.scene.CreateNode("rig");
    Camera& first = AddCamera(world, "first", &rig);
    AddCamera(world, "second");
    AddCamera(world, "third");
    GetParam().change(world, first);
    EXPECT_EQ(MainName(world), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, MainCameraTest,
    ::testing::Values(
        MainCameraCase{"asMade", [](World&, Camera&) {}, "first"},
        MainCameraCase{"nodeInactive", [](World&, Camera& c) { c.node().SetActive(false); }, "second"},
        MainCameraCase{"parentInactive", [](World&, Camera& c) { c.node().Parent()->SetActive(false); }, "second"},
        MainCameraCase{"disabled", [](World&, Camera& c) { c.enabled = false; }, "second"},
        MainCameraCase{"notMain", [](World&, Camera& c) { c.isMain = false; }, "second"},
        MainCameraCase{"destroyedThisFrame", [](World& w, Camera& c) { w.Destroy(&c); }, "second"},
        // A node's destruction takes effect when the frame ends, as every deferred destroy does.
        MainCameraCase{"nodeDestroyedThisFrame", [](World& w, Camera& c) { w.Destroy(&c.node()); }, "first"},
        MainCameraCase{"destroyedAtOnce", [](World& w, Camera& c) { w.DestroyImmediate(&c); }, "second"},
        MainCameraCase{"destroyedAndFrameOver",
                       [](World& w, Camera& c) {
                           w.Destroy(&c.node());
                           // Ends the frame, which carries out the deferred destroy; without it
                           // this would be the nodeDestroyedThisFrame case, where "first" is still
                           // the main camera.
                           w.Step();
                       },
                       "second"},
        MainCameraCase{"noneLeft",
                       [](World& w, Camera& c) {
                           c.enabled = false;
                           // Destroys cameras while walking the list that holds them, so the list
                           // has to bear DestroyImmediate in the middle of a loop. The first
                           // camera stays listed and is merely disabled, so "none" covers both
                           // ways of dropping out.
                           for (Camera* other : w.scene.Listed<Camera>())
                               if (other != &c) w.DestroyImmediate(&other->node());
                       },
                       "none"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneListTest, CreationOrderHoldsAcrossDestroysAndLaterCameras) {
    World world;
    Camera& a = AddCamera(world, "a");
    Camera& b = AddCamera(world, "b");
    Camera& c = AddCamera(world, "c");
    world.Destroy(&a.node());
    world.Step();  // a's place in the list is given up at the end of the frame
    // Made after a's entry is gone, d must still go to the end: were it put in a's old place, it
    // would come before b and be the main camera.
    AddCamera(world, "d");
    EXPECT_EQ(MainName(world), "b");
    b.node().SetActive(false);
    EXPECT_EQ(MainName(world), "c");
    c.isMain = false;
    EXPECT_EQ(MainName(world), "d");
    b.node().SetActive(true);
    EXPECT_EQ(MainName(world), "b") << "switched back on, the older camera comes first again";
    std::vector<std::string> order;
    // c is listed although isMain is false: the list goes by kind, and the choice of the main
    // camera does the filtering.
    for (Camera* camera : world.scene.Listed<Camera>()) order.push_back(camera->node().name);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "d"}));
}

TEST(SceneListTest, ADestroyedColliderIsNeverHitEvenInTheFrameItGoes) {
    World world;
    world.screenSize = {1080, 1920};
    Camera& camera = AddCamera(world, "camera");
    const Vec3 towardCamera = -camera.node().Forward();
    // The return type is spelled out because a lambda without it would return the collider by
    // value, and the tests need the one in the scene.
    auto addBox = [&](const char* name, Vec3 at) -> BoxCollider& {
        Node& node = world.scene.CreateNode(name);
        node.localPosition = at;
        return node.AddComponent<BoxCollider>();
    };
    // The boxes stand 3 units apart on the line of sight. The camera is about 12.8 units from the
    // origin (the root of 10² + 8²), so all three are in front of it.
    BoxCollider& nearest = addBox("nearest", towardCamera * 3.0f);
    BoxCollider& middle = addBox("middle", {0, 0, 0});
    addBox("far", -towardCamera * 3.0f);
    auto hitName = [&] {
        const auto hit = world.physics.Raycast(camera.ScreenPointToRay(Vec2(camera.WorldToScreenPoint({0, 0, 0}))));
        return hit ? hit->node->name : std::string("nothing");
    };
    world.Destroy(&nearest);
    EXPECT_EQ(hitName(), "middle") << "a collider marked for destruction takes no more taps";
    world.DestroyImmediate(&middle);
    EXPECT_EQ(hitName(), "far");
    world.Step();
    // One unit before the origin, this box is nearer than "far", so it must win the first ray cast
    // after the step has cleared the two destroyed ones.
    addBox("newest", towardCamera * 1.0f);
    EXPECT_EQ(hitName(), "newest");
}

// A scene with its own camera and a shelf to tap, loaded again and again: the lists hold the new
// scene's objects only, and nothing in them points at what the old scenes left behind (a stale
// entry would be read after its memory is gone).
TEST(SceneListTest, ReloadsLeaveOnlyTheNewScenesObjectsInTheLists) {
    World world;
    world.screenSize = {1080, 1920};
    int builds = 0;
    const int index = world.scenes.Register("market", [&](World& w) {
        ++builds;
        AddCamera(w, "camera " + std::to_string(builds));
        Node& shelf = w.scene.CreateNode("shelf " + std::to_string(builds));
        shelf.AddComponent<BoxCollider>();
        shelf.AddComponent<MeshRenderer>();
    });
    Camera& keeper = AddCamera(world, "keeper");
    // The keeper is older than every scene camera and would be the main one in each round if this
    // flag stayed on.
    keeper.isMain = false;
    world.DontDestroyOnLoad(&keeper.node());
    ASSERT_TRUE(world.scenes.LoadSceneNow(index));
    for (int i = 0; i < 40; ++i) {
        world.scenes.ReloadScene();
        // The reload is carried out at the end of this frame; builds, and so the expected names,
        // change here and not in ReloadScene.
        world.Step();
        const std::string current = std::to_string(builds);
        ASSERT_EQ(MainName(world), "camera " + current);
        Camera& main = *world.MainCamera();
        const auto hit = world.physics.Raycast(main.ScreenPointToRay(Vec2(main.WorldToScreenPoint({0, 0, 0}))));
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->node->name, "shelf " + current);
    }
    std::vector<std::string> cameras;
    for (Camera* camera : world.scene.Listed<Camera>()) cameras.push_back(camera->node().name);
    // The first load and 40 reloads make 41 builds, so the second name is "camera 41". The keeper
    // comes first because it was made before any of them.
    EXPECT_EQ(cameras, (std::vector<std::string>{"keeper", "camera " + std::to_string(builds)}));
    int meshes = 0;
    for ([[maybe_unused]] MeshRenderer* mesh : world.scene.Listed<MeshRenderer>()) ++meshes;
    EXPECT_EQ(meshes, 1);
}

}  // namespace
