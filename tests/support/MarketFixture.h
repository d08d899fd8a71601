#pragma once
// The real market scene in a world with recording back ends and a memory store, the fixed 1/60 s
// step, and taps through the real pointer and ray-cast path (at the same screen points the runner
// uses). Helpers read the board the way a player would see it.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/automation/MarketGame.h"
#include "board/FoodManager2.h"
#include "board/PlatformController.h"
#include "board/SuffleController.h"
#include "content/Market.h"
#include "customers/LockController.h"
#include "engine/Store.h"
#include "engine/World.h"
#include "platform/headless/Recording.h"
#include "state/GameEvents.h"
#include "state/GameManager.h"

namespace testsupport {

class MarketFixture : public ::testing::Test {
protected:
    MarketFixture() : audio(events), haptics(events), analytics(events) {}

    // Starts the game on the current store, as a player opening it.
    void Launch(std::uint32_t seed = 1) {
        world.reset();
        world = std::make_unique<engine::World>(engine::Backends{&GameStore(), &audio, &haptics, &analytics}, seed);
        world->log.ClearSinks();
        world->log.AddSink([this](engine::LogLevel level, const std::string& line) {
            events.Add({"log", level == engine::LogLevel::Error ? "error" : "info", line, 0, false});
        });
        audio.SetClock([this] { return world ? world->clock.Time() : 0.0; });
        if (tuning)
            world->scenes.LoadSceneNow(content::RegisterMarket(*world, *tuning));
        else
            market.Install(*world);
    }
    // Starts, and waits until the board has been filled.
    void LaunchAndFill(std::uint32_t seed = 1) {
        Launch(seed);
        Wait(0.2);
    }
    // Quits as a player would (the store is flushed) and starts again.
    void Relaunch(std::uint32_t seed = 1) {
        world->Settle();
        GameStore().Flush();
        LaunchAndFill(seed);
    }

    void Wait(double seconds) { world->Advance(seconds); }
    void Frame() { world->Step(); }

    // Presses at the target's screen point for one frame, like `tap` of the runner.
    void Tap(const std::string& target) {
        const auto colon = target.find(':');
        const std::string kind = target.substr(0, colon);
        const std::string what = target.substr(colon + 1);
        std::string error;
        std::optional<engine::Vec2> point;
        if (kind == "xy")
            point = engine::Vec2(std::stof(what), std::stof(what.substr(what.find(',') + 1)));
        else
            point = market.TargetPoint(*world, kind, what, error);
        ASSERT_TRUE(point) << target << ": " << error;
        world->input.QueuePointer(true, *point);
        world->Step();
        world->input.QueuePointer(false, *point);
    }
    void TapPlatform(int id) { Tap("platform:" + std::to_string(id)); }

    FoodManager2& Board() { return *FoodManager2::Instance(); }
    KestoTemplate::GameManager& Game() { return *KestoTemplate::GameManager::instance; }
    PlatformController& Platform(int id) {
        for (const auto& p : Board().platforms)
            if (p && p->platformID == id) return *p;
        ADD_FAILURE() << "no platform " << id;
        return *Board().platforms.front();
    }
    // The kinds in a platform's slots, bottom first; "-" for an empty slot. Checks that the three
    // views of a slot (flag, reference, child) agree.
    std::vector<std::string> Slots(int id) {
        std::vector<std::string> kinds;
        PlatformController& p = Platform(id);
        for (std::size_t i = 0; i < p.SlotCount(); ++i) {
            Point* slot = p.SlotAt(i);
            engine::Node* food = slot->currentFood.Get();
            EXPECT_EQ(slot->hasFood, food != nullptr) << "platform " << id << " slot " << i;
            if (food) {
                EXPECT_EQ(food->Parent(), &slot->node()) << "platform " << id << " slot " << i;
            }
            auto* controller = food ? food->GetComponent<FoodController>() : nullptr;
            kinds.push_back(controller ? FoodTypeName(controller->myType) : "-");
        }
        return kinds;
    }
    engine::Node* FoodAt(int id, std::size_t slot) { return Platform(id).SlotAt(slot)->currentFood.Get(); }

    // Replaces a platform's foods with the given kinds, bottom first, made from the board's own
    // templates (test set-up for boards the deal would only give by chance).
    void SetSlots(int id, const std::vector<FoodTypes>& kinds) {
        PlatformController& p = Platform(id);
        for (std::size_t i = 0; i < p.SlotCount(); ++i) {
            Point* slot = p.SlotAt(i);
            if (engine::Node* food = slot->currentFood.Get()) {
                world->tweens.Kill(food->Id());
                world->DestroyImmediate(food);
            }
            slot->Clear();
        }
        for (std::size_t i = 0; i < kinds.size() && i < p.SlotCount(); ++i) {
            Point* slot = p.SlotAt(i);
            engine::Node& food = world->Instantiate(*TemplateOf(kinds[i]), &slot->node());
            food.localPosition = engine::Vec3(0.0f);
            auto* controller = food.GetComponent<FoodController>();
            controller->myPoint = slot;
            controller->myPlatform = &p;
            slot->Put(food);
        }
    }
    engine::TemplateRef TemplateOf(FoodTypes kind) {
        for (const auto& t : Board().foodPrefabs)
            if (t->name == FoodTypeName(kind)) return t;
        ADD_FAILURE() << "no template for " << FoodTypeName(kind);
        return Board().foodPrefabs.front();
    }

    // The values `event` is raised with from now on, in order, while this world runs.
    std::shared_ptr<std::vector<int>> Hear(GameEvent event) {
        auto heard = std::make_shared<std::vector<int>>();
        GameEvents::Listen(event, [heard](int value) { heard->push_back(value); });
        return heard;
    }

    int CountNodes(const std::string& name) {
        int n = 0;
        for (const auto& root : world->scene.Roots())
            if (root->name == name && !root->IsDestroyed()) ++n;
        return n;
    }

    // The store the game plays on: `store`, unless a test keeps its own.
    virtual engine::Store& GameStore() { return store; }

    platform::EventLog events;
    platform::RecordingAudio audio;
    platform::RecordingHaptics haptics;
    platform::RecordingAnalytics analytics;
    engine::MemoryStore store;
    automation::MarketGame market;
    std::optional<content::Tuning> tuning;  // the market's, unless a test gives its own
    std::unique_ptr<engine::World> world;
};

}  // namespace testsupport
