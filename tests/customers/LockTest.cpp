// Buying shelves through their locks, and the camera tier that the purchases move on.
#include <gtest/gtest.h>

#include <functional>

#include "customers/CustomerController.h"
#include "support/MarketFixture.h"

using testsupport::MarketFixture;

namespace {

class LockTest : public MarketFixture {
protected:
    LockController& LockOf(int platformId) { return *Platform(platformId).lockModel->GetComponent<LockController>(); }
    void StartWithMoney(int money) {
        store.SetInt("money", money);
        LaunchAndFill();
        events.Clear();
    }
};

TEST_F(LockTest, WithoutEnoughMoneyTheLockFlashesRedAndWigglesAndNothingChanges) {
    StartWithMoney(39);
    const auto storedBefore = store.Entries();
    TapPlatform(4);
    EXPECT_EQ(events.Names("sound"), (std::vector<std::string>{"wrong"}));
    EXPECT_EQ(events.Names("haptic"), (std::vector<std::string>{"heavy"}));
    LockController& lock = LockOf(4);
    Wait(0.1);
    EXPECT_LT(lock.platformImage->color.g, 0.9f) << "the sign turns red";
    EXPECT_GT(glm::abs(lock.lockImage->LocalEulerAngles().z - 180.0f), 150.0f) << "the padlock tilts";
    Wait(0.6);
    EXPECT_EQ(lock.platformImage->color, engine::Color(1.0f)) << "and back";
    EXPECT_NEAR(glm::abs(glm::dot(lock.lockImage->localRotation, engine::Quat(1, 0, 0, 0))), 1.0f, 1e-4f);
    EXPECT_EQ(lock.tekrarSayisi, 2);
    EXPECT_EQ(Game().money, 39);
    EXPECT_EQ(store.Entries(), storedBefore);
    EXPECT_TRUE(Platform(4).isLocked);
}

TEST_F(LockTest, WithTheMoneyThePlatformIsBoughtAndThePriceTakenWhenTheLockHasShrunk) {
    StartWithMoney(40);
    TapPlatform(4);
    EXPECT_EQ(events.Names("sound"), (std::vector<std::string>{"coin"}));
    EXPECT_EQ(events.Names("haptic"), (std::vector<std::string>{"medium"}));
    EXPECT_FALSE(Platform(4).isLocked) << "bought in memory at the tap";
    EXPECT_EQ(store.Durable().at("isLocked4"), engine::StoreValue::Int(1)) << "stored only with its price";
    EXPECT_EQ(Game().money, 40);
    // A second tap while the lock shrinks must not buy the shelf twice.
    TapPlatform(4);
    Wait(0.25);
    EXPECT_EQ(Game().money, 0);
    EXPECT_EQ(store.Durable().at("money"), engine::StoreValue::Int(0));
    EXPECT_EQ(store.Durable().at("isLocked4"), engine::StoreValue::Int(0)) << "the purchase and its price together";
    EXPECT_FALSE(Platform(4).lockModel->ActiveSelf());
    EXPECT_TRUE(Platform(4).platformModel->ActiveSelf());
    Wait(0.3);
    EXPECT_NEAR(Platform(4).platformModel->localScale.x, 1.0f, 1e-4f) << "the shelf grows back to its size";
    // A bought shelf starts empty and takes moves at once.
    TapPlatform(1);
    TapPlatform(4);
    EXPECT_EQ(Slots(4)[0], Board().foodPrefabs[1]->name);
}

TEST_F(LockTest, TheFourthShelfMovesTheCameraToTheNextTierAndRevealsTheNextRow) {
    StartWithMoney(5000);
    const auto& t = Game();
    TapPlatform(4);
    Wait(0.2 + 1.0 / 60);
    EXPECT_EQ(Game().cameraTier, 1);
    EXPECT_EQ(store.Durable().at("cameraTier"), engine::StoreValue::Int(1));
    engine::Camera* camera = world->MainCamera();
    Wait(0.1);
    EXPECT_GT(camera->orthographicSize, t.cameraSizeList[0]) << "the view widens";
    EXPECT_LT(camera->orthographicSize, t.cameraSizeList[1]) << "linearly, over 0.2 s";
    Wait(0.2);
    EXPECT_FLOAT_EQ(camera->orthographicSize, t.cameraSizeList[1]);
    EXPECT_NEAR(glm::distance(camera->node().Position(), t.cameraTierList[1]), 0.0f, 1e-4f);
    for (int id = 5; id <= 8; ++id) {
        EXPECT_TRUE(Platform(id).lockModel->ActiveSelf()) << id;
        EXPECT_EQ(store.Durable().at("isOpened" + std::to_string(id)), engine::StoreValue::Int(1)) << id;
    }
    EXPECT_FALSE(Platform(9).lockModel->ActiveSelf());

    // Three more purchases change nothing; the eighth shelf opens tier 2.
    for (int id = 5; id <= 7; ++id) {
        TapPlatform(id);
        Wait(0.5);
        EXPECT_EQ(Game().cameraTier, 1) << id;
    }
    TapPlatform(8);
    Wait(0.5);
    EXPECT_EQ(Game().cameraTier, 2);
    for (int id = 9; id <= 12; ++id) EXPECT_TRUE(Platform(id).lockModel->ActiveSelf()) << id;
    // Further purchases never tier up.
    TapPlatform(9);
    Wait(0.5);
    EXPECT_EQ(Game().cameraTier, 2);
    EXPECT_FALSE(Platform(9).isLocked);
    EXPECT_EQ(Game().money, 5000 - 40 - 120 - 160 - 200 - 240 - 400);
}

// Whatever ends the game or the scene while the lock shrinks, the purchase is whole or absent:
// a relaunch, a restart or a hidden page that is then closed keeps it with its price taken; a kill
// keeps neither.
TEST_F(LockTest, APurchaseCutShortIsKeptWholeWithItsPriceOrNotAtAll) {
    struct Case {
        const char* name;
        std::function<void()> cut;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"relaunch", [this] { Relaunch(); }, true},
        {"restart", [this] {
             Game().RestartScene();
             Frame();
         }, true},
        {"hidden page, then closed", [this] {
             world->Settle();
             store.Flush();
             store = engine::MemoryStore(store.Durable());
             LaunchAndFill();
         }, true},
        {"kill", [this] {
             store = engine::MemoryStore(store.Durable());
             LaunchAndFill();
         }, false},
    };
    for (const Case& c : cases) {
        for (const double after : {0.0, 0.1, 0.15}) {  // the shrink ends 0.2 s after the tap
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(after) + " s after the tap");
            store = engine::MemoryStore();
            StartWithMoney(100);
            TapPlatform(4);
            Wait(after);
            c.cut();
            Wait(0.5);
            EXPECT_EQ(store.Durable().at("isLocked4"), engine::StoreValue::Int(c.kept ? 0 : 1));
            EXPECT_EQ(store.Durable().at("money"), engine::StoreValue::Int(c.kept ? 60 : 100));
            EXPECT_EQ(Game().money, c.kept ? 60 : 100);
            EXPECT_EQ(Game().Spendable(), Game().money) << "nothing stays promised";
            EXPECT_EQ(Platform(4).isLocked, !c.kept);
            EXPECT_EQ(Platform(4).platformModel->ActiveSelf(), c.kept);
            EXPECT_EQ(Platform(4).lockModel->ActiveSelf(), !c.kept);
        }
    }
}

// A lock refused and then tapped again once the money is there (a coin landing meanwhile) is
// bought whatever moment of the refusal's flash and wiggle the second tap falls on: the purchase
// is stored, its price taken and nothing stays promised. A shelf's lock and a customer place's.
TEST_F(LockTest, ALockBoughtDuringItsRefusalIsStoredWithItsPrice) {
    struct Case {
        const char* name;
        std::function<LockController&()> lock;
        std::function<void(LockController&)> expectBought;
    };
    const std::vector<Case> cases = {
        {"a shelf's lock", [this]() -> LockController& { return LockOf(4); },
         [this](LockController&) {
             EXPECT_EQ(store.Durable().at("isLocked4"), engine::StoreValue::Int(0));
             EXPECT_FALSE(Platform(4).isLocked);
             EXPECT_TRUE(Platform(4).platformModel->ActiveSelf());
             EXPECT_NEAR(Platform(4).platformModel->localScale.x, 1.0f, 1e-4f);
         }},
        {"a customer place's lock", []() -> LockController& { return *CustomerController::Instance()->placeLocks.at(0); },
         [this](LockController& lock) {
             EXPECT_EQ(store.Durable().at("customerOpened" + std::to_string(lock.lockID)), engine::StoreValue::Int(1));
             EXPECT_EQ(store.Durable().at("customerSpawnCount"), engine::StoreValue::Int(2));
             EXPECT_EQ(Game().customerSpawnCount, 2);
         }},
    };
    constexpr int kRefusalFrames = 30;  // the red flash ends 0.5 s after the refusal, the wiggle before
    for (const Case& c : cases) {
        for (int frames = 0; frames <= kRefusalFrames; ++frames) {
            SCOPED_TRACE(std::string(c.name) + ", second tap " + std::to_string(frames) + " frames after the refusal");
            store = engine::MemoryStore();
            StartWithMoney(1);
            LockController& lock = c.lock();
            const int price = lock.lockCost;
            Game().AddMoney(price - 2);
            const std::string target = "lock:" + std::to_string(lock.lockID);
            Tap(target);
            ASSERT_EQ(events.Names("sound"), (std::vector<std::string>{"wrong"}));
            for (int i = 0; i < frames; ++i) Frame();
            Game().AddMoney(1);  // the coin that makes the price
            Tap(target);
            Wait(0.6);
            c.expectBought(lock);
            EXPECT_EQ(Game().money, 0);
            EXPECT_EQ(store.Durable().at("money"), engine::StoreValue::Int(0));
            EXPECT_EQ(Game().Spendable(), Game().money) << "nothing stays promised";
            EXPECT_FALSE(lock.node().ActiveSelf());
            EXPECT_EQ(lock.tekrarSayisi, 2);
            if (HasFatalFailure() || HasNonfatalFailure()) return;  // one moment at fault says it all
        }
    }
}

// A lock refused while it grows into view (the tier's reveal) still grows to its full size.
TEST_F(LockTest, ALockRefusedAsItIsRevealedGrowsToItsSize) {
    StartWithMoney(50);
    const engine::Vec3 size = LockOf(5).node().localScale;
    TapPlatform(4);  // the tier's last shelf: the next row's locks grow in as its lock has shrunk
    Wait(0.2 + 3.0 / 60);  // a few frames into their growth
    ASSERT_LT(LockOf(5).node().localScale.x, size.x);
    TapPlatform(5);
    EXPECT_EQ(events.Names("sound"), (std::vector<std::string>{"coin", "wrong"}));
    Wait(0.6);
    EXPECT_NEAR(glm::distance(LockOf(5).node().localScale, size), 0.0f, 1e-4f);
}

TEST_F(LockTest, TwoLocksTappedInOneMomentSpendOnlyWhatIsThere) {
    StartWithMoney(1000);
    TapPlatform(4);
    Wait(0.5);
    Game().AddMoney(-Game().money + 130);  // enough for the 120 lock but not for both 120 and 160
    TapPlatform(5);
    TapPlatform(6);  // the 120 is promised already
    Wait(0.5);
    EXPECT_EQ(Game().money, 10);
    EXPECT_FALSE(Platform(5).isLocked);
    EXPECT_TRUE(Platform(6).isLocked);
}

TEST_F(LockTest, BoughtShelvesAndTheTierStayBoughtAfterARelaunch) {
    StartWithMoney(1000);
    TapPlatform(4);
    Wait(0.5);
    Relaunch();
    EXPECT_EQ(Game().cameraTier, 1);
    EXPECT_NEAR(glm::distance(world->MainCamera()->node().Position(), Game().cameraTierList[1]), 0.0f, 1e-4f);
    EXPECT_TRUE(Platform(4).platformModel->ActiveSelf());
    EXPECT_FALSE(Platform(4).lockModel->ActiveSelf());
    EXPECT_NE(Slots(4)[0], "-") << "a shelf bought earlier is dealt at the next start";
    EXPECT_TRUE(Platform(5).lockModel->ActiveSelf());
    EXPECT_EQ(Game().money, 960);
}

}  // namespace
