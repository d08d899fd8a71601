// The real market on screen: the picture agrees with the scene. Every food shows its kind's colour
// where it sits, the shelves stand out from the ground, a selected run glows and a pulsing shelf
// changes its hue.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "DrawnMarket.h"
#include "RenderFixture.h"
#include "apps/automation/GalleryGame.h"
#include "content/Art.h"
#include "support/MarketFixture.h"

namespace rendertest {
namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

class MarketRenderTest : public DrawnMarket {
protected:
    void LaunchDrawn(automation::GameAdapter* game = nullptr) {
        if (game) {
            world = std::make_unique<engine::World>(engine::Backends{&store, &audio, &haptics, &analytics});
            game->Install(*world);
        } else {
            Launch();
        }
        DrawPastTheFade();  // these tests read the board; the interface has tests of its own
    }
    // Where the camera sees a food's body: the vertices painted in the kind's colour (leaves and
    // stems are painted otherwise) whose normals point nearly at the camera. There the picture shows
    // the kind's colour as lit from the front, except where a leaf lies over it.
    std::vector<Vec3> FacePoints(engine::Node& food) const {
        auto* renderer = food.GetComponentInChildren<engine::MeshRenderer>();
        const Color body = content::FoodColor(food.GetComponent<FoodController>()->myType);
        const Vec3 towardCamera = -world->MainCamera()->node().Forward();
        const engine::Quat turn = renderer->node().Rotation();
        std::vector<Vec3> points;
        for (const auto& v : renderer->mesh->vertices) {
            if (Distance(v.color * renderer->material.color, body) >= 0.02f) continue;
            if (glm::dot(glm::normalize(turn * v.normal), towardCamera) > 0.9f)
                points.push_back(renderer->node().TransformPoint(v.position));
        }
        EXPECT_FALSE(points.empty()) << food.name << " shows no face of its kind's colour to the camera";
        return points;
    }
    // How the picture shows a food's body: the share of its face points whose pixel reads as its
    // kind, and how far from the kind's lit colour those pixels are (their median).
    struct Reading {
        float share = 0.0f;
        float distance = 1.0f;
    };
    Reading Read(engine::Node& food) const {
        const auto points = FacePoints(food);
        const FoodTypes kind = food.GetComponent<FoodController>()->myType;
        std::vector<float> distances;
        for (const Vec3& p : points) {
            const Color pixel = Pixel(Screen(p));
            if (Nearest(pixel) == kind) distances.push_back(Distance(pixel, Lit(kind)));
        }
        Reading r;
        if (points.empty() || distances.empty()) return r;
        r.share = static_cast<float>(distances.size()) / static_cast<float>(points.size());
        std::nth_element(distances.begin(), distances.begin() + distances.size() / 2, distances.end());
        r.distance = distances[distances.size() / 2];
        return r;
    }
    // The lit colour of each kind, seen from the camera.
    Color Lit(FoodTypes kind) const {
        const Vec3 towardCamera = -world->MainCamera()->node().Forward();
        return {RenderTest::renderer->lighting.Shade(Vec3(content::FoodColor(kind)), towardCamera), 1.0f};
    }
    // The kind whose lit colour is nearest to the pixel.
    FoodTypes Nearest(const Color& pixel) const {
        FoodTypes best = FoodTypes::Empty;
        float bestDistance = 1e9f;
        for (int k = 0; k < kFoodKindCount; ++k) {
            const float d = Distance(pixel, Lit(static_cast<FoodTypes>(k)));
            if (d < bestDistance) {
                bestDistance = d;
                best = static_cast<FoodTypes>(k);
            }
        }
        return best;
    }
};

TEST_F(MarketRenderTest, EveryFoodShowsItsKindsColourWhereItSits) {
    LaunchDrawn();
    // Every kind on the board at once, mixed over the three open shelves.
    std::vector<FoodTypes> kinds;
    for (int k = 0; k < kFoodKindCount; ++k) kinds.push_back(static_cast<FoodTypes>(k));
    SetSlots(1, {kinds.begin(), kinds.begin() + 4});
    SetSlots(2, {kinds.begin() + 4, kinds.begin() + 8});
    SetSlots(3, {kinds.begin() + 8, kinds.end()});
    Wait(0.1);
    int checked = 0;
    for (int id = 1; id <= 3; ++id) {
        PlatformController& p = Platform(id);
        for (std::size_t i = 0; i < p.SlotCount(); ++i) {
            engine::Node* food = FoodAt(id, i);
            if (!food) continue;
            const FoodTypes kind = food->GetComponent<FoodController>()->myType;
            // At least half of the body the camera faces shows in the kind's colour (a tall neighbour in
            // front may hide the rest), and where it shows it is that colour.
            const Reading r = Read(*food);
            EXPECT_GT(r.share, 0.5f) << FoodTypeName(kind) << " in slot " << i;
            EXPECT_LT(r.distance, 0.12f) << FoodTypeName(kind) << " in slot " << i;
            ++checked;
        }
    }
    EXPECT_EQ(checked, kFoodKindCount);
}

TEST_F(MarketRenderTest, TheFirstStartShowsTheBoardAsTheSceneHasIt) {
    LaunchDrawn();
    const FoodTypes kind = FoodAt(1, 0)->GetComponent<FoodController>()->myType;
    for (int id = 1; id <= 3; ++id)
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_GT(Read(*FoodAt(id, i)).share, 0.6f) << FoodTypeName(kind) << " on platform " << id << " slot " << i;
    // The shelf's empty top slot shows the shelf, which the ground around it does not resemble.
    PlatformController& p = Platform(2);
    const Color shelf = Pixel(Screen(p.SlotAt(8)->node().Position()));
    const Vec3 aside = p.SlotAt(4)->node().Position() + Vec3(0.7f * 1.0f, -0.55f, 0);  // between shelves 2 and 3
    const Color ground = Pixel(Screen(aside));
    EXPECT_GT(Distance(shelf, ground), 0.08f) << Describe(shelf) << " vs " << Describe(ground);
    EXPECT_GT(Distance(shelf, Lit(kind)), 0.1f);
}

// A shelf for sale stands as a covered stall: its canvas cover shows over most of where the shelf
// will stand (the price sign, its padlock and the ropes over the rest), clearly another thing
// than the open shelves' wood beside it.
TEST_F(MarketRenderTest, AShelfForSaleStandsCoveredWhereTheShelfWillBe) {
    LaunchDrawn();
    PlatformController& forSale = Platform(4);
    ASSERT_TRUE(forSale.isLocked);
    ASSERT_TRUE(forSale.lockModel->ActiveInHierarchy());
    const Vec3 nearEnd = forSale.node().Position();
    const auto canvas = [](const Color& c) { return c.b > c.r + 0.12f && c.b > c.g; };
    int covered = 0, points = 0, woodCovered = 0;
    for (float x = -0.35f; x <= 0.351f; x += 0.175f)
        for (float z = 0.3f; z <= 4.45f; z += 0.25f) {
            ++points;
            if (canvas(Pixel(Screen(nearEnd + Vec3(x, 0.62f, z))))) ++covered;
            if (canvas(Pixel(Screen(Platform(3).node().Position() + Vec3(x, 0.55f, z))))) ++woodCovered;
        }
    EXPECT_GT(covered, points * 6 / 10) << covered << " of " << points << " points show the cover";
    EXPECT_EQ(woodCovered, 0) << "the open shelf beside it shows none";
}

TEST_F(MarketRenderTest, ASelectedRunGlowsAndOthersDoNot) {
    LaunchDrawn();
    // Just past the right edge of a food's outline on screen: the rim of the highlight lies there.
    auto besides = [&](int id, std::size_t slot) {
        engine::Node* food = FoodAt(id, slot);
        auto* renderer = food->GetComponentInChildren<engine::MeshRenderer>();
        float right = -1e9f;
        float y = 0.0f;
        for (const auto& v : renderer->mesh->vertices) {
            const Vec2 p = Screen(renderer->node().TransformPoint(v.position));
            if (p.x > right) {
                right = p.x;
                y = p.y;
            }
        }
        return Vec2(right + 2.0f, y);
    };
    const Color before1 = Pixel(besides(1, 3));
    const Color before2 = Pixel(besides(2, 3));
    TapPlatform(1);
    Wait(0.05);
    const Color after1 = Pixel(besides(1, 3));
    const Color after2 = Pixel(besides(2, 3));
    EXPECT_GT(Distance(before1, after1), 0.15f) << Describe(before1) << " -> " << Describe(after1);
    EXPECT_GT(after1.r + after1.g, before1.r + before1.g) << "the glow is bright";
    EXPECT_LT(Distance(before2, after2), 0.03f) << "an unselected shelf stays as it was";
    EXPECT_GE(RenderTest::renderer->LastFrame().highlighted, 8);
}

TEST_F(MarketRenderTest, APulsingShelfTurnsItsHue) {
    LaunchDrawn();
    SetSlots(3, std::vector<FoodTypes>(9, FoodTypes::Pear));
    SetSlots(2, {FoodTypes::Pear});
    // A bare stretch of shelf top: platform 2 keeps only its bottom food.
    const Vec2 bare = Screen(Platform(2).SlotAt(6)->node().Position());
    const Vec2 bareOnPulsing = Screen(Platform(3).SlotAt(6)->node().Position() + Vec3(0.4f, 0, 0));
    Wait(0.05);
    const Color rest = Pixel(bareOnPulsing);
    const Color calm = Pixel(bare);
    Board().CheckPickUps();
    Wait(0.3);
    ASSERT_TRUE(Platform(3).Pulsing());
    const Color pulsing = Pixel(bareOnPulsing);
    EXPECT_GT(Distance(rest, pulsing), 0.05f) << Describe(rest) << " -> " << Describe(pulsing);
    EXPECT_LT(Distance(calm, Pixel(bare)), 0.02f) << "a shelf that does not pulse keeps its colour";
}

TEST_F(MarketRenderTest, AFullBoardTakesFewDrawCalls) {
    store.SetInt("money", 100);
    for (int id = 1; id <= 12; ++id) store.SetInt("isLocked" + std::to_string(id), 0);
    store.SetInt("cameraTier", 2);
    store.SetFloat("succeedAmountFood", 0.0f);
    store.SetInt("createFoodIndex", 9);
    LaunchDrawn();
    for (int id = 1; id <= 12; ++id) {
        std::vector<FoodTypes> full;
        for (int i = 0; i < 9; ++i) full.push_back(static_cast<FoodTypes>((id + i) % kFoodKindCount));
        SetSlots(id, full);
    }
    Wait(0.1);
    const auto& stats = RenderTest::renderer->LastFrame();
    EXPECT_GE(stats.meshInstances, 12 * 9);
    EXPECT_LT(stats.drawCalls, 100);
    RenderTest::renderer->Screenshot("/tmp/greengrocer-full-board.png");
}

TEST_F(MarketRenderTest, TheGalleryShowsEveryKindInItsColour) {
    automation::GalleryGame gallery;
    LaunchDrawn(&gallery);
    Wait(0.5);
    std::vector<FoodController*> foods;
    world->scene.FindComponents(foods);
    std::set<FoodTypes> shown;
    for (FoodController* food : foods) {
        if (food->node().Parent()->name != "Foods") continue;  // the row of every template, not the props
        const Reading r = Read(food->node());
        EXPECT_GT(r.share, 0.5f) << FoodTypeName(food->myType);
        EXPECT_LT(r.distance, 0.12f) << FoodTypeName(food->myType);
        shown.insert(food->myType);
    }
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(kFoodKindCount)) << "every kind stands in the gallery";
    RenderTest::renderer->Screenshot("/tmp/greengrocer-gallery.png");
}

}  // namespace
}  // namespace rendertest
