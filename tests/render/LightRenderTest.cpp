// The market's light, read back from what the renderer draws: a round thing seen as the market's
// camera sees it is brighter and warmer where it faces the key light than where it is turned from
// it, which the cool fill alone lights; and the real market's shelves stand in contact shadows on
// the floor, darkest at their foot and gone a little way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DrawnMarket.h"
#include "RenderFixture.h"
#include "board/PlatformController.h"
#include "content/MeshBuilder.h"
#include "content/Tuning.h"
#include "support/MarketFixture.h"

namespace rendertest {
namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

float Brightness(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

float MedianOf(std::vector<float> values) {
    if (values.empty()) return 0.0f;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

using LightRender = RenderTest;

TEST_F(LightRender, WhatFacesTheKeyLightIsBrighterAndWarmerThanWhatIsTurnedFromIt) {
    // A pale ball under the market's camera, looking down at its angle.
    engine::Camera& camera = AddCamera();
    camera.node().localPosition = {0, 10, -7};
    camera.node().SetEulerAngles(content::MarketTuning().cameraEuler);
    camera.SetOrthographicSize(2.5f);  // the whole ball on a portrait screen
    const Color albedo{0.8f, 0.8f, 0.8f, 1.0f};
    content::MeshBuilder builder("ball");
    builder.Ellipsoid(content::MeshBuilder::At(Vec3(0.0f), Vec3(2.0f)), albedo, 32, 48);
    engine::MeshRenderer& ball = AddCube(Vec3(0.0f), Color(1.0f));
    ball.mesh = builder.Build();
    Frame();

    const render::Lighting& light = renderer->lighting;
    const Vec3 toKey = glm::normalize(light.toKey);
    const Vec3 toCamera = -camera.node().Forward();
    struct Side {
        const char* name;
        std::vector<Color> seen;
    };
    Side facing{"facing the key light", {}}, away{"turned from it", {}};
    for (const engine::Vertex& v : ball.mesh->vertices) {
        const Vec3 n = glm::normalize(v.normal);
        if (glm::dot(n, toCamera) < 0.3f) continue;  // near the outline, or behind
        const float towardsKey = glm::dot(n, toKey);
        Side* side = towardsKey > 0.6f ? &facing : towardsKey < -0.25f ? &away : nullptr;
        if (!side) continue;
        const Color pixel = PixelAt(v.position * 0.995f);
        side->seen.push_back(pixel);
        // The shader and the lighting's own sums agree, point by point.
        EXPECT_TRUE(Near(pixel, Opaque(light.Shade(Vec3(albedo), n)), 2 * kTolerance))
            << side->name << ": " << Describe(pixel) << " expected " << Describe(Opaque(light.Shade(Vec3(albedo), n)));
    }
    for (const Side* side : {&facing, &away}) ASSERT_GE(side->seen.size(), 20u) << side->name << ": points in sight";
    const auto median = [](const Side& side, auto value) {
        std::vector<float> values;
        for (const Color& c : side.seen) values.push_back(value(c));
        return MedianOf(values);
    };
    const float litLuminance = median(facing, Brightness);
    const float shadeLuminance = median(away, Brightness);
    EXPECT_GT(litLuminance, shadeLuminance + 0.25f) << "the ball's shape shows in its light";
    const auto warmth = [](const Color& c) { return c.r - c.b; };
    EXPECT_GT(median(facing, warmth), 0.05f) << "the key light is warm";
    EXPECT_LT(median(away, warmth), -0.05f) << "its shade takes the fill's cool";
}

// The shadows stay on the GPU from frame to frame: a still scene sends none of them, one that
// moves sends its place and one that grows its size, no more than a block of them, whatever the
// furniture standing still beside them. On a renderer of its own, so that no other test's
// clean-ups fall into its frames.
TEST_F(LightRender, AShadowThatMovesOrGrowsSendsOnlyThat) {
    renderer->Detach(*world);
    std::string error;
    std::unique_ptr<render::Renderer> own = render::Renderer::Create(font, &error);
    ASSERT_NE(own, nullptr) << error;
    own->Attach(*world);
    engine::Camera& camera = AddCamera(Color(0.8f, 0.76f, 0.66f, 1.0f));
    camera.node().localPosition = {0, 10, -10};
    camera.node().SetEulerAngles({45, 0, 0});
    // A row of tables with their shadows baked in, and balls standing on the floor beside them.
    content::MeshBuilder table("table");
    table.Box(content::MeshBuilder::At({0.0f, 0.25f, 0.0f}, {0.8f, 0.5f, 0.8f}), Color(0.7f, 0.5f, 0.3f, 1.0f));
    table.GroundShadow(content::MeshBuilder::At(Vec3(0.0f), {0.8f, 1.0f, 0.8f}), 0.05f, 0.25f, 0.45f);
    const engine::MeshRef tableMesh = table.Build();
    for (int i = 0; i < 8; ++i) AddCube({-3.5f + i, 0.0f, 2.0f}, Color(1.0f)).mesh = tableMesh;
    std::vector<engine::MeshRenderer*> balls;
    for (int i = 0; i < 12; ++i) {
        engine::MeshRenderer& ball = AddCube({-3.3f + 0.6f * i, 0.15f, -1.0f}, Color(0.9f, 0.2f, 0.15f, 1.0f));
        ball.node().localScale = Vec3(0.3f);
        ball.castsShadow = true;
        ball.shadowRadius = 0.6f;
        balls.push_back(&ball);
    }
    // What a frame sends when a plain cube (no shadow) changes, against one with its shadow.
    engine::MeshRenderer& plain = AddCube({0.0f, 0.15f, -3.0f}, Color(0.2f, 0.3f, 0.9f, 1.0f));
    plain.node().localScale = Vec3(0.3f);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(own->LastFrame().uploadBytes, 0) << "nothing moved";
    EXPECT_EQ(own->LastFrame().shadows, 20);
    // Over the frame of the change and the next (the mesh pool sends a moved mesh to each of its
    // two tables in turn).
    const auto sent = [&](engine::Node& node, const Vec3& move, float grow) {
        node.localPosition += move;
        node.localScale *= grow;
        Frame();
        const long long first = own->LastFrame().uploadBytes;
        Frame();
        return first + own->LastFrame().uploadBytes;
    };
    const long long plainMoved = sent(plain.node(), {0.2f, 0.0f, 0.0f}, 1.0f);
    const long long ballMoved = sent(balls[5]->node(), {0.2f, 0.0f, 0.0f}, 1.0f);
    EXPECT_GT(ballMoved, plainMoved) << "its shadow's place";
    EXPECT_LE(ballMoved, plainMoved + 64) << "one block of places";
    const long long plainGrown = sent(plain.node(), Vec3(0.0f), 1.2f);
    const long long ballGrown = sent(balls[6]->node(), Vec3(0.0f), 1.2f);
    EXPECT_GT(ballGrown, plainGrown) << "its shadow's size";
    EXPECT_LE(ballGrown, plainGrown + 64) << "one block of sizes";
    Frame();
    EXPECT_EQ(own->LastFrame().uploadBytes, 0);
    own->Detach(*world);
}

// The real market, drawn at its first start.
class MarketLight : public DrawnMarket {
protected:
    void SetUp() override {
        DrawnMarket::SetUp();
        if (IsSkipped()) return;
        LaunchAndFill();
        DrawPastTheFade();
    }
    Color PixelAt(const Vec3& p) const { return Pixel(Screen(p)); }
};

// Out from the left side of the leftmost shelf, over open floor: the floor darkest at the shelf's
// foot, lighter a hand's width out, and as the open floor well beyond (the medians along the shelf,
// over tiles of slightly different stones and their grout).
TEST_F(MarketLight, AShelfStandsInAContactShadowOnTheFloor) {
    const content::Tuning tuning = content::MarketTuning();
    PlatformController& shelf = Platform(1);
    ASSERT_FALSE(shelf.isLocked);
    const Vec3 nearEnd = shelf.node().Position();
    const float side = nearEnd.x - 0.5f * tuning.shelfSize.x;
    const auto floorOut = [&](float out) {
        std::vector<float> values;
        // Along the shelf, clear of the lamp that stands beside its middle.
        for (const float z : {0.5f, 0.8f, 1.1f, 1.4f, 3.5f, 3.8f, 4.1f, 4.4f})
            values.push_back(Brightness(PixelAt({side - out, 0.0f, nearEnd.z + z})));
        return MedianOf(values);
    };
    const float atTheFoot = floorOut(0.03f);
    const float aHandOut = floorOut(0.15f);
    const float open = floorOut(0.55f);
    EXPECT_LT(atTheFoot, open - 0.12f) << "dark at the shelf's foot: " << atTheFoot << " against " << open;
    EXPECT_GT(aHandOut, atTheFoot + 0.02f) << "soft: lighter further out";
    EXPECT_LT(aHandOut, open - 0.02f);
}

}  // namespace
}  // namespace rendertest
