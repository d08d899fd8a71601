// Events and their listeners: a listener goes with its owner, listeners of scenes that were
// reloaded do not pile up, and a listener may remove listeners (its own too) or add more while the
// event is being raised.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/World.h"

using namespace engine;

namespace {

// Something that listens: a panel, a tutorial step.
class Listener : public Component {};

struct OwnerCase {
    const char* name;
    std::function<void(World&, Event<int>&, Listener& owner)> change;
    bool ownerHears;
};

class OwnedListenerTest : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(OwnedListenerTest, HearsOnlyWhileItsOwnerIsThere) {
    World world;
    Event<int> moved;
    std::vector<std::string> heard;
    Listener& owner = world.scene.CreateNode("panel").AddComponent<Listener>();
    Listener& other = world.scene.CreateNode("tutorial").AddComponent<Listener>();
    moved.AddListener([&](int n) { heard.push_back("free " + std::to_string(n)); });
    moved.AddListener(owner, [&](int n) { heard.push_back("owned " + std::to_string(n)); });
    moved.AddListener(other, [&](int n) { heard.push_back("other " + std::to_string(n)); });

    GetParam().change(world, moved, owner);
    moved.Invoke(7);
    std::vector<std::string> expected = {"free 7", "owned 7", "other 7"};
    if (!GetParam().ownerHears) expected.erase(expected.begin() + 1);
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(moved.ListenerCount(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Owners, OwnedListenerTest,
    ::testing::Values(
        OwnerCase{"ownerThere", [](World&, Event<int>&, Listener&) {}, true},
        OwnerCase{"ownerDestroyedAtOnce", [](World& w, Event<int>&, Listener& o) { w.DestroyImmediate(&o); }, false},
        OwnerCase{"ownerNodeDestroyedAtOnce", [](World& w, Event<int>&, Listener& o) { w.DestroyImmediate(&o.node()); },
                  false},
        // Like every handle to it, the owner is there until the frame it was destroyed in ends.
        OwnerCase{"ownerDestroyedLaterThisFrame", [](World& w, Event<int>&, Listener& o) { w.Destroy(&o); }, true},
        OwnerCase{"ownerDestroyedAndFrameOver",
                  [](World& w, Event<int>&, Listener& o) {
                      w.Destroy(&o.node());
                      w.Step();
                  },
                  false},
        OwnerCase{"ownersListenersRemoved", [](World&, Event<int>& e, Listener& o) { e.RemoveListeners(o); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventTest, AnOwnerThatIsAlreadyGoneAddsNothing) {
    World world;
    Event<> event;
    Handle<Listener> gone(&world.scene.CreateNode("panel").AddComponent<Listener>());
    const ObjectId id = gone.Id();
    world.DestroyImmediate(&gone->node());
    int calls = 0;
    event.AddListener(id, [&] { ++calls; });
    event.AddListener(ObjectId{}, [&] { ++calls; });  // an absent handle's id: no owner to go with
    event.Invoke();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(event.ListenerCount(), 0u);
}

// A manager that survives loads raises the event; every load's panel listens to it. The panels'
// listeners hold a shared token, so the copies still kept anywhere can be counted.
TEST(EventTest, ListenersOfReloadedScenesDoNotPileUp) {
    World world;
    Event<int> coinsLanded;
    auto token = std::make_shared<int>(0);
    int builds = 0;
    std::vector<int> heardBy;
    const int index = world.scenes.Register("market", [&](World& w) {
        const int build = ++builds;
        Listener& panel = w.scene.CreateNode("panel").AddComponent<Listener>();
        coinsLanded.AddListener(panel, [&heardBy, build, token](int) { heardBy.push_back(build); });
    });
    ASSERT_TRUE(world.scenes.LoadSceneNow(index));
    for (int i = 0; i < 100; ++i) {
        world.scenes.ReloadScene();
        world.Step();
    }
    EXPECT_EQ(token.use_count(), 2) << "only the current scene's listener may still be kept";
    EXPECT_EQ(coinsLanded.ListenerCount(), 1u);
    coinsLanded.Invoke(4);
    EXPECT_EQ(heardBy, (std::vector<int>{builds}));
}

// While the event is raised: the first listener destroys its own owner and adds many listeners (so
// the list grows under it), the second removes the listeners of a later owner and raises the event
// again from inside. Each listener keeps using its own captures after doing so.
TEST(EventTest, ListenersMayChangeTheListWhileTheEventIsRaised) {
    World world;
    Event<> event;
    std::vector<std::string> journal;
    Listener& first = world.scene.CreateNode("first").AddComponent<Listener>();
    Listener& second = world.scene.CreateNode("second").AddComponent<Listener>();
    Listener& third = world.scene.CreateNode("third").AddComponent<Listener>();
    int nested = 0;

    event.AddListener(first, [&, name = std::string("first listener, long enough to live on the heap")] {
        world.DestroyImmediate(&first);
        for (int i = 0; i < 64; ++i) event.AddListener([&journal] { journal.push_back("added"); });
        journal.push_back(name);
    });
    event.AddListener(second, [&, name = std::string("second listener, long enough to live on the heap")] {
        event.RemoveListeners(third);
        if (nested++ == 0) event.Invoke();
        journal.push_back(name);
    });
    event.AddListener(third, [&journal] { journal.push_back("third"); });

    event.Invoke();
    // The nested raise ran inside the second listener: the first listener was gone by then, the
    // third removed, and the 64 added during the outer raise are first called by the nested one.
    const std::string firstName = "first listener, long enough to live on the heap";
    const std::string secondName = "second listener, long enough to live on the heap";
    std::vector<std::string> expected = {firstName, secondName};  // the second: the nested raise's
    for (int i = 0; i < 64; ++i) expected.push_back("added");
    expected.push_back(secondName);
    EXPECT_EQ(journal, expected);

    journal.clear();
    event.Invoke();
    std::vector<std::string> after = {secondName};
    for (int i = 0; i < 64; ++i) after.push_back("added");
    EXPECT_EQ(journal, after) << "the order of adding holds: the second listener, then the added ones";
    EXPECT_EQ(event.ListenerCount(), 65u);
}

}  // namespace
