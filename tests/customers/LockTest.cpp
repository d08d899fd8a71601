// Buying shelves through their locks, and the camera tier that the purchases move on; each purchase
// stored whole in one flush, and the locks' ids, under which saves keep the purchases.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "content/Tuning.h"
#include "customers/CustomerController.h"
#include "customers/CustomerMove.h"
#include "engine/Store.h"
#include "support/MarketFixture.h"

using testsupport::MarketFixture;

namespace {

// Buys shelves by tapping locked platforms and checks the money, the store, the lock and shelf
// models, and the camera tier the purchases lead to. A purchase has two moments: the tap unlocks
// the platform in memory, and about 0.2 s later, when the lock has shrunk, the price is taken and
// both are stored. The tests step the game clock between these moments and compare the game's own
// state with store.Durable(), the part of the store that a kill leaves behind.
class LockTest : public MarketFixture {
protected:
    LockController& LockOf(int platformId) { return *Platform(platformId).lockModel->GetComponent<LockController>(); }
    // Money goes into the store before the launch so that the game starts with it. Events are
    // cleared last, because the tests compare whole lists of sounds and haptics and would
    // otherwise count those of the launch.
    void StartWithMoney(int money) {
        store.SetInt("money", money);
        LaunchAndFill();
        events.Clear();
    }
};

TEST_F(LockTest, WithoutEnoughMoneyTheLockFlashesRedAndWigglesAndNothingChanges) {
    StartWithMoney(39);
    // Copied after the launch, so the comparison at the end covers only what the refused tap did.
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
    // A quaternion and its negative are the same rotation, so an absolute dot product of 1 with
    // the identity means upright, whichever sign the wiggle ended on.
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
    // Long enough for the 0.2 s shrink to end. From 40 coins the balance must come to exactly 0,
    // so the price is taken once despite two taps.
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
    // The tier's rise is a moment of the game, heard once the next row's locks are on their way in.
    const auto rose = Hear(GameEvent::TierRose);
    std::vector<bool> nextRowShownAsItRose;
    GameEvents::Listen(GameEvent::TierRose, [&](int tier) {
        EXPECT_EQ(Game().cameraTier, tier);
        const int first = tier == 1 ? 5 : 9;
        nextRowShownAsItRose.push_back(Platform(first).lockModel->ActiveSelf() && Platform(first).isOpened);
    });
    TapPlatform(4);
    EXPECT_TRUE(rose->empty()) << "not while the bought lock shrinks";
    Wait(0.2 + 1.0 / 60);
    EXPECT_EQ(*rose, (std::vector<int>{1}));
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
    EXPECT_EQ(*rose, (std::vector<int>{1, 2})) << "once a tier";
    EXPECT_EQ(nextRowShownAsItRose, (std::vector<bool>{true, true}));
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
             // The order matters: Settle completes the pending purchase, Flush makes it durable,
             // and only then is the store rebuilt from its durable entries, which drops everything
             // else.
             world->Settle();
             store.Flush();
             store = engine::MemoryStore(store.Durable());
             LaunchAndFill();
         }, true},
        {"kill", [this] {
             // With no Settle or Flush first, the new store holds only what was durable at the
             // moment of the cut.
             store = engine::MemoryStore(store.Durable());
             LaunchAndFill();
         }, false},
    };
    for (const Case& c : cases) {
        // Even the latest cut, at 0.15 s, falls before the price is taken, so the purchase is
        // still pending in every run.
        for (const double after : {0.0, 0.1, 0.15}) {  // the shrink ends 0.2 s after the tap
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(after) + " s after the tap");
            // A fresh store for each run; otherwise a shelf kept by the run before would already
            // be unlocked.
            store = engine::MemoryStore();
            StartWithMoney(100);
            TapPlatform(4);
            Wait(after);
            c.cut();
            // Runs past the moment the shrink would have ended, so a price taken a second time
            // after the cut would show.
            Wait(0.5);
            EXPECT_EQ(store.Durable().at("isLocked4"), engine::StoreValue::Int(c.kept ? 0 : 1));
            // The shelf costs 40: 100 becomes 60 if the purchase is kept and stays 100 if not.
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
    // The first purchase must finish before platforms 5 and 6 offer their locks.
    TapPlatform(4);
    Wait(0.5);
    // AddMoney takes a difference: with 960 left after the first shelf it adds -830, which leaves
    // 130.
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
    // Read straight after the relaunch with no Wait, so the camera must start at the stored tier
    // and not travel there.
    EXPECT_NEAR(glm::distance(world->MainCamera()->node().Position(), Game().cameraTierList[1]), 0.0f, 1e-4f);
    EXPECT_TRUE(Platform(4).platformModel->ActiveSelf());
    EXPECT_FALSE(Platform(4).lockModel->ActiveSelf());
    EXPECT_NE(Slots(4)[0], "-") << "a shelf bought earlier is dealt at the next start";
    EXPECT_TRUE(Platform(5).lockModel->ActiveSelf());
    EXPECT_EQ(Game().money, 960);
}

// ---- A purchase in one flush ------------------------------------------------------------------

// A store that keeps what each flush made durable: every state a kill could leave in the file.
class FlushRecorder : public engine::MemoryStore {
public:
    void Flush() override {
        MemoryStore::Flush();
        flushed.push_back(Durable());
    }
    std::vector<std::map<std::string, engine::StoreValue>> flushed;
};

class PurchaseFlushTest : public LockTest {
protected:
    engine::Store& GameStore() override { return recorder; }
    FlushRecorder recorder;
};

// Each purchase, with the keys it stores and its price: a shelf that ends a tier stores the tier
// and the next row's locks with it, a place the customer count. Whatever flush a kill comes after,
// the file holds each purchase with all its keys and its price taken, or none of it.
TEST_F(PurchaseFlushTest, EveryFlushHoldsEachPurchaseWholeWithItsPriceOrNotAtAll) {
    struct Purchase {
        std::string lock;
        int price;
        std::map<std::string, int> keys;  // and the values it stores (the tier: at least that)
    };
    const std::vector<Purchase> purchases = {
        {"lock:4", 40, {{"isLocked4", 0}, {"cameraTier", 1}, {"isOpened5", 1}, {"isOpened6", 1}, {"isOpened7", 1}, {"isOpened8", 1}}},
        {"lock:13", 60, {{"customerOpened13", 1}, {"customerSpawnCount", 2}}},
        {"lock:5", 120, {{"isLocked5", 0}}},
        {"lock:6", 160, {{"isLocked6", 0}}},
        {"lock:7", 200, {{"isLocked7", 0}}},
        {"lock:8", 240, {{"isLocked8", 0}, {"cameraTier", 2}, {"isOpened9", 1}, {"isOpened10", 1}, {"isOpened11", 1}, {"isOpened12", 1}}},
    };
    const int start = 1000;
    recorder.SetInt("money", start);
    LaunchAndFill();
    for (const Purchase& p : purchases) {
        const std::size_t flushes = recorder.flushed.size();
        Tap(p.lock);
        Wait(0.5);
        EXPECT_EQ(recorder.flushed.size(), flushes + 1) << p.lock << " is stored in one flush";
    }
    EXPECT_EQ(Game().cameraTier, 2) << "every purchase was made";

    for (std::size_t f = 0; f < recorder.flushed.size(); ++f) {
        const auto& durable = recorder.flushed[f];
        int spent = 0;
        for (const Purchase& p : purchases) {
            std::size_t made = 0;
            for (const auto& [key, value] : p.keys) {
                const auto it = durable.find(key);
                const auto stored = it == durable.end() ? -1 : it->second.intValue;
                made += key == "cameraTier" ? stored >= value : stored == value;
            }
            EXPECT_TRUE(made == 0 || made == p.keys.size())
                << "flush " << f << " holds " << made << " of the " << p.keys.size() << " keys of " << p.lock << "'s purchase";
            if (made == p.keys.size()) spent += p.price;
        }
        EXPECT_EQ(durable.at("money"), engine::StoreValue::Int(start - spent))
            << "flush " << f << ": the price of each purchase it holds, and no other";
    }
}

// ---- The locks' ids ---------------------------------------------------------------------------

// The market with one more row of four shelves nearer the player, which the last row's purchases
// bring into view: the shelves take the next ids, their locks the ids `lockIds` gives them.
content::Tuning WithOneMoreRow(const std::function<std::vector<int>(const content::Tuning&)>& lockIds) {
    content::Tuning t = content::MarketTuning();
    const std::vector<int> locks = lockIds(t);
    const std::vector<content::PlatformTuning> last(t.platforms.end() - 4, t.platforms.end());
    int next = 0;
    for (const auto& p : t.platforms) next = std::max(next, p.id + 1);
    for (auto& p : t.platforms)
        if (p.revealsOnTierUp.empty() && p.position.z == last[0].position.z)
            for (int col = 0; col < 4; ++col) p.revealsOnTierUp.push_back(next + col);
    for (std::size_t col = 0; col < 4; ++col) {
        content::PlatformTuning shelf = last[col];
        shelf.id = next + static_cast<int>(col);
        shelf.lockId = locks[col];
        shelf.position.z -= 2.0f;
        shelf.revealsOnTierUp.clear();
        t.platforms.push_back(shelf);
    }
    t.opendPlatformIndex.push_back(static_cast<int>(t.platforms.size()) - 4);
    t.cameraTierList.push_back(t.cameraTierList.back());
    t.cameraSizeList.push_back(t.cameraSizeList.back());
    return t;
}

// A save with shelf 4 and the first customer place (lock 13) bought, played on a market with one
// more row of shelves: the place stays bought, its customer comes, and its lock stays off,
// whichever ids the new row's locks were given. New locks given the places' ids (as a row numbered
// on from the three rows before it once was) are left out, one line each; nothing that the save
// holds is renumbered.
TEST_F(LockTest, AFourthRowOfShelvesLeavesAnOldSavesBoughtPlaceBought) {
    struct Case {
        const char* name;
        std::function<std::vector<int>(const content::Tuning&)> lockIds;
        std::size_t leftOut;  // the first shelves of the new row
    };
    const std::vector<Case> cases = {
        {"its locks given the customer places' ids",
         [](const content::Tuning& t) {
             std::vector<int> ids;
             for (const auto& place : t.customerPlaces) ids.push_back(place.lockId);
             ids.push_back(1000);
             return ids;
         },
         3},
        {"its locks with ids nothing has had", [](const content::Tuning&) { return std::vector<int>{1000, 1001, 1002, 1003}; }, 0},
    };
    const content::Tuning shipped = content::MarketTuning();
    ASSERT_EQ(shipped.customerPlaces.size(), 3u);
    ASSERT_EQ(shipped.customerPlaces[0].lockId, 13);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = engine::MemoryStore();
        for (const auto& [key, value] : std::map<std::string, int>{{"money", 100},
                                                                   {"isLocked4", 0},
                                                                   {"cameraTier", 1},
                                                                   {"isOpened5", 1},
                                                                   {"isOpened6", 1},
                                                                   {"isOpened7", 1},
                                                                   {"isOpened8", 1},
                                                                   {"customerOpened13", 1},
                                                                   {"customerSpawnCount", 2}})
            store.SetInt(key, value);
        store.Flush();
        tuning = WithOneMoreRow(c.lockIds);
        const std::vector<content::PlatformTuning> row(tuning->platforms.end() - 4, tuning->platforms.end());
        const std::vector<int> locks = c.lockIds(*tuning);
        events.Clear();
        LaunchAndFill();
        Wait(1.0);

        std::vector<std::string> lines;
        for (const auto& e : events.Events())
            if (e.kind == "log" && e.name == "error") lines.push_back(e.detail);
        ASSERT_EQ(lines.size(), c.leftOut) << (lines.empty() ? "" : lines[0]);
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string shelf = "shelf " + std::to_string(row[i].id);
            bool built = false;
            for (const auto& p : Board().platforms) built = built || p->platformID == row[i].id;
            EXPECT_EQ(built, i >= c.leftOut) << shelf;
            if (i < c.leftOut) {
                EXPECT_EQ(lines[i], "market tuning: " + shelf + "'s lock id " + std::to_string(locks[i]) + " is customer place " +
                                        std::to_string(i + 1) + "'s; leaving " + shelf + " out");
            } else {
                EXPECT_TRUE(Platform(row[i].id).isLocked) << shelf;
                EXPECT_EQ(store.Durable().at("customerOpened" + std::to_string(locks[i])), engine::StoreValue::Int(0))
                    << "a new shelf's lock writes its key at its first start";
            }
        }

        CustomerController& spawner = *CustomerController::Instance();
        ASSERT_EQ(spawner.placeLocks.size(), 3u);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(spawner.placeLocks[j]->lockID, 13 + j) << "place " << j + 1 << " keeps its id";
        EXPECT_TRUE(spawner.placeLocks[0]->customerOpened);
        EXPECT_FALSE(spawner.placeLocks[0]->node().ActiveSelf()) << "the place bought is not for sale again";
        EXPECT_TRUE(spawner.placeLocks[1]->node().ActiveSelf()) << "the next place is";
        EXPECT_EQ(Game().customerSpawnCount, 2);
        std::set<int> waiting;
        for (const auto& customer : spawner.availableCustomers)
            if (customer && customer->phase == CustomerPhase::Waiting) waiting.insert(spawner.PlaceOf(customer->lastPointToMove.Get()));
        EXPECT_EQ(waiting, (std::set<int>{0, 1})) << "the bought place's customer comes";
        EXPECT_EQ(store.Durable().at("customerOpened13"), engine::StoreValue::Int(1));
        EXPECT_FALSE(Platform(4).isLocked);
        EXPECT_TRUE(Platform(5).lockModel->ActiveSelf());
    }
    tuning.reset();
}

// An id given twice in the market's table: the first holder keeps it, the other is left out with
// one line, and no other id changes.
TEST(LockIds, AnIdGivenTwiceIsKeptByItsFirstHolderAndTheOtherIsLeftOut) {
    struct Case {
        const char* name;
        std::function<void(content::Tuning&)> breakIt;
        const char* line;
        std::size_t shelvesLeftOut;
        std::size_t placesLeftOut;
    };
    const std::vector<Case> cases = {
        {"two shelves with one id", [](content::Tuning& t) { t.platforms[5].id = 5; }, "shelf id 5 is used twice; leaving the second shelf out", 1, 0},
        {"two shelves' locks with one id", [](content::Tuning& t) { t.platforms[6].lockId = 6; },
         "shelf 7's lock id 6 is shelf 6's lock's; leaving shelf 7 out", 1, 0},
        {"a shelf's lock with a customer place's id", [](content::Tuning& t) { t.platforms[1].lockId = 14; },
         "shelf 2's lock id 14 is customer place 2's; leaving shelf 2 out", 1, 0},
        {"two customer places with one id", [](content::Tuning& t) { t.customerPlaces[2].lockId = 13; },
         "customer place 3's lock id 13 is customer place 1's; leaving this place out", 0, 1},
    };
    const content::Tuning good = content::MarketTuning();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        content::Tuning t = good;
        c.breakIt(t);
        const content::Tuning broken = t;
        engine::Log log;
        std::vector<std::string> errors;
        log.ClearSinks();
        log.AddSink([&](engine::LogLevel, const std::string& line) { errors.push_back(line); });
        EXPECT_EQ(content::Validate(t, log), 1);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], std::string("market tuning: ") + c.line);
        ASSERT_EQ(t.platforms.size(), good.platforms.size() - c.shelvesLeftOut);
        ASSERT_EQ(t.customerPlaces.size(), good.customerPlaces.size() - c.placesLeftOut);
        EXPECT_EQ(t.PlaceCount(), good.PlaceCount() - static_cast<int>(c.placesLeftOut))
            << "a place left out takes its waiting place with it";
        // What stays is as the table gives it, in its order.
        std::size_t k = 0;
        for (const auto& p : t.platforms) {
            while (k < broken.platforms.size() && broken.platforms[k].position != p.position) ++k;
            ASSERT_LT(k, broken.platforms.size());
            EXPECT_EQ(p.id, broken.platforms[k].id);
            EXPECT_EQ(p.lockId, broken.platforms[k].lockId);
        }
        for (std::size_t j = 0; j < t.customerPlaces.size(); ++j)
            EXPECT_EQ(t.customerPlaces[j].lockId, broken.customerPlaces[j].lockId);
    }
    content::Tuning shipped = good;
    engine::Log quiet;
    quiet.ClearSinks();
    EXPECT_EQ(content::Validate(shipped, quiet), 0) << "the market as shipped gives every id once";
}

}  // namespace
