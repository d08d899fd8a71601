// The sorting game on the real market: the start-up fill, selection, moves, overflows and deals,
// played through taps on the real pointer and ray-cast path.
#include <gtest/gtest.h>

#include <set>

#include "content/Tuning.h"
#include "engine/Store.h"
#include "support/MarketFixture.h"

using engine::Vec3;
using testsupport::MarketFixture;

namespace {

// Plays the sorting game on a launched market and compares each shelf as a row of nine strings,
// slot 0 first, with "-" for a free slot. A typical test launches, waits for the fill, overwrites
// some platforms with SetSlots, taps, and then reads slots, selection, event log and cloud count.
// Bookkeeping is checked straight after a tap, but motion and landing sounds only after a wait.
// The deal tests also steer the shared random generator, which decides the kind and number of
// foods, so they seed it just before the deal.
const std::vector<std::string> kEmpty9(9, "-");

// Pads on the right, so a test names just the filled slots from the bottom: Row({"Pear"}) is one
// Pear and eight dashes. A list longer than size would be cut.
std::vector<std::string> Row(std::initializer_list<const char*> kinds, std::size_t size = 9) {
    std::vector<std::string> row(kinds.begin(), kinds.end());
    row.resize(size, "-");
    return row;
}

class BoardTest : public MarketFixture {
protected:
    // The kind the money-0 start deals: template 1's.
    std::string SecondTemplateKind() { return Board().foodPrefabs[1]->name; }
    int Sounds(const std::string& name) { return events.Count("sound", name); }
};

TEST_F(BoardTest, TheFirstStartFillsEveryOpenPlatformWithEightOfTheSecondTemplate) {
    Launch();
    Wait(0.05);
    EXPECT_EQ(Slots(1), kEmpty9) << "the fill waits 0.1 s after the board starts";
    // Brings the total to 0.2 s, past the 0.1 s at which the fill comes.
    Wait(0.15);
    const std::string kind = SecondTemplateKind();
    const std::vector<std::string> eight = [&] {
        // Eight foods leave one slot free, which the first-play move test below counts on.
        std::vector<std::string> row(8, kind);
        row.push_back("-");
        return row;
    }();
    for (int id = 1; id <= 12; ++id) {
        const bool open = id <= 3;
        EXPECT_EQ(Slots(id), open ? eight : kEmpty9) << "platform " << id;
        EXPECT_EQ(Platform(id).platformModel->ActiveSelf(), open);
        EXPECT_EQ(Platform(id).lockModel->ActiveSelf(), id == 4) << "only the lock of platform 4 is offered";
        const std::string key = std::to_string(id);
        // Presence is asserted apart from the value, so that a key that was not written cannot
        // pass for a stored 0.
        ASSERT_TRUE(store.Durable().count("isOpened" + key)) << id;
        ASSERT_TRUE(store.Durable().count("isLocked" + key)) << id;
        EXPECT_EQ(store.GetInt("isLocked" + key), open ? 0 : 1);
        // isOpened marks the platform on offer and not those in use: platforms 1 to 3 store 0
        // under both keys, platform 4 stores 1 under both, and 5 to 12 store isLocked 1 and
        // isOpened 0.
        EXPECT_EQ(store.GetInt("isOpened" + key), id == 4 ? 1 : 0);
    }
    EXPECT_EQ(store.GetInt("customerSpawnCount"), 1);
    // The default of -1 tells a missing key from a stored tier 0.
    EXPECT_EQ(store.GetInt("cameraTier", -1), 0);
    // The food sits in its slot.
    EXPECT_NEAR(glm::distance(FoodAt(2, 7)->Position(), Platform(2).SlotAt(7)->node().Position()), 0.0f, 1e-4f);
}

TEST_F(BoardTest, WithMoneyEveryOpenPlatformStartsWithOneRunFromTheUnlockedTemplates) {
    // The store must be set before the launch, which reads it. Money above 0 takes the start away
    // from the fixed first-game fill to the random one.
    store.SetInt("money", 100);
    store.SetFloat("succeedAmountFood", 0.0f);
    store.SetInt("createFoodIndex", 3);  // five kinds unlocked
    // Each call launches the market anew with its seed and returns the rows of the three open
    // platforms, so boards can be compared across launches.
    auto board = [&](std::uint32_t seed) {
        LaunchAndFill(seed);
        std::vector<std::vector<std::string>> rows;
        for (int id = 1; id <= 3; ++id) rows.push_back(Slots(id));
        return rows;
    };
    const auto first = board(7);
    std::set<std::string> allowed;
    for (int i = 0; i < 5; ++i) allowed.insert(Board().foodPrefabs[i]->name);
    for (const auto& row : first) {
        // Counts filled slots wherever they are. The loop below then demands the same kind in
        // slots 0 to count - 1, so a gap lower down would show up as "-" and fail.
        const auto count = std::count_if(row.begin(), row.end(), [](const auto& s) { return s != "-"; });
        EXPECT_GE(count, 5);
        EXPECT_LE(count, 8);
        for (long i = 0; i < count; ++i) {
            EXPECT_EQ(row[i], row[0]) << "one kind in slots 0 upwards";
            EXPECT_TRUE(allowed.count(row[i])) << row[i];
        }
    }
    EXPECT_EQ(board(7), first) << "the same seed deals the same board";
    bool anyDifferent = false;
    // Stops at the first board that differs. Four seeds are tried because a single one could deal
    // the same board by chance.
    for (std::uint32_t seed = 8; seed < 12 && !anyDifferent; ++seed) anyDifferent = board(seed) != first;
    EXPECT_TRUE(anyDifferent) << "other seeds deal other boards";
}

TEST_F(BoardTest, SelectingHighlightsTheTopRunAndASecondTapDeselectsSilently) {
    LaunchAndFill();
    // The Pear in slot 0 has the top kind but lies under the Apple, so it must stay out of the
    // selection.
    SetSlots(1, {FoodTypes::Pear, FoodTypes::Apple, FoodTypes::Pear, FoodTypes::Pear});
    events.Clear();
    TapPlatform(1);
    ASSERT_EQ(Board().selectedPlatform.Get(), &Platform(1));
    EXPECT_EQ(Board().SelectedFoodType(), FoodTypes::Pear);
    const auto& selection = Platform(1).selectedFoods;
    ASSERT_EQ(selection.size(), 2u) << "the Apple ends the run";
    EXPECT_EQ(selection[0].Get(), FoodAt(1, 3)) << "top food first";
    EXPECT_EQ(selection[1].Get(), FoodAt(1, 2));
    for (std::size_t slot = 0; slot < 4; ++slot)
        EXPECT_EQ(FoodAt(1, slot)->GetComponent<FoodController>()->Highlighted(), slot >= 2) << slot;
    EXPECT_EQ(events.Names("sound"), (std::vector<std::string>{"select"}));
    EXPECT_EQ(events.Names("haptic"), (std::vector<std::string>{"medium"}));

    // Cleared again because the second tap must leave the log wholly empty, and the first tap's
    // sound and pulse would still be in it.
    events.Clear();
    TapPlatform(1);
    EXPECT_FALSE(Board().selectedPlatform);
    EXPECT_EQ(Board().SelectedFoodType(), FoodTypes::Empty);
    EXPECT_TRUE(Platform(1).selectedFoods.empty());
    for (std::size_t slot = 0; slot < 4; ++slot) EXPECT_FALSE(FoodAt(1, slot)->GetComponent<FoodController>()->Highlighted());
    EXPECT_TRUE(events.Events().empty()) << "deselecting makes no sound";
    EXPECT_EQ(Slots(1), Row({"Pear", "Apple", "Pear", "Pear"}));
}

TEST_F(BoardTest, TapsThatSelectNothingChangeNothing) {
    LaunchAndFill();
    SetSlots(2, {});
    TapPlatform(2);  // empty, nothing selected
    EXPECT_FALSE(Board().selectedPlatform);
    Tap("xy:5,1900");  // the sky
    EXPECT_FALSE(Board().selectedPlatform);
    // The earlier sky tap had no selection to lose. This one does, and it must not act like the
    // second tap on a platform, which deselects.
    TapPlatform(1);
    Tap("xy:5,1900");
    EXPECT_EQ(Board().selectedPlatform.Get(), &Platform(1)) << "a tap on nothing leaves the selection";
}

TEST_F(BoardTest, AMoveOntoAnEmptyPlatformLandsTheRunFromItsLowestSlotTopFoodFirst) {
    LaunchAndFill();
    SetSlots(1, {FoodTypes::Pear, FoodTypes::Apple, FoodTypes::Apple, FoodTypes::Apple});
    SetSlots(2, {});
    // The node itself is kept, because three equal kind names could not show that the top Apple is
    // the one in slot 0. The run lands reversed: slots 3, 2, 1 go to 0, 1, 2.
    engine::Node* top = FoodAt(1, 3);
    TapPlatform(1);
    // Drops the selecting tap's medium pulse, which would otherwise stand before the three light
    // ones in the exact list below.
    events.Clear();
    TapPlatform(2);
    // The bookkeeping changes at once; only the motion takes time.
    EXPECT_EQ(Slots(1), Row({"Pear"}));
    EXPECT_EQ(Slots(2), Row({"Apple", "Apple", "Apple"}));
    EXPECT_EQ(FoodAt(2, 0), top);
    EXPECT_EQ(top->GetComponent<FoodController>()->myPlatform.Get(), &Platform(2));
    EXPECT_FALSE(Board().selectedPlatform) << "a move ends the selection";
    EXPECT_FALSE(top->GetComponent<FoodController>()->Highlighted());
    EXPECT_EQ(Sounds("transfer"), 0);
    // The k-th food starts (k - 1) x 0.1 s after the tap and lands 0.1 s later with its own sound.
    Wait(0.1);
    // Landings fall 0.1, 0.2 and 0.3 s after the tap, so one has sounded here and all three after
    // the next 0.2 s.
    EXPECT_EQ(Sounds("transfer"), 1);
    Wait(0.2);
    EXPECT_EQ(Sounds("transfer"), 3);
    EXPECT_EQ(events.Names("haptic"), (std::vector<std::string>(3, "light")));
    for (std::size_t slot = 0; slot < 3; ++slot)
        EXPECT_NEAR(glm::distance(FoodAt(2, slot)->Position(), Platform(2).SlotAt(slot)->node().Position()), 0.0f, 1e-4f);
}

TEST_F(BoardTest, AMoveOntoTheSameKindStacksOnTopAndDestroysNothing) {
    LaunchAndFill();
    SetSlots(1, {FoodTypes::Apple, FoodTypes::Apple});
    // The target's top food alone decides whether the kinds match; the Pear beneath does not stand
    // in the way.
    SetSlots(2, {FoodTypes::Pear, FoodTypes::Apple});
    TapPlatform(1);
    TapPlatform(2);
    Wait(0.5);
    EXPECT_EQ(Slots(2), Row({"Pear", "Apple", "Apple", "Apple"}));
    // Two foods join two, well within nine slots, so nothing overflows and no cloud appears.
    EXPECT_EQ(CountNodes("Cloud"), 0);
}

TEST_F(BoardTest, ARefusedMoveShakesTheRunAndMovesNothing) {
    LaunchAndFill();
    SetSlots(1, {FoodTypes::Apple, FoodTypes::Apple});
    SetSlots(2, {FoodTypes::Pear});
    TapPlatform(1);
    events.Clear();
    // Copied before the refusal, since the shake turns this same rotation.
    const engine::Quat rest = FoodAt(1, 1)->localRotation;
    TapPlatform(2);
    EXPECT_EQ(Slots(1), Row({"Apple", "Apple"}));
    EXPECT_EQ(Slots(2), Row({"Pear"}));
    EXPECT_EQ(events.Names("sound"), (std::vector<std::string>{"wrong"}));
    EXPECT_EQ(events.Names("haptic"), (std::vector<std::string>{"heavy"}));
    EXPECT_FALSE(Board().selectedPlatform);
    EXPECT_FALSE(FoodAt(1, 1)->GetComponent<FoodController>()->Highlighted());
    Wait(0.05);
    // The dot of two unit quaternions is the cosine of half the angle between them, and its
    // absolute value is taken because q and -q are the same rotation. Below 0.999 means a turn of
    // more than about 5 degrees.
    EXPECT_LT(glm::abs(glm::dot(FoodAt(1, 1)->localRotation, rest)), 0.999f) << "the run shakes";
    Wait(0.3);
    EXPECT_NEAR(glm::abs(glm::dot(FoodAt(1, 1)->localRotation, rest)), 1.0f, 1e-4f) << "and comes back to rest";
}

TEST_F(BoardTest, AFullTargetLosesItsBottomFoodsUnderCloudsAndTheRestSlidesDown) {
    LaunchAndFill();
    // Three Apples onto nine make 9 + 3 - 9 = 3 too many, so slots 0 to 2 of the target are lost.
    SetSlots(1, {FoodTypes::Pear, FoodTypes::Apple, FoodTypes::Apple, FoodTypes::Apple});
    SetSlots(2, std::vector<FoodTypes>(9, FoodTypes::Apple));
    // Handles are recorded before the move because slot numbers shift afterwards, and because they
    // turn false when a food is destroyed where a plain pointer would dangle.
    std::vector<engine::Handle<engine::Node>> before;
    for (std::size_t i = 0; i < 9; ++i) before.emplace_back(FoodAt(2, i));
    TapPlatform(1);
    TapPlatform(2);
    EXPECT_EQ(CountNodes("Cloud"), 3);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(before[i]) << "destroyed by the end of the frame";
    for (std::size_t i = 3; i < 9; ++i) EXPECT_EQ(FoodAt(2, i - 3), before[i].Get()) << "slid down three slots";
    // Every food here is an Apple, so this row proves only that the shelf is full; the handles
    // above prove which foods stayed.
    EXPECT_EQ(Slots(2), std::vector<std::string>(9, "Apple"));
    EXPECT_EQ(Slots(1), Row({"Pear"}));
    // The clouds rise from where the lost foods were, and go again.
    Wait(0.1);
    EXPECT_NEAR(glm::distance(FoodAt(2, 0)->Position(), Platform(2).SlotAt(0)->node().Position()), 0.0f, 1e-4f);
    Wait(0.6);
    EXPECT_EQ(CountNodes("Cloud"), 0);
}

TEST_F(BoardTest, OnTheFirstPlayAMoveReplacesTheTargetWithTheWholeRun) {
    // The first start gives every open platform eight of one kind, so the tap on platform 2 is a
    // matching move: 8 + 8 - 9 = 7 foods must go, and the survivor plus eight fills the shelf.
    LaunchAndFill();
    TapPlatform(1);
    TapPlatform(2);
    // Eight foods onto a target with one free slot: seven of its foods go, one slides to slot 0.
    EXPECT_EQ(Slots(1), kEmpty9);
    EXPECT_EQ(Slots(2), std::vector<std::string>(9, SecondTemplateKind()));
    EXPECT_EQ(CountNodes("Cloud"), 7);
    // A full shelf of one kind pulses.
    Wait(0.05);
    EXPECT_TRUE(Platform(2).Pulsing());
    // Platform 3 still holds eight of that same kind, so one kind is not enough for a pulse: the
    // shelf must also be full.
    EXPECT_FALSE(Platform(3).Pulsing());
}

TEST_F(BoardTest, AFoodStillInTheAirLandsFirstAndThenMovesOn) {
    LaunchAndFill();
    SetSlots(1, {FoodTypes::Apple, FoodTypes::Apple});
    SetSlots(2, {});
    SetSlots(3, {});
    TapPlatform(1);
    TapPlatform(2);
    // No time is waited before the next tap, because the two foods are due to land 0.1 and 0.2 s
    // after the move and must still be flying. Clearing leaves just the landings that follow.
    events.Clear();
    // The same two foods, still flying, are selected and moved again.
    TapPlatform(2);
    EXPECT_EQ(Board().selectedPlatform.Get(), &Platform(2));
    TapPlatform(3);
    EXPECT_EQ(Sounds("transfer"), 2) << "the earlier jumps complete first, with their sounds";
    EXPECT_EQ(Slots(2), kEmpty9);
    EXPECT_EQ(Slots(3), Row({"Apple", "Apple"}));
    Wait(0.3);
    // Two landings from the jumps that were cut short and two from the new move onto platform 3.
    EXPECT_EQ(Sounds("transfer"), 4);
    EXPECT_NEAR(glm::distance(FoodAt(3, 1)->Position(), Platform(3).SlotAt(1)->node().Position()), 0.0f, 1e-4f);
}

TEST_F(BoardTest, ALockedPlatformTapEndsTheSelectionEvenWithoutMoney) {
    LaunchAndFill();
    TapPlatform(1);
    // Without a selection to lose, the checks after the locked tap would prove nothing, so the
    // test stops here.
    ASSERT_TRUE(Board().selectedPlatform);
    events.Clear();
    TapPlatform(4);
    EXPECT_FALSE(Board().selectedPlatform);
    EXPECT_EQ(events.Names("sound"), (std::vector<std::string>{"wrong"}));
    // Platform 4 is the one on offer, yet with no money the tap buys nothing and the balance stays
    // at 0.
    EXPECT_EQ(Game().money, 0);
}

TEST_F(BoardTest, ThePulseTurnsTheShelfHueAndComesBackToRest) {
    LaunchAndFill();
    SetSlots(3, std::vector<FoodTypes>(9, FoodTypes::Pear));
    PlatformController& p = Platform(3);
    auto* mesh = p.platformModel->Child(0)->Child(0)->GetComponent<engine::MeshRenderer>();
    // SetSlots places foods without playing a move, so the check that starts and stops pulses has
    // to be called by hand here and after the second SetSlots.
    Board().CheckPickUps();
    Wait(0.2);
    EXPECT_TRUE(p.Pulsing());
    // The hue rests at 0.84, as the last line of this test demands, so a value above 0.86 shows
    // that the pulse has really turned it.
    EXPECT_GT(mesh->material.GetFloat(PlatformController::kHueProperty), 0.86f);
    Wait(1.0);
    EXPECT_TRUE(p.Pulsing()) << "it loops";
    SetSlots(3, {FoodTypes::Pear});
    Board().CheckPickUps();
    Wait(0.05);
    EXPECT_FALSE(p.Pulsing());
    // Ending the pulse must put the exact resting hue back, not leave the shelf at whatever value
    // the loop had reached.
    EXPECT_FLOAT_EQ(mesh->material.GetFloat(PlatformController::kHueProperty), 0.84f);
}

// ---- Deals ----------------------------------------------------------------------------------

class DealTest : public BoardTest {
protected:
    // Searches the current scene on each call, so it stays right when a test launches more than
    // once.
    SuffleController& Deal() { return *world->scene.FindComponent<SuffleController>(); }
    // Seeds the generator so that the next deal's first open platform draws count c.
    void SeedForFirstCount(int c) {
        const int maxIndex = Game().createFoodIndex + 1;
        for (std::uint32_t seed = 1; seed < 10000; ++seed) {
            engine::Random probe(seed);
            // Thrown away, but it must be made: the deal draws the kind before the count, so the
            // count is the second number a seed gives. Both ends of Range can be drawn, which is
            // why a test may ask for a count of 9.
            probe.Range(0, maxIndex);
            if (probe.Range(5, 9) == c) {
                // The world starts from the seed that the probe has just tried, so nothing may
                // draw between this call and the deal, or another count comes out.
                world->random.Seed(seed);
                return;
            }
        }
        // A fatal failure leaves only this helper. The calling test runs on, with the generator as
        // it was.
        FAIL() << "no seed draws " << c;
    }
    static int Count(const std::vector<std::string>& row) {
        return static_cast<int>(std::count_if(row.begin(), row.end(), [](const auto& s) { return s != "-"; }));
    }
};

TEST_F(DealTest, TheDealButtonDealsTheLargerDealAndRestsForAMoment) {
    store.SetInt("money", 10);  // past the first game, whose tutorial hides the deal button
    LaunchAndFill();
    SetSlots(1, std::vector<FoodTypes>(8, FoodTypes::Banana));
    TapPlatform(1);
    std::vector<engine::Handle<engine::Node>> before;
    for (std::size_t i = 0; i < 8; ++i) before.emplace_back(FoodAt(1, i));
    SeedForFirstCount(5);
    events.Clear();
    engine::Button& button = *Board().button->GetComponent<engine::Button>();
    Tap("button:deal");
    EXPECT_FALSE(Board().selectedPlatform) << "a press ends the selection";
    EXPECT_EQ(events.Names("sound").front(), "button");
    EXPECT_EQ(events.Names("haptic").front(), "medium");
    EXPECT_FALSE(button.interactable);
    // Platform 1 held 8 of 9: c = 5 makes room for 5 by removing the 4 bottom foods.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(before[i]) << i;
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(FoodAt(1, i), before[i + 4].Get()) << i;
    const auto row = Slots(1);
    EXPECT_EQ(Count(row), 9);
    for (std::size_t i = 5; i < 9; ++i) EXPECT_EQ(row[i], row[4]);
    const float rest = content::MarketTuning().dealButtonY;
    Wait(0.03);
    EXPECT_LT(Board().button->anchoredPosition.y, rest) << "the button dips";
    Wait(0.8);
    EXPECT_FLOAT_EQ(Board().button->anchoredPosition.y, rest);
    EXPECT_TRUE(button.interactable);
}

// A deal pressed before, on or after the start-up fill: no slot ever holds two foods, and a tap
// selects exactly the top run the player sees.
TEST_F(DealTest, ADealAroundTheStartUpFillNeverStacksTwoFoodsInOneSlot) {
    // The fill is due at 0.1 s, so these times put the deal at the start, one frame in, halfway,
    // just before, on and just after it.
    for (const double dealAt : {0.0, 1.0 / 60, 0.05, 0.09, 0.1, 0.12}) {
        for (std::uint32_t seed : {1u, 3u, 7u}) {
            SCOPED_TRACE("deal at " + std::to_string(dealAt) + " s, seed " + std::to_string(seed));
            // A new store for each round, so that nothing saved by the previous launch shapes this
            // one. It has to be filled before Launch.
            store = engine::MemoryStore();
            store.SetInt("money", 500);
            store.SetFloat("succeedAmountFood", 0.0f);
            store.SetInt("createFoodIndex", 5);
            Launch(seed);
            Wait(dealAt);
            Tap("button:deal");
            // Long enough for fill, deal and flights to finish, so the slots are read at rest.
            Wait(2.0);
            for (int id = 1; id <= 3; ++id) {
                PlatformController& p = Platform(id);
                for (std::size_t i = 0; i < p.SlotCount(); ++i)
                    EXPECT_LE(p.SlotAt(i)->node().ChildCount(), 1u) << "platform " << id << " slot " << i;
                const auto row = Slots(id);  // also checks that flag, reference and child agree
                const int shown = Count(row);
                // The code below reads row[shown - 1], so an empty shelf has to end the test here.
                ASSERT_GT(shown, 0) << id;
                int topRun = 0;
                // Walks down from the top food until the kind changes: Pear, Apple, Pear, Pear
                // gives 2.
                for (int i = shown - 1; i >= 0 && row[i] == row[shown - 1]; --i) ++topRun;
                // Selects only because nothing is selected yet. Without the deselecting tap at the
                // end of the loop, the next platform's tap would be a move.
                TapPlatform(id);
                ASSERT_TRUE(Board().selectedPlatform) << id;
                EXPECT_EQ(FoodTypeName(Board().SelectedFoodType()), row[shown - 1]) << id;
                EXPECT_EQ(static_cast<int>(Platform(id).selectedFoods.size()), topRun) << id;
                TapPlatform(id);  // deselect
            }
        }
    }
}

TEST_F(DealTest, TheLargerDealOnAFullPlatformMakesRoomAndGrowsTheNewFoodsFromThePlaceHolder) {
    LaunchAndFill();
    SetSlots(1, std::vector<FoodTypes>(9, FoodTypes::Pear));
    SetSlots(2, std::vector<FoodTypes>(9, FoodTypes::Pear));
    SetSlots(3, std::vector<FoodTypes>(9, FoodTypes::Pear));
    std::vector<engine::Handle<engine::Node>> before;
    for (std::size_t i = 0; i < 9; ++i) before.emplace_back(FoodAt(1, i));
    SeedForFirstCount(5);
    // Called directly, without the button, and no frame follows before the checks, so the new
    // foods are seen at the very start of their flight.
    Deal().SuffleMore();
    // The five bottom foods vanish, the other four slide to slots 0 to 3, five new ones land in 4 to 8.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(FoodAt(1, i), before[i + 5].Get());
    const auto row = Slots(1);
    EXPECT_EQ(Count(row), 9);
    for (std::size_t i = 5; i < 9; ++i) EXPECT_EQ(row[i], row[4]) << "one kind";
    engine::Node* fresh = FoodAt(1, 8);
    EXPECT_EQ(fresh->localScale, Vec3(0.0f)) << "new foods start from nothing";
    const float startDistance = glm::distance(fresh->Position(), Platform(1).SlotAt(8)->node().Position());
    EXPECT_GT(startDistance, 1.0f) << "they fly in from the place holder";
    Wait(1.0);
    EXPECT_NEAR(fresh->localScale.x, 1.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(fresh->Position(), Platform(1).SlotAt(8)->node().Position()), 0.0f, 1e-4f);
}

// What the deal adds is expected less foodsBefore. The cases below add 3, 4, 8 and 0 foods: a
// partly filled shelf is topped up, an empty one takes one fewer than the drawn count, and a full
// one takes none.
struct SmallDealCase {
    const char* name;
    int foodsBefore;
    int count;     // the drawn c
    int expected;  // foods afterwards
};

class SmallDealTest : public DealTest, public ::testing::WithParamInterface<SmallDealCase> {};

TEST_P(SmallDealTest, FillsFreeSlotsOnly) {
    const SmallDealCase& c = GetParam();
    LaunchAndFill();
    SetSlots(1, std::vector<FoodTypes>(c.foodsBefore, FoodTypes::Pear));
    SeedForFirstCount(c.count);
    // A copy of the seeded generator, moved on by hand through the draws the deal should make: a
    // kind and a count for each of three open platforms, six in all.
    engine::Random expectedAfter = world->random;  // both draws are made on every open platform
    for (int i = 0; i < 3; ++i) {
        expectedAfter.Range(0, Game().createFoodIndex + 1);
        expectedAfter.Range(5, 9);
    }
    Deal().Suffle();
    const auto row = Slots(1);
    EXPECT_EQ(Count(row), c.expected);
    for (int i = 0; i < c.foodsBefore; ++i) EXPECT_EQ(row[i], "Pear") << "nothing is removed";
    // Starts one past the first new food and compares with it. For a full shelf, i starts at 10
    // and the loop does not run, so row[9] is not read.
    for (int i = c.foodsBefore + 1; i < c.expected; ++i) EXPECT_EQ(row[i], row[c.foodsBefore]) << "one new kind";
    EXPECT_EQ(CountNodes("Cloud"), 0);
    // Compares the next number from both generators: a deal that made one draw too many or too few
    // would leave them at different points of the sequence.
    EXPECT_EQ(world->random.Range(0, 1 << 20), expectedAfter.Range(0, 1 << 20));
}

INSTANTIATE_TEST_SUITE_P(Cases, SmallDealTest,
                         ::testing::Values(SmallDealCase{"sixFoodsTakeEveryFreeSlot", 6, 5, 9},
                                           SmallDealCase{"emptyTakesCMinusOne", 0, 5, 4},
                                           SmallDealCase{"emptyTakesCMinusOneAtNine", 0, 9, 8},
                                           SmallDealCase{"fullTakesNothing", 9, 7, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DealTest, LockedPlatformsGetNothingAndTakeNoDraws) {
    LaunchAndFill();
    engine::Random expectedAfter = world->random;
    for (int i = 0; i < 3; ++i) {  // three open platforms
        expectedAfter.Range(0, Game().createFoodIndex + 1);
        expectedAfter.Range(5, 9);
    }
    Deal().Suffle();
    for (int id = 4; id <= 12; ++id) EXPECT_EQ(Slots(id), kEmpty9) << id;
    // A draw spent on a locked platform would put the world's generator ahead of the copy, and the
    // next numbers would differ.
    EXPECT_EQ(world->random.Range(0, 1 << 20), expectedAfter.Range(0, 1 << 20));
}

TEST_F(DealTest, ABrokenTuningIsReportedOnceAValueAndMendedAtStartUp) {
    content::Tuning t = content::MarketTuning();
    t.cameraSizeList.resize(1);
    t.slotsPerPlatform = 6;
    t.foods.resize(1);
    engine::Log log;
    std::vector<std::string> errors;
    log.ClearSinks();
    log.AddSink([&](engine::LogLevel, const std::string& line) { errors.push_back(line); });
    EXPECT_EQ(content::Validate(t, log), 3);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("slotsPerPlatform"), std::string::npos);
    EXPECT_NE(errors[1].find("foods"), std::string::npos);
    EXPECT_NE(errors[2].find("cameraSizeList"), std::string::npos);
    EXPECT_EQ(t.slotsPerPlatform, 9);
    EXPECT_EQ(t.foods.size(), 2u);
    EXPECT_EQ(t.cameraSizeList.size(), content::MarketTuning().opendPlatformIndex.size() + 1) << "one a tier";
    content::Tuning good = content::MarketTuning();
    EXPECT_EQ(content::Validate(good, log), 0);
}

}  // namespace
