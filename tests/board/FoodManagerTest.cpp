// The older single-run mover, in a small scene of its own: shelves whose foods are the children of
// a holder node, and taps through the real pointer and ray cast.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/FoodController.h"
#include "board/FoodManager.h"
#include "board/PlatformController.h"
#include "content/Templates.h"
#include "engine/World.h"
#include "platform/headless/Recording.h"

using engine::Handle;
using engine::Node;
using engine::Vec3;

namespace {

// Runs the single-run mover without the market: a test builds its shelves, taps them through the
// camera and ray cast, and steps the world by hand. Build must come first, since it creates the
// camera, the mover and the update hook and runs the frame in which they start. A shelf's contents
// are kept twice, as the holder's children and as the slots' references, and a move has to keep
// both in step, so the tests compare the two. The mover's log lines are collected as well, split
// into errors and the rest, and show when a move or a pause on taps took place.
constexpr FoodTypes A = FoodTypes::Apple;
constexpr FoodTypes B = FoodTypes::Banana;

// Runs a step of the test's in the frame's update pass, after every component created before it.
class FrameHook : public engine::Component {
public:
    std::function<void()> onUpdate;

protected:
    void Update() override {
        // Calling an empty std::function throws, and the hook is empty except while a test has a
        // step to run.
        if (onUpdate) onUpdate();
    }
};

// There must be at least as many slots as foods, because food i is placed in slot i through a
// checked lookup that throws past the end.
struct ShelfSetup {
    int slots;
    std::vector<FoodTypes> foods;  // bottom first
};

class OlderMover : public ::testing::Test {
protected:
    // Foods keep the index they were built with wherever they go, while At reads who is in a slot
    // now. After a move, target.At(0) can thus be source.Food(3). Handles let a test ask whether a
    // food still exists.
    struct Shelf {
        Handle<PlatformController> platform;
        Handle<Node> model;
        Handle<Node> holder;
        std::vector<Handle<Point>> slots;
        std::vector<Handle<Node>> foods;  // as built, bottom first

        Point& Slot(std::size_t i) const { return *slots.at(i); }
        // Null for a free slot, unlike Food, which dereferences its handle and so needs a food
        // that is still alive.
        Node* At(std::size_t i) const { return slots.at(i)->currentFood.Get(); }
        Node& Food(std::size_t i) const { return *foods.at(i); }
    };

    OlderMover() : audio(events) {
        // Audio is the one back end supplied; it records into the event log, where the tests look
        // for sounds.
        world = std::make_unique<engine::World>(engine::Backends{nullptr, &audio, nullptr, nullptr});
        world->log.ClearSinks();
        world->log.AddSink([this](engine::LogLevel level, const std::string& line) {
            (level == engine::LogLevel::Error ? errors : infos).push_back(line);
        });
    }

    // A camera looking straight down, the shelves side by side, the mover, then one frame so that
    // everything has started.
    void Build(const std::vector<ShelfSetup>& setups) {
        {
            engine::Scene::BuildScope scope(world->scene);
            Node& cameraNode = world->scene.CreateNode("Camera");
            cameraNode.localPosition = {0.0f, 20.0f, 0.0f};
            cameraNode.SetEulerAngles({90.0f, 0.0f, 0.0f});
            camera = &cameraNode.AddComponent<engine::Camera>();
            camera->orthographicSize = 8.0f;
            // Shelves stand at x = -3, -1, 1 and so on. Their boxes are 1.2 wide, so 0.8 is left
            // between neighbours and a tap hits one shelf alone.
            for (std::size_t i = 0; i < setups.size(); ++i)
                shelves.push_back(BuildShelf(static_cast<int>(i) + 1, -3.0f + 2.0f * static_cast<float>(i), setups[i]));
            mover = &world->scene.CreateNode("FoodManager").AddComponent<FoodManager>();
            // Created after the mover, because updates run in order of creation and the hook has
            // to see what the mover did in the same frame.
            hook = &world->scene.CreateNode("Hook").AddComponent<FrameHook>();
        }
        world->Step();
    }

    Shelf BuildShelf(int id, float x, const ShelfSetup& setup) {
        Shelf shelf;
        Node& root = world->scene.CreateNode("Platform " + std::to_string(id));
        root.localPosition = {x, 0.0f, -4.0f};
        auto& platform = root.AddComponent<PlatformController>();
        platform.platformID = id;
        shelf.platform = &platform;

        // Half a unit a slot: 16 slots make 8, which runs from z = -4 to 4 and is centred under
        // the camera.
        const float length = 0.5f * static_cast<float>(setup.slots);
        Node& model = world->scene.CreateNode("Model", &root);
        model.localPosition = {0.0f, 0.0f, length * 0.5f};
        auto& box = model.AddComponent<engine::BoxCollider>();
        // The box is a little longer than the row of slots, 8.2 for 16 of them, whose centres run
        // from 0.25 to 7.75 along the shelf.
        box.size = {1.2f, 1.0f, length + 0.2f};
        box.center = {0.0f, 0.5f, 0.0f};
        shelf.model = &model;

        for (int i = 0; i < setup.slots; ++i) {
            Node& slot = world->scene.CreateNode("Point " + std::to_string(i), &root);
            slot.localPosition = {0.0f, 0.5f, 0.25f + 0.5f * static_cast<float>(i)};
            slot.tag = "Point";
            shelf.slots.emplace_back(&slot.AddComponent<Point>());
        }
        Node& holder = world->scene.CreateNode("Foods", &root);
        holder.AddComponent<FoodHolder>();
        platform.foodHolder = &holder;
        shelf.holder = &holder;

        for (std::size_t i = 0; i < setup.foods.size(); ++i) {
            Point& slot = *shelf.slots.at(i);
            // The holder is the parent from the start, so its child order is the build order,
            // bottom first, as Held expects.
            Node& food = world->Instantiate(*content::FoodTemplate(setup.foods[i], 1), &holder);
            food.SetPosition(slot.node().Position());
            auto* controller = food.GetComponent<FoodController>();
            // Links run both ways: the food knows its slot and platform, and Put tells the slot
            // about the food. A missing one would fail ExpectSlotsAgree before any move was made.
            controller->myPoint = &slot;
            controller->myPlatform = &platform;
            slot.Put(food);
            shelf.foods.emplace_back(&food);
        }
        return shelf;
    }

    // A press and release on the shelf's model, through the camera and the ray cast.
    void Tap(const Shelf& shelf) {
        Node& model = *shelf.model;
        const auto* box = model.GetComponent<engine::BoxCollider>();
        const Vec3 screen = camera->WorldToScreenPoint(model.TransformPoint(box->center));
        const engine::Vec2 point(screen.x, screen.y);
        // The same ray is cast beforehand, so that a badly placed shelf is reported as a missed
        // tap and not as a fault of the mover. The assertion leaves only this helper.
        const auto hit = world->physics.Raycast(camera->ScreenPointToRay(point));
        ASSERT_TRUE(hit && hit->node == &model) << "the tap misses " << shelf.platform->node().name;
        world->input.QueuePointer(true, point);
        world->Step();
        // The release is just queued and is taken up by the next step, so a tap lasts exactly one
        // frame. The tests that count frames rely on this.
        world->input.QueuePointer(false, point);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) world->Step();
    }
    void Wait(double seconds) { world->Advance(seconds); }

    // The holder's foods, bottom first.
    static std::vector<Node*> Held(const Shelf& shelf) {
        std::vector<Node*> out;
        for (std::size_t i = 0; i < shelf.holder->ChildCount(); ++i) out.push_back(shelf.holder->Child(i));
        return out;
    }
    static bool Highlighted(Node& food) { return food.GetComponent<FoodController>()->Highlighted(); }
    // Compares identity and not kind, since a shelf holds several foods of the same kind.
    static bool Listed(const FoodManager& mover, const Node& food) {
        for (const auto& h : mover.selectedFoodList)
            if (h.Get() == &food) return true;
        return false;
    }
    static float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
    // Every slot's flag, reference and the food's own slot agree.
    static void ExpectSlotsAgree(const Shelf& shelf) {
        // A free slot must have both its flag down and its reference null; a filled one must also
        // be the slot that its food names.
        for (std::size_t i = 0; i < shelf.slots.size(); ++i) {
            Point& slot = shelf.Slot(i);
            Node* food = slot.currentFood.Get();
            EXPECT_EQ(slot.hasFood, food != nullptr) << shelf.platform->node().name << " slot " << i;
            if (food) {
                EXPECT_EQ(food->GetComponent<FoodController>()->myPoint.Get(), &slot) << "slot " << i;
            }
        }
    }
    // Asks slots and holder alike, so a food that left its slot but stayed a child still counts.
    static bool Empty(const Shelf& shelf) {
        for (const auto& slot : shelf.slots)
            if (slot->hasFood || slot->currentFood) return false;
        return shelf.holder->ChildCount() == 0;
    }

    // Declaration order matters: audio is built on events, and the world keeps a pointer to audio.
    // Members are destroyed in reverse, so the world goes first, while both still exist.
    platform::EventLog events;
    platform::RecordingAudio audio;
    std::unique_ptr<engine::World> world;
    std::vector<std::string> errors;
    std::vector<std::string> infos;
    engine::Camera* camera = nullptr;
    FoodManager* mover = nullptr;
    FrameHook* hook = nullptr;
    std::vector<Shelf> shelves;
};

TEST_F(OlderMover, TheFirstTapSelectsEveryFoodOfTheTopKind) {
    Build({{16, {A, B, A, A}}, {16, {}}});
    const Shelf& source = shelves[0];
    Tap(source);
    EXPECT_EQ(mover->firstPlatform.Get(), source.platform.Get());
    ASSERT_EQ(mover->selectedFoodList.size(), 3u);
    // Food 0 is listed although the Banana in slot 1 separates it from the top two. This mover
    // gathers the top kind from the whole shelf, where the market's board stops at the first other
    // kind.
    for (std::size_t i : {0u, 2u, 3u}) {
        EXPECT_TRUE(Listed(*mover, source.Food(i))) << "food " << i;
        EXPECT_TRUE(Highlighted(source.Food(i))) << "food " << i;
    }
    EXPECT_FALSE(Listed(*mover, source.Food(1)));
    EXPECT_FALSE(Highlighted(source.Food(1)));
    EXPECT_EQ(Held(source).size(), 4u) << "selecting moves nothing";
}

TEST_F(OlderMover, AnEmptyTargetTakesTheSourcesFoodsFromTheTopDownUntilItRunsOut) {
    Build({{16, {A, B, A, A}}, {16, {}}});
    const Shelf& source = shelves[0];
    const Shelf& target = shelves[1];
    std::vector<Vec3> from;
    // Taken before the tap and from the top down, to match the order of the expected list below.
    for (int i = 3; i >= 0; --i) from.push_back(source.Food(i).Position());
    Tap(source);
    Tap(target);

    const std::vector<Node*> expected{&source.Food(3), &source.Food(2), &source.Food(1), &source.Food(0)};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(target.At(i), expected[i]) << "slot " << i;
    for (std::size_t i = 4; i < 16; ++i) EXPECT_FALSE(target.Slot(i).hasFood) << "slot " << i;
    EXPECT_EQ(Held(target), expected) << "the holder's child order follows the slots";
    // Three foods were listed, but all four have moved, the Banana too: an empty target is filled
    // without regard to kind.
    EXPECT_TRUE(Empty(source));
    ExpectSlotsAgree(target);
    EXPECT_EQ(errors, (std::vector<std::string>{"SA"}));
    EXPECT_EQ(mover->firstPlatform.Get(), nullptr) << "the placing has ended";
    EXPECT_TRUE(mover->selectedFoodList.empty());
    for (Node* food : expected) EXPECT_FALSE(Highlighted(*food));

    // The jumps start 0.15 s apart, in slot order.
    const double tapped = world->clock.Time() - engine::Clock::kFixedStep;
    // -1 stands for a food that has not moved yet.
    std::vector<double> started(4, -1.0);
    // Sixty frames are 1 s, which leaves room for the last jump, due 0.45 s after the first, to
    // land.
    for (int frame = 0; frame < 60; ++frame) {
        for (std::size_t i = 0; i < 4; ++i)
            if (started[i] < 0 && Distance(expected[i]->Position(), from[i]) > 1e-4f)
                started[i] = world->clock.Time() - tapped;
        world->Step();
    }
    for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_GE(started[i], 0.0) << "food " << i << " never moved";
        // Measured against the first jump and not the tap. 0.15 s is 9 frames, and one step of
        // slack is given because a start is noticed only between frames.
        EXPECT_NEAR(started[i], started[0] + 0.15 * static_cast<double>(i), engine::Clock::kFixedStep + 1e-6)
            << "food " << i;
        EXPECT_LT(Distance(expected[i]->Position(), target.Slot(i).node().Position()), 1e-3f) << "food " << i;
    }
}

TEST_F(OlderMover, AFullTargetOfTheSameKindMakesRoomFromTheBottom) {
    Build({{16, {B, A, A, A}}, {16, std::vector<FoodTypes>(16, A)}});
    const Shelf& source = shelves[0];
    const Shelf& target = shelves[1];
    // 16 + 3 foods for 16 slots is 3 too many, so the three lowest of the target must go.
    std::vector<Handle<Node>> doomed{target.foods[0], target.foods[1], target.foods[2]};
    Tap(source);
    ASSERT_EQ(mover->selectedFoodList.size(), 3u);
    bool doomedAliveAfterTheMove = false;
    // A look after the tap would come too late, since the step in Tap also carries out the
    // end-of-frame destruction. The hook looks inside that frame.
    hook->onUpdate = [&] {  // runs after the mover's update in the tap's frame
        doomedAliveAfterTheMove = doomed[0] && doomed[1] && doomed[2];
        hook->onUpdate = nullptr;
    };
    Tap(target);

    EXPECT_TRUE(doomedAliveAfterTheMove) << "the bottom three go at the end of the frame, not at once";
    for (const auto& food : doomed) EXPECT_FALSE(food);
    // Thirteen of the old foods remain, each three slots lower, and the moved run fills 13 to 15
    // with the source's top food first.
    for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(target.At(i), &target.Food(i + 3)) << "slot " << i;
    EXPECT_EQ(target.At(13), &source.Food(3));
    EXPECT_EQ(target.At(14), &source.Food(2));
    EXPECT_EQ(target.At(15), &source.Food(1));
    ExpectSlotsAgree(target);
    std::vector<Node*> held = Held(target);
    ASSERT_EQ(held.size(), 16u);
    // Checks that the holder's children were reordered too; agreeing slots would not show that.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(held[i], target.At(i)) << "child " << i;
    EXPECT_EQ(Held(source), (std::vector<Node*>{&source.Food(0)}));
    EXPECT_TRUE(source.Slot(0).hasFood);
    for (std::size_t i = 1; i < 4; ++i) EXPECT_FALSE(source.Slot(i).hasFood);
    EXPECT_EQ(errors, (std::vector<std::string>{"OYUN BITTI"}));
    EXPECT_TRUE(mover->selectedFoodList.empty());

    // The slide down takes 0.1 s; the tap's frame was its first step.
    Frames(4);
    EXPECT_GT(Distance(target.At(0)->Position(), target.Slot(0).node().Position()), 1e-3f) << "still sliding";
    // Together with the tap's frame, five frames made 0.083 s and these make seven, 0.117 s, so
    // the 0.1 s slide lies between the two checks.
    Frames(2);
    for (std::size_t i = 0; i < 13; ++i)
        EXPECT_LT(Distance(target.At(i)->Position(), target.Slot(i).node().Position()), 1e-4f) << "slot " << i;
    Wait(1.0);
    for (std::size_t i = 13; i < 16; ++i)
        EXPECT_LT(Distance(target.At(i)->Position(), target.Slot(i).node().Position()), 1e-3f) << "slot " << i;
    EXPECT_EQ(errors.size(), 1u) << "the end of the game is told once";
}

TEST_F(OlderMover, ATargetOfAnotherKindRefusesTheMove) {
    Build({{16, {B, A, A}}, {16, {B}}});
    const Shelf& source = shelves[0];
    const Shelf& target = shelves[1];
    // Kept as a list of nodes, so that a food put back in another order would be noticed as well
    // as a missing one.
    const std::vector<Node*> sourceBefore = Held(source);
    const Vec3 topAt = source.Food(2).Position();
    Tap(source);
    ASSERT_EQ(mover->selectedFoodList.size(), 2u);
    Tap(target);

    EXPECT_EQ(Held(source), sourceBefore);
    EXPECT_EQ(Held(target), (std::vector<Node*>{&target.Food(0)}));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(source.At(i), &source.Food(i));
    EXPECT_FALSE(target.Slot(1).hasFood);
    EXPECT_TRUE(events.Names("sound").empty()) << "a refused move is silent";
    EXPECT_FALSE(Highlighted(source.Food(1)));
    EXPECT_FALSE(Highlighted(source.Food(2)));
    EXPECT_EQ(mover->firstPlatform.Get(), nullptr) << "the selection has ended";
    EXPECT_EQ(mover->selectedFoodList.size(), 2u) << "but its entries remain";
    // The mover writes this line when it begins to ignore taps. A move and a refusal both bring
    // it, but a cancel does not.
    EXPECT_EQ(infos, (std::vector<std::string>{"0.03"}));
    EXPECT_TRUE(errors.empty());
    Wait(0.5);
    EXPECT_LT(Distance(source.Food(2).Position(), topAt), 1e-5f) << "nothing moves";

    // Taps are ignored for a second.
    Tap(source);
    EXPECT_EQ(mover->firstPlatform.Get(), nullptr);
    EXPECT_FALSE(Highlighted(source.Food(2)));
    // With the half second above and the tap's frame, a little over 1.1 s has passed since the
    // refusal, so the pause is over.
    Wait(0.6);
    Tap(source);
    EXPECT_EQ(mover->firstPlatform.Get(), source.platform.Get());
}

TEST_F(OlderMover, EntriesLeftByARefusedMoveAreNotListedAgainButStillCount) {
    // Fifteen of sixteen, so a single slot is free.
    std::vector<FoodTypes> almostFull(15, A);
    Build({{16, {B, A, A}}, {16, {B}}, {16, almostFull}});
    const Shelf& source = shelves[0];
    const Shelf& refusing = shelves[1];
    const Shelf& target = shelves[2];
    Tap(source);
    Tap(refusing);
    // Outlasts the second in which taps are ignored after the refusal; otherwise the next tap
    // would select nothing.
    Wait(1.1);

    Tap(source);
    EXPECT_EQ(mover->firstPlatform.Get(), source.platform.Get());
    EXPECT_EQ(mover->selectedFoodList.size(), 2u) << "the old entries are not appended again";
    EXPECT_FALSE(Highlighted(source.Food(1))) << "so their highlight stays off";
    EXPECT_FALSE(Highlighted(source.Food(2)));

    // Two listed foods for one free slot: the bottom food makes room.
    Handle<Node> bottom = target.foods[0];
    Tap(target);
    EXPECT_FALSE(bottom);
    // Fourteen old foods remain, one slot lower, and the two moved ones take slots 14 and 15.
    for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(target.At(i), &target.Food(i + 1)) << "slot " << i;
    EXPECT_EQ(target.At(14), &source.Food(2));
    EXPECT_EQ(target.At(15), &source.Food(1));
    ExpectSlotsAgree(target);
    EXPECT_EQ(Held(source), (std::vector<Node*>{&source.Food(0)}));
    EXPECT_EQ(errors, (std::vector<std::string>{"OYUN BITTI"}));
}

TEST_F(OlderMover, TappingTheSelectedPlatformAgainCancels) {
    Build({{16, {A, B, A, A}}, {16, {}}});
    const Shelf& source = shelves[0];
    Tap(source);
    ASSERT_EQ(mover->selectedFoodList.size(), 3u);
    // No wait is needed before this tap, because selecting does not start the pause; only the end
    // of a move does.
    Tap(source);
    EXPECT_EQ(mover->firstPlatform.Get(), nullptr);
    EXPECT_TRUE(mover->selectedFoodList.empty());
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(Highlighted(source.Food(i))) << "food " << i;
    EXPECT_EQ(Held(source).size(), 4u);
    EXPECT_TRUE(infos.empty()) << "a cancel does not pause the taps";

    // Follows the cancel directly, so a pause wrongly begun by it would make this tap fail to
    // select.
    Tap(source);
    EXPECT_EQ(mover->firstPlatform.Get(), source.platform.Get()) << "the next tap selects at once";
    EXPECT_EQ(mover->selectedFoodList.size(), 3u);
}

TEST_F(OlderMover, ATapWithinASecondAfterAMoveDoesNothing) {
    Build({{16, {A, A}}, {16, {}}, {16, {B}}});
    const Shelf& other = shelves[2];
    Tap(shelves[0]);
    Tap(shelves[1]);
    ASSERT_EQ(infos, (std::vector<std::string>{"0.03"}));
    // The move's own frame, these 55 and that of the next tap make 57 frames, which is 0.95 s.
    Frames(55);  // 0.95 s after the move
    Tap(other);
    EXPECT_EQ(mover->firstPlatform.Get(), nullptr);
    EXPECT_TRUE(mover->selectedFoodList.empty());
    EXPECT_FALSE(Highlighted(other.Food(0)));
    // Six more frames and the tap's own bring the count to 64, or 1.07 s, just past the end of the
    // pause.
    Frames(6);
    Tap(other);
    EXPECT_EQ(mover->firstPlatform.Get(), other.platform.Get());
    EXPECT_TRUE(Highlighted(other.Food(0)));
}

}  // namespace
