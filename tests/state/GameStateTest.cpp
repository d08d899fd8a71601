// The stored game state through the market scene: what a first start writes and makes durable,
// what later starts restore, money and settings, and where the camera stands for the stored tier.
#include <gtest/gtest.h>

#include <string>

#include "engine/Store.h"
#include "state/DataManager.h"
#include "state/GameManager.h"
#include "support/MarketFixture.h"

using engine::StoreValue;
using KestoTemplate::DataManager;
using KestoTemplate::GameManager;

namespace {

class GameState : public testsupport::MarketFixture {
protected:
    DataManager& Data() { return *DataManager::instance; }
    bool Durable(const std::string& key, const StoreValue& value) {
        auto it = store.Durable().find(key);
        return it != store.Durable().end() && it->second == value;
    }
    void ExpectCameraAtTier(int tier) {
        engine::Camera* camera = world->MainCamera();
        ASSERT_NE(camera, nullptr);
        const GameManager& game = Game();
        const engine::Vec3 at = camera->node().Position();
        const engine::Vec3 want = game.cameraTierList.at(tier);
        EXPECT_NEAR(at.x, want.x, 1e-4f);
        EXPECT_NEAR(at.y, want.y, 1e-4f);
        EXPECT_NEAR(at.z, want.z, 1e-4f);
        EXPECT_FLOAT_EQ(camera->orthographicSize, game.cameraSizeList.at(tier));
    }
};

TEST_F(GameState, FirstStartOnAnEmptyStore) {
    Launch();
    EXPECT_EQ(Data().level, 1);
    EXPECT_EQ(Data().money, 0);
    EXPECT_TRUE(Data().sound);
    EXPECT_TRUE(Data().vibration);
    EXPECT_EQ(Game().level, 1);
    EXPECT_EQ(Game().money, 0);
    EXPECT_EQ(Game().customerSpawnCount, 1);
    EXPECT_EQ(Game().cameraTier, 0);

    // Written and made durable while the scene is created, before any frame.
    EXPECT_TRUE(Durable("customerSpawnCount", StoreValue::Int(1)));
    EXPECT_TRUE(Durable("cameraTier", StoreValue::Int(0)));
    EXPECT_FALSE(store.HasKey("succeedAmountFood")) << "the progress values wait for the first frame";

    Frame();
    EXPECT_TRUE(Durable("succeedAmountFood", StoreValue::Float(0.0f)));
    EXPECT_TRUE(Durable("createFoodIndex", StoreValue::Int(0)));
    EXPECT_TRUE(Durable("createCustomerIndex", StoreValue::Int(0)));
    EXPECT_FALSE(store.HasKey("succeedAmountCustomer"));
    EXPECT_EQ(Game().createFoodIndex, 0);
    EXPECT_EQ(Game().createCustomerIndex, 0);
}

TEST_F(GameState, LaterStartsRestoreTheStoredValues) {
    store.SetInt("level", 4);
    store.SetInt("money", 250);
    store.SetInt("customerSpawnCount", 3);
    store.SetFloat("succeedAmountFood", 0.4f);
    store.SetInt("createFoodIndex", 3);
    store.SetInt("createCustomerIndex", 2);
    store.Flush();
    Launch();
    Frame();
    EXPECT_EQ(Data().level, 4);
    EXPECT_EQ(Data().money, 250);
    EXPECT_EQ(Game().level, 4);
    EXPECT_EQ(Game().money, 250);
    EXPECT_EQ(Game().customerSpawnCount, 3);
    EXPECT_EQ(Game().createFoodIndex, 3);
    EXPECT_EQ(Game().createCustomerIndex, 2);
    EXPECT_EQ(store.GetInt("customerSpawnCount"), 3);
    EXPECT_FLOAT_EQ(store.GetFloat("succeedAmountFood"), 0.4f) << "a stored progress value is not reset";
    EXPECT_EQ(store.GetInt("createFoodIndex"), 3);
    EXPECT_TRUE(Durable("cameraTier", StoreValue::Int(0))) << "only the missing tier is written";
}

TEST_F(GameState, StoredFoodIndexWithoutItsProgressValueStartsOver) {
    store.SetInt("createFoodIndex", 3);
    store.Flush();
    Launch();
    Frame();
    EXPECT_EQ(Game().createFoodIndex, 0);
    EXPECT_TRUE(Durable("createFoodIndex", StoreValue::Int(0)));
    EXPECT_TRUE(Durable("succeedAmountFood", StoreValue::Float(0.0f)));
}

TEST_F(GameState, MoneyIsStoredAndFlushedOnEveryChange) {
    LaunchAndFill();
    Game().AddMoney(20);
    EXPECT_TRUE(Durable("money", StoreValue::Int(20)));

    const int flushes = store.FlushCount();
    Game().AddMoney(0);
    EXPECT_GT(store.FlushCount(), flushes) << "adding nothing still writes and flushes";
    EXPECT_TRUE(Durable("money", StoreValue::Int(20)));

    Game().AddMoney(-50);
    EXPECT_EQ(Game().money, -30) << "spending more than is held goes below zero";
    EXPECT_EQ(Data().money, -30);
    EXPECT_TRUE(Durable("money", StoreValue::Int(-30)));

    Relaunch();
    EXPECT_EQ(Game().money, -30);
}

TEST_F(GameState, LevelUpIsStoredAndFlushed) {
    LaunchAndFill();
    Game().LevelUp();
    Game().LevelUp();
    EXPECT_EQ(Game().level, 3);
    EXPECT_EQ(Data().level, 3);
    EXPECT_TRUE(Durable("level", StoreValue::Int(3)));
}

TEST_F(GameState, SettingsAreStoredAsOneOrZero) {
    LaunchAndFill();
    Data().SetSound(false);
    Data().SetVibration(false);
    EXPECT_FALSE(Data().sound);
    EXPECT_FALSE(Data().vibration);
    EXPECT_TRUE(Durable("sound", StoreValue::Int(0)));
    EXPECT_TRUE(Durable("vibration", StoreValue::Int(0)));
    Data().SetSound(true);
    Data().SetVibration(true);
    EXPECT_TRUE(Durable("sound", StoreValue::Int(1)));
    EXPECT_TRUE(Durable("vibration", StoreValue::Int(1)));
}

struct StoredSetting {
    int stored;
    bool on;
};

class StoredSettings : public GameState, public ::testing::WithParamInterface<StoredSetting> {};

TEST_P(StoredSettings, OnlyOneReadsAsOn) {
    store.SetInt("sound", GetParam().stored);
    store.SetInt("vibration", GetParam().stored);
    Launch();
    EXPECT_EQ(Data().sound, GetParam().on);
    EXPECT_EQ(Data().vibration, GetParam().on);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredSettings,
                         ::testing::Values(StoredSetting{1, true}, StoredSetting{0, false}, StoredSetting{2, false},
                                           StoredSetting{-1, false}),
                         [](const auto& info) {
                             const int stored = info.param.stored;
                             return (stored < 0 ? "StoredMinus" : "Stored") + std::to_string(stored < 0 ? -stored : stored);
                         });

TEST_F(GameState, TheCameraStandsAtTheStoredTierFromTheStart) {
    store.SetInt("cameraTier", 2);
    Launch();
    EXPECT_EQ(Game().cameraTier, 2);
    ExpectCameraAtTier(2);
    Wait(0.5);
    ExpectCameraAtTier(2);
}

TEST_F(GameState, AReloadedScenesCameraIsPlacedForTheCurrentTier) {
    store.SetInt("cameraTier", 1);
    LaunchAndFill();
    engine::Handle<engine::Camera> before(world->MainCamera());
    world->scenes.ReloadScene();
    Frame();
    engine::Camera* after = world->MainCamera();
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(before) << "the reloaded scene brings its own camera";
    EXPECT_EQ(Game().MainCamera(), after);
    ExpectCameraAtTier(1);
}

TEST_F(GameState, ATierReachedInPlayHoldsAfterAReload) {
    LaunchAndFill();
    Game().cameraTier = 2;
    world->scenes.ReloadScene();
    Frame();
    ExpectCameraAtTier(2);
}

TEST_F(GameState, ATierUpMovesTheCameraToTheNextTierInAFifthOfASecond) {
    LaunchAndFill();
    Game().cameraTier = 1;
    Game().CameraMove();
    engine::Camera* camera = world->MainCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->orthographicSize, Game().cameraSizeList[0]) << "the zoom starts from the tier before";
    Wait(0.1);
    EXPECT_GT(camera->orthographicSize, Game().cameraSizeList[0]);
    EXPECT_LT(camera->orthographicSize, Game().cameraSizeList[1]);
    Wait(0.15);
    ExpectCameraAtTier(1);
}

TEST_F(GameState, AfterAReloadATierUpMovesTheReloadedScenesCamera) {
    LaunchAndFill();
    world->scenes.ReloadScene();
    Frame();
    Game().cameraTier = 1;
    Game().CameraMove();
    Wait(0.3);
    ExpectCameraAtTier(1);
}

}  // namespace
