// The managers' class-wide accessors: latest wins, first wins, first wins and survives loads, for the
// component family and for the hand-written template managers.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/Store.h"
#include "engine/World.h"
#include "state/DataManager.h"
#include "state/Singleton.h"
#include "support/MarketFixture.h"

using engine::Handle;
using engine::Node;
using engine::World;

namespace {

class Latest : public SingletonDestroyMono<Latest> {
public:
    int updates = 0;

protected:
    void Update() override { ++updates; }
};

class Keeper : public SingletonDontDestroyMono<Keeper> {
public:
    int updates = 0;

protected:
    void Update() override { ++updates; }
};

class FirstOnly : public engine::Component {
public:
    static inline Handle<FirstOnly> instance;
    int updates = 0;

protected:
    void Awake() override { KestoTemplate::RegisterFirst(*this, instance); }
    void Update() override { ++updates; }
};

// Runs a step of the test's in the frame's update pass, after every component created before it.
class FrameHook : public engine::Component {
public:
    std::function<void()> onUpdate;

protected:
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

// A small world with one scene, rebuilt by every load, whose builder each test chooses.
class SingletonWorld : public ::testing::Test {
protected:
    void Load(std::function<void(World&)> builder) {
        const int index = world.scenes.Register("scene", std::move(builder));
        world.scenes.LoadSceneNow(index);
    }
    void Reload() {
        world.scenes.ReloadScene();
        world.Step();
    }
    template <class T>
    int CountAlive() {
        std::vector<T*> found;
        world.scene.FindComponents(found);
        return static_cast<int>(found.size());
    }

    World world;
};

TEST_F(SingletonWorld, LatestWinsWhileTheEarlierCopyKeepsRunningUnreachable) {
    Handle<Latest> first;
    Handle<Latest> second;
    Load([&](World& w) {
        first = &w.scene.CreateNode("first").AddComponent<Latest>();
        second = &w.scene.CreateNode("second").AddComponent<Latest>();
    });
    EXPECT_EQ(Latest::Instance(), second.Get());
    world.Step();
    world.Step();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->updates, 2);
    EXPECT_EQ(second->updates, 2);
    EXPECT_EQ(Latest::Instance(), second.Get());
}

TEST_F(SingletonWorld, LatestWinsNamesTheReloadedScenesComponent) {
    std::vector<Handle<Latest>> made;
    Load([&](World& w) { made.emplace_back(&w.scene.CreateNode("latest").AddComponent<Latest>()); });
    world.Step();
    Reload();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_FALSE(made[0]) << "the old scene's copy goes with its scene";
    ASSERT_TRUE(made[1]);
    EXPECT_EQ(Latest::Instance(), made[1].Get());
}

TEST_F(SingletonWorld, ADestroyedRegisteredComponentReadsAsAbsent) {
    Handle<Latest> only;
    Load([&](World& w) { only = &w.scene.CreateNode("latest").AddComponent<Latest>(); });
    world.DestroyImmediate(&only->node());
    EXPECT_EQ(Latest::Instance(), nullptr);
}

TEST_F(SingletonWorld, FirstWinsKeepsBothAliveAndNamesTheFirst) {
    Handle<FirstOnly> first;
    Handle<FirstOnly> second;
    Load([&](World& w) {
        first = &w.scene.CreateNode("first").AddComponent<FirstOnly>();
        second = &w.scene.CreateNode("second").AddComponent<FirstOnly>();
    });
    world.Step();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second) << "a later copy stays in the scene";
    EXPECT_EQ(FirstOnly::instance.Get(), first.Get());
    EXPECT_EQ(second->updates, 1) << "and keeps running";
    EXPECT_EQ(CountAlive<FirstOnly>(), 2);
}

TEST_F(SingletonWorld, FirstWinsTakesANewComponentOnceTheFirstIsGone) {
    Handle<FirstOnly> first;
    Load([&](World& w) { first = &w.scene.CreateNode("first").AddComponent<FirstOnly>(); });
    world.DestroyImmediate(&first->node());
    EXPECT_FALSE(FirstOnly::instance);
    FirstOnly& next = world.scene.CreateNode("next").AddComponent<FirstOnly>();
    EXPECT_EQ(FirstOnly::instance.Get(), &next);
}

TEST_F(SingletonWorld, DontDestroyKeepsTheFirstAcrossALoadAndDropsTheReloadedCopy) {
    std::vector<Handle<Keeper>> made;
    std::vector<Handle<Node>> nodes;
    Load([&](World& w) {
        Node& node = w.scene.CreateNode("keeper");
        made.emplace_back(&node.AddComponent<Keeper>());
        nodes.emplace_back(&node);
    });
    world.Step();
    Reload();
    ASSERT_EQ(made.size(), 2u);
    ASSERT_TRUE(made[0]) << "the first survives the load";
    EXPECT_EQ(Keeper::Instance(), made[0].Get());
    world.Step();
    EXPECT_FALSE(nodes[1]) << "the copy's node goes with it";
    EXPECT_EQ(made[0]->updates, 3);
    EXPECT_EQ(CountAlive<Keeper>(), 1);
}

TEST_F(SingletonWorld, DontDestroyCopyMadeDuringAFrameLastsUntilTheEndOfThatFrame) {
    Handle<Keeper> first;
    Load([&](World& w) { first = &w.scene.CreateNode("keeper").AddComponent<Keeper>(); });
    FrameHook& spawner = world.scene.CreateNode("spawner").AddComponent<FrameHook>();
    FrameHook& watcher = world.scene.CreateNode("watcher").AddComponent<FrameHook>();
    world.Step();

    Handle<Keeper> copy;
    Handle<Node> copyNode;
    bool seenLaterInTheFrame = false;
    spawner.onUpdate = [&] {
        Node& node = world.scene.CreateNode("copy");
        copyNode = &node;
        copy = &node.AddComponent<Keeper>();
        spawner.onUpdate = nullptr;
    };
    watcher.onUpdate = [&] {
        if (copyNode) seenLaterInTheFrame = true;
    };
    world.Step();
    EXPECT_TRUE(seenLaterInTheFrame) << "the copy is not taken out before the end of the frame";
    EXPECT_FALSE(copyNode) << "the copy's node is gone once the frame is over";
    EXPECT_FALSE(copy);
    EXPECT_EQ(Keeper::Instance(), first.Get());
}

// ---- The template managers in the market scene ------------------------------------------------

class MarketSingletons : public testsupport::MarketFixture {
protected:
    engine::Node* RootNamed(const std::string& name, int nth) {
        int seen = 0;
        for (const auto& root : world->scene.Roots())
            if (root->name == name && !root->IsDestroyed() && seen++ == nth) return root.get();
        return nullptr;
    }
};

TEST_F(MarketSingletons, AReloadedGameManagerCopyGoesAtOnceAndLeavesTheSurvivorAlone) {
    LaunchAndFill();
    KestoTemplate::GameManager* survivor = &Game();
    survivor->AddMoney(75);
    survivor->LevelUp();
    survivor->cameraTier = 1;
    store.SetInt("cameraTier", 1);
    store.DeleteKey("customerSpawnCount");
    store.Flush();

    world->scenes.ReloadScene();
    Frame();

    EXPECT_EQ(KestoTemplate::GameManager::instance.Get(), survivor);
    EXPECT_EQ(survivor->money, 75);
    EXPECT_EQ(survivor->level, 2);
    EXPECT_EQ(survivor->cameraTier, 1);
    EXPECT_EQ(CountNodes("GameManager"), 2) << "the reloaded scene brings its own GameManager node";
    engine::Node* copyNode = RootNamed("GameManager", 1);
    ASSERT_NE(copyNode, nullptr);
    EXPECT_NE(copyNode, &survivor->node());
    EXPECT_TRUE(copyNode->Components().empty()) << "the copy destroyed itself at once, not at the end of a frame";
    std::vector<KestoTemplate::GameManager*> managers;
    world->scene.FindComponents(managers);
    EXPECT_EQ(managers.size(), 1u);

    // The copy's creation step still made sure of the customer count.
    EXPECT_EQ(store.GetInt("customerSpawnCount", -1), 1);
    ASSERT_TRUE(store.Durable().count("customerSpawnCount"));
    EXPECT_EQ(store.Durable().at("customerSpawnCount"), engine::StoreValue::Int(1));
}

TEST_F(MarketSingletons, AReloadedDataManagerCopyGoesAtOnceAndTheFirstKeepsItsValues) {
    LaunchAndFill();
    KestoTemplate::DataManager* first = KestoTemplate::DataManager::instance.Get();
    ASSERT_NE(first, nullptr);
    first->SetMoney(33);
    first->SetSound(false);
    world->scenes.ReloadScene();
    Frame();
    EXPECT_EQ(KestoTemplate::DataManager::instance.Get(), first);
    EXPECT_EQ(first->money, 33);
    EXPECT_FALSE(first->sound);
    std::vector<KestoTemplate::DataManager*> managers;
    world->scene.FindComponents(managers);
    EXPECT_EQ(managers.size(), 1u);
}

}  // namespace
