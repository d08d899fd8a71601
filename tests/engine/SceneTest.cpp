// The component lifecycle, destruction and the hierarchy, through a real world and its frame loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/World.h"

using namespace engine;

namespace {

// Writes every step it runs into a shared journal.
struct Journal {
    std::vector<std::string> lines;
    // Matches whole lines and says nothing about order or repeats; tests that care about those
    // compare or count the lines themselves.
    bool Has(const std::string& line) const {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
};

// A component that reports its lifecycle calls as "name.Call" lines, so several probes sharing one
// journal show their order relative to each other.
class Probe : public Component {
public:
    Probe(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    int updates = 0;
    int setting = 0;  // set by a builder after creation; Awake must see it
    // Starts at -1, which differs from the default setting of 0, so an Awake that has not run can
    // be told from one that saw an unset field.
    int settingSeenByAwake = -1;

protected:
    void Awake() override {
        settingSeenByAwake = setting;
        journal_.lines.push_back(name_ + ".Awake");
    }
    void Start() override { journal_.lines.push_back(name_ + ".Start"); }
    void Update() override {
        ++updates;
        journal_.lines.push_back(name_ + ".Update");
    }
    void OnDestroy() override { journal_.lines.push_back(name_ + ".OnDestroy"); }

private:
    Journal& journal_;
    std::string name_;
};

class SceneTest : public ::testing::Test {
protected:
    World world;
    Journal journal;
    Probe& AddProbe(Node& node, const std::string& name) { return node.AddComponent<Probe>(journal, name); }
};

// Awake runs inside AddComponent, before any frame; Start and the first Update then share one
// frame, in that order.
TEST_F(SceneTest, AwakeRunsAtOnceOnAnActiveNodeAndStartBeforeTheFirstFrame) {
    Node& node = world.scene.CreateNode("a");
    AddProbe(node, "a");
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a.Awake"}));
    world.Step();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a.Awake", "a.Start", "a.Update"}));
}

TEST_F(SceneTest, AnInactiveNodeWaitsForItsFirstActivation) {
    Node& parent = world.scene.CreateNode("parent");
    // Switched off before the child exists, so the child's own flag stays on and only its parent
    // keeps it from waking.
    parent.SetActive(false);
    Node& child = world.scene.CreateNode("child", &parent);
    Probe& probe = AddProbe(child, "child");
    world.Step();
    world.Step();
    EXPECT_TRUE(journal.lines.empty());

    // Awake runs inside this call, while Start still waits for the next frame.
    parent.SetActive(true);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"child.Awake"}));
    world.Step();
    EXPECT_EQ(probe.updates, 1);

    // Deactivated again: no more updates, no second Awake or Start.
    parent.SetActive(false);
    world.Step();
    parent.SetActive(true);
    world.Step();
    // Three frames have run since the first activation, but the middle one found the parent
    // inactive, so the count is 2.
    EXPECT_EQ(probe.updates, 2);
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "child.Awake"), 1);
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "child.Start"), 1);
}

TEST_F(SceneTest, ABuildScopeDefersAwakeUntilTheBuilderHasSetTheFields) {
    Probe* first = nullptr;
    Probe* second = nullptr;
    {
        // Holds back Awake for components added during its lifetime; its destructor at the closing
        // brace runs them in creation order. The fields must therefore be set inside the block.
        Scene::BuildScope scope(world.scene);
        first = &AddProbe(world.scene.CreateNode("first"), "first");
        second = &AddProbe(world.scene.CreateNode("second"), "second");
        first->setting = 7;
        second->setting = 9;
        EXPECT_TRUE(journal.lines.empty());
    }
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"first.Awake", "second.Awake"}));
    EXPECT_EQ(first->settingSeenByAwake, 7);
    EXPECT_EQ(second->settingSeenByAwake, 9);
}

TEST_F(SceneTest, UpdatesRunInCreationOrderAndADisabledComponentIsSkipped) {
    AddProbe(world.scene.CreateNode("a"), "a");
    Probe& b = AddProbe(world.scene.CreateNode("b"), "b");
    AddProbe(world.scene.CreateNode("c"), "c");
    world.Step();
    // Drops the Awake and Start lines and the first frame's updates, leaving just the frame in
    // which b is disabled.
    journal.lines.clear();
    b.enabled = false;
    world.Step();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a.Update", "c.Update"}));
}

TEST_F(SceneTest, AComponentCreatedDuringUpdateStartsNextFrame) {
    // Adds a probe from inside an Update, while the frame is already under way. The flag keeps it
    // to one probe, as each later frame would otherwise add another and spoil the exact journal
    // comparison.
    struct Spawner : Component {
        Journal* journal = nullptr;
        bool spawned = false;
        void Update() override {
            if (spawned) return;
            spawned = true;
            node().AddComponent<Probe>(*journal, "late");
        }
    };
    auto& spawner = world.scene.CreateNode("spawner").AddComponent<Spawner>();
    // Can be set after AddComponent, when Awake has already run, because the pointer is first read
    // in Update.
    spawner.journal = &journal;
    world.Step();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"late.Awake"}));
    world.Step();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"late.Awake", "late.Start", "late.Update"}));
}

TEST_F(SceneTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    Node& node = world.scene.CreateNode("doomed");
    Probe& probe = AddProbe(node, "doomed");
    Handle<Node> nodeHandle(&node);
    Handle<Probe> probeHandle(&probe);

    struct Destroyer : Component {
        Handle<Node> victim;
        bool sawVictimAfterDestroy = false;
        void Update() override {
            // Once the victim is gone the handle is empty, and this keeps later frames from
            // passing a null pointer to Destroy.
            if (!victim) return;
            world().Destroy(victim.Get());
            // Read straight after the Destroy call, so it records whether the handle still holds
            // within the same frame.
            sawVictimAfterDestroy = static_cast<bool>(victim);
        }
    };
    auto& destroyer = world.scene.CreateNode("destroyer").AddComponent<Destroyer>();
    destroyer.victim = nodeHandle;
    world.Step();

    EXPECT_TRUE(destroyer.sawVictimAfterDestroy) << "the node is still there within the frame";
    EXPECT_FALSE(nodeHandle);
    // Only the node was passed to Destroy; its component goes with it, and handles to either turn
    // empty.
    EXPECT_FALSE(probeHandle);
    EXPECT_TRUE(journal.Has("doomed.OnDestroy"));
    EXPECT_EQ(world.scene.FindNode("doomed"), nullptr);
}

TEST_F(SceneTest, DestroyImmediateIsAbsentAtOnceEvenForAComponentThatDestroysItself) {
    struct SelfDestroyer : Component {
        bool ranAfterDestroy = false;
        void Awake() override {
            world().DestroyImmediate(this);
            ranAfterDestroy = true;  // still safe: the memory is kept until the end of the frame
        }
    };
    Node& node = world.scene.CreateNode("n");
    // Awake destroys the component inside this call, so the returned reference is to an object
    // already marked as gone. It may be read until the frame ends, which the ranAfterDestroy check
    // below relies on.
    auto& self = node.AddComponent<SelfDestroyer>();
    Handle<SelfDestroyer> handle(&self);
    EXPECT_FALSE(handle);
    EXPECT_EQ(node.GetComponent<SelfDestroyer>(), nullptr);
    EXPECT_TRUE(self.ranAfterDestroy);
    world.Step();  // frees it; nothing must touch it any more
    EXPECT_FALSE(handle);
}

TEST_F(SceneTest, AHandleToAFreedSlotDoesNotSeeTheObjectThatReusesIt) {
    Node& a = world.scene.CreateNode("a");
    Handle<Node> old(&a);
    world.DestroyImmediate(&a);
    // Ends the frame and frees a's slot, so that b can take it over; the old handle must stay
    // empty even then.
    world.Step();
    Node& b = world.scene.CreateNode("b");
    EXPECT_FALSE(old);
    EXPECT_NE(old.Get(), &b);
}

struct ReparentCase {
    const char* name;
    Vec3 parentPosition;
    Vec3 parentEuler;
    Vec3 parentScale;
};

class ReparentTest : public ::testing::TestWithParam<ReparentCase> {};

// Keeping the world transform means that SetParent recomputes the local one. In "turned", the
// child at (1, 2, 3) is (1, 1, 3) away from the parent, and undoing the 90 degree turn about y
// gives a local position of (-3, 1, 1).
TEST_P(ReparentTest, KeepsTheWorldTransformUnlessToldOtherwise) {
    World world;
    const ReparentCase& c = GetParam();
    Node& parent = world.scene.CreateNode("parent");
    parent.localPosition = c.parentPosition;
    parent.localRotation = FromEuler(c.parentEuler);
    parent.localScale = c.parentScale;
    Node& child = world.scene.CreateNode("child");
    child.localPosition = {1, 2, 3};
    child.localRotation = FromEuler({0, 45, 0});

    child.SetParent(&parent);
    EXPECT_NEAR(glm::distance(child.Position(), Vec3(1, 2, 3)), 0.0f, 1e-4f);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1 and
    // its size is what counts.
    EXPECT_NEAR(glm::abs(glm::dot(child.Rotation(), FromEuler({0, 45, 0}))), 1.0f, 1e-4f);
    EXPECT_EQ(child.Parent(), &parent);
    EXPECT_EQ(parent.Child(0), &child);

    // Has a position but no turn or scale, so the child's world position is a plain sum: in
    // "moved", (4, 0, -2) + (0.5, 0, 0) = (4.5, 0, -2).
    Node& other = world.scene.CreateNode("other");
    other.localPosition = c.parentPosition;
    child.localPosition = {0.5f, 0, 0};
    child.SetParent(&other, false);
    // Compared exactly, since with false the local values are left untouched and not recomputed.
    EXPECT_EQ(child.localPosition, Vec3(0.5f, 0, 0));
    EXPECT_NEAR(glm::distance(child.Position(), c.parentPosition + Vec3(0.5f, 0, 0)), 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Parents, ReparentTest,
                         ::testing::Values(ReparentCase{"moved", {4, 0, -2}, {0, 0, 0}, {1, 1, 1}},
                                           ReparentCase{"turned", {0, 1, 0}, {0, 90, 0}, {1, 1, 1}},
                                           ReparentCase{"scaled", {1, 1, 1}, {30, 0, 10}, {2, 0.5f, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, ReparentingUnderAnInactiveParentStopsUpdates) {
    Node& hidden = world.scene.CreateNode("hidden");
    hidden.SetActive(false);
    Node& node = world.scene.CreateNode("node");
    Probe& probe = AddProbe(node, "node");
    world.Step();
    // The node's own flag stays on; the new parent alone makes it inactive, so the count stays at
    // the one update from the first frame.
    node.SetParent(&hidden);
    world.Step();
    EXPECT_EQ(probe.updates, 1);
    EXPECT_FALSE(node.ActiveInHierarchy());
}

TEST_F(SceneTest, ASceneReloadKeepsTheSurvivorsAndRebuildsTheRest) {
    int builds = 0;
    const int index = world.scenes.Register("market", [&](World& w) {
        ++builds;
        w.scene.CreateNode("shelf");
    });
    ASSERT_TRUE(world.scenes.LoadSceneNow(index));
    // Made outside the builder, so a reload cannot recreate it: if it were destroyed, nothing
    // would bring it back.
    Node& keeper = world.scene.CreateNode("keeper");
    world.DontDestroyOnLoad(&keeper);
    // A handle and not a pointer, because it is asked again after the shelf has been destroyed.
    Handle<Node> firstShelf(world.scene.FindNode("shelf"));

    world.scenes.ReloadScene();
    EXPECT_TRUE(firstShelf) << "a reload waits for the end of the frame";
    world.Step();
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(firstShelf);
    EXPECT_NE(world.scene.FindNode("shelf"), nullptr);
    // Compares addresses, so the keeper must be the very same node and not a new one of that name.
    EXPECT_EQ(world.scene.FindNode("keeper"), &keeper);
}

}  // namespace
