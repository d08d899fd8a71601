// The scene passes, read back pixel by pixel: lit and flat meshes, the hue dial, the highlight rim,
// blend shapes, mesh changes, shadow blobs, sprites, 3D text, world canvases, the mesh pool and
// what a frame sends.

#include <chrono>
#include <cmath>
#include <thread>

#include "RenderFixture.h"

namespace rendertest {
namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

const Color kRed{0.85f, 0.2f, 0.15f, 1.0f};
const Color kGreen{0.2f, 0.75f, 0.25f, 1.0f};
const Color kBlue{0.2f, 0.3f, 0.9f, 1.0f};

using SceneRender = RenderTest;

TEST_F(SceneRender, LitCubesShowTheirLitColourOverTheBackground) {
    const Color background{0.1f, 0.12f, 0.3f, 1.0f};
    AddCamera(background);
    AddCube({-2, 0, 0}, kRed);
    AddCube({0, 0, 0}, kGreen);
    AddCube({2, 0, 0}, kBlue);
    Frame();

    for (const auto& [x, color] : {std::pair{-2.0f, kRed}, std::pair{0.0f, kGreen}, std::pair{2.0f, kBlue}}) {
        const Color seen = PixelAt({x, 0, -0.5f});
        EXPECT_TRUE(Near(seen, LitFront(color), kTolerance))
            << "cube at x " << x << ": " << Describe(seen) << " expected " << Describe(LitFront(color));
    }
    const Color empty = PixelAt({-1, 3, 0});
    EXPECT_TRUE(Near(empty, background, kTolerance)) << Describe(empty);
    EXPECT_FALSE(Near(PixelAt({0, 0, -0.5f}), background, 0.1f));
}

TEST_F(SceneRender, FacesTurnedFromTheLightAreDarkerAndFlatMaterialsAreNotLit) {
    engine::Camera& camera = AddCamera();
    // Look down on the cubes, so that their tops and fronts both show.
    camera.node().localPosition = {0, 10, -10};
    camera.node().SetEulerAngles({45, 0, 0});
    engine::MeshRenderer& lit = AddCube({-1.5f, 0, 0}, kGreen);
    engine::MeshRenderer& flat = AddCube({1.5f, 0, 0}, kGreen);
    flat.material.shading = engine::Shading::Unlit;
    Frame();

    const Color top = PixelAt(lit.node().Position() + Vec3(0, 0.5f, 0));
    const Color front = PixelAt(lit.node().Position() + Vec3(0, 0, -0.5f));
    EXPECT_TRUE(Near(top, Opaque(renderer->lighting.Shade(Vec3(kGreen), {0, 1, 0})), kTolerance)) << Describe(top);
    EXPECT_TRUE(Near(front, LitFront(kGreen), kTolerance)) << Describe(front);
    EXPECT_GT(top.g, front.g + 0.05f);
    for (const Vec3 offset : {Vec3(0, 0.5f, 0), Vec3(0, 0, -0.5f)}) {
        const Color seen = PixelAt(flat.node().Position() + offset);
        EXPECT_TRUE(Near(seen, kGreen, kTolerance)) << Describe(seen);
    }
}

TEST_F(SceneRender, TheHueDialTurnsTheColourOfItsObjectOnly) {
    struct Case {
        float value;
        Vec3 expected;  // of the material colour, before light
    };
    const Vec3 red(0.9f, 0.2f, 0.1f);
    const Case cases[] = {
        {0.84f, red},                             // at rest: as authored
        {0.84f + 1.0f / 3.0f, {0.1f, 0.9f, 0.2f}},  // a third of a turn: red becomes green
        {0.84f - 1.0f / 3.0f, {0.2f, 0.1f, 0.9f}},  // the other way: blue
        {1.84f, red},                             // a whole turn comes back
    };
    AddCamera();
    engine::MeshRenderer& dialled = AddCube({-1, 0, 0}, Opaque(red));
    AddCube({1, 0, 0}, Opaque(red));
    for (const Case& c : cases) {
        dialled.material.SetFloat(render::kHueProperty, c.value);
        Frame();
        const Color seen = PixelAt({-1, 0, -0.5f});
        EXPECT_TRUE(Near(seen, LitFront(Opaque(c.expected)), kTolerance))
            << "value " << c.value << ": " << Describe(seen) << " expected " << Describe(LitFront(Opaque(c.expected)));
        const Color neighbour = PixelAt({1, 0, -0.5f});
        EXPECT_TRUE(Near(neighbour, LitFront(Opaque(red)), kTolerance)) << Describe(neighbour);
    }
}

TEST_F(SceneRender, TheHighlightDrawsARimAroundEveryMeshBelowIt) {
    const Color background{0.1f, 0.12f, 0.3f, 1.0f};
    AddCamera(background);
    // A food made of two meshes under one node carrying the highlight, and a plain one beside it.
    engine::Node& food = world->scene.CreateNode("food");
    food.localPosition = {-1.5f, 0, 0};
    auto& highlight = food.AddComponent<engine::HighlightEffect>();
    highlight.width = 0.2f;
    AddCube({0, 0, 0}, kRed, &food);
    engine::Node& stalk = AddCube({0, 1.5f, 0}, kGreen, &food).node();
    stalk.localScale = Vec3(0.4f);
    AddCube({1.5f, 0, 0}, kRed);

    Frame();
    const Vec3 justRight(0.5f + 0.06f, 0, 0);
    EXPECT_TRUE(Near(PixelAt(food.Position() + justRight), background, kTolerance)) << "no rim while not highlighted";

    highlight.highlighted = true;
    Frame();
    const Color rim = PixelAt(food.Position() + justRight);
    EXPECT_TRUE(Near(rim, highlight.color, kTolerance)) << Describe(rim);
    const Color stalkRim = PixelAt(stalk.Position() + Vec3(0, 0.2f + 0.06f, 0));
    EXPECT_TRUE(Near(stalkRim, highlight.color, kTolerance)) << "the child mesh has its rim too: " << Describe(stalkRim);
    const Color body = PixelAt(food.Position() + Vec3(0, 0, -0.5f));
    EXPECT_TRUE(Near(body, LitFront(kRed), kTolerance)) << "the rim leaves the food itself: " << Describe(body);
    const Color plain = PixelAt(Vec3(1.5f, 0, 0) + justRight);
    EXPECT_TRUE(Near(plain, background, kTolerance)) << "no rim on the neighbour: " << Describe(plain);
    // The soft outer ring, fainter than the rim, further out.
    const Color glow = PixelAt(food.Position() + Vec3(0.5f + 0.2f, 0, 0));
    EXPECT_FALSE(Near(glow, background, 0.05f)) << Describe(glow);
    EXPECT_FALSE(Near(glow, highlight.color, 0.05f)) << Describe(glow);
    EXPECT_EQ(renderer->LastFrame().highlighted, 2);
}

// The renderer keeps its batches, uploads and layouts between frames and gives back what has not
// been drawn for a while. A highlight switched off through the clean-ups, on a food whose mesh was
// replaced meanwhile, shows its rim again around the new mesh; a sign hidden as long shows its words.
TEST_F(SceneRender, WhatComesBackAfterTheCleanUpsIsDrawnAsItIsNow) {
    const Color background{0.1f, 0.12f, 0.3f, 1.0f};
    AddCamera(background);
    engine::Node& food = world->scene.CreateNode("food");
    food.localPosition = {-1.5f, 0, 0};
    auto& highlight = food.AddComponent<engine::HighlightEffect>();
    highlight.width = 0.2f;
    highlight.highlighted = true;
    engine::MeshRenderer& body = AddCube({0, 0, 0}, kRed, &food);
    body.mesh = MakeCube();
    engine::Node& label = world->scene.CreateNode("label");
    label.localPosition = {1.5f, -2, 0};
    auto& text = label.AddComponent<engine::TextMesh>();
    text.text = "MMMM";
    text.characterSize = 0.8f;
    text.color = Color(1, 1, 1, 1);
    const auto labelInk = [&] {
        int ink = 0;
        for (float x = -1.2f; x <= 1.2f; x += 0.05f)
            for (float y = -0.3f; y <= 0.3f; y += 0.05f)
                if (Near(PixelAt(label.Position() + Vec3(x, y, 0)), Color(1.0f), 0.05f)) ++ink;
        return ink;
    };
    const Vec3 justRight(0.5f + 0.06f, 0, 0);
    Frame();
    ASSERT_TRUE(Near(PixelAt(food.Position() + justRight), highlight.color, kTolerance));
    const int shownInk = labelInk();
    ASSERT_GT(shownInk, 40);
    const int callsBefore = renderer->LastFrame().drawCalls;

    highlight.highlighted = false;
    label.SetActive(false);
    body.mesh = MakeCube(2.0f);  // the old mesh is no longer held by anything
    world->Advance(5.0);         // 300 frames: past two of the renderer's clean-ups
    EXPECT_TRUE(Near(PixelAt(food.Position() + Vec3(1.0f + 0.06f, 0, 0)), background, kTolerance));

    highlight.highlighted = true;
    label.SetActive(true);
    Frame();
    const Color rim = PixelAt(food.Position() + Vec3(1.0f + 0.06f, 0, 0));
    EXPECT_TRUE(Near(rim, highlight.color, kTolerance)) << "around the new, larger mesh: " << Describe(rim);
    EXPECT_TRUE(Near(PixelAt(food.Position() + Vec3(0.8f, 0, -1.0f)), LitFront(kRed), kTolerance));
    EXPECT_EQ(renderer->LastFrame().highlighted, 1);
    EXPECT_EQ(labelInk(), shownInk);
    EXPECT_EQ(renderer->LastFrame().drawCalls, callsBefore);
}

TEST_F(SceneRender, BlendShapeWeightsMorphTheSkinnedMesh) {
    AddCamera();
    // The one shape lifts the top of the cube by a whole unit at weight 100.
    auto mesh = MakeCube();
    engine::BlendShape lift{"lift", {}};
    for (const auto& v : mesh->vertices) lift.positionDeltas.push_back(v.position.y > 0 ? Vec3(0, 1, 0) : Vec3(0));
    mesh->blendShapes.push_back(lift);
    engine::Node& node = world->scene.CreateNode("customer");
    auto& skinned = node.AddComponent<engine::SkinnedMeshRenderer>();
    skinned.mesh = mesh;
    skinned.material.color = kBlue;
    skinned.material.shading = engine::Shading::Unlit;

    struct Case {
        float weight;
        float topY;
    };
    for (const Case c : {Case{0, 0.5f}, Case{100, 1.5f}, Case{50, 1.0f}, Case{0, 0.5f}}) {
        skinned.SetBlendShapeWeight(0, c.weight);
        Frame();
        EXPECT_TRUE(Near(PixelAt({0, c.topY - 0.05f, 0}), kBlue, kTolerance)) << "weight " << c.weight;
        EXPECT_FALSE(Near(PixelAt({0, c.topY + 0.05f, 0}), kBlue, 0.1f)) << "weight " << c.weight;
    }
}

TEST_F(SceneRender, AChangedMeshIsDrawnAnewOnceItsVersionMoves) {
    AddCamera();
    auto mesh = MakeCube();
    engine::MeshRenderer& r = AddCube({0, 0, 0}, Color(1.0f));
    r.mesh = mesh;
    r.material.shading = engine::Shading::Unlit;
    Frame();
    EXPECT_TRUE(Near(PixelAt({0, 0, 0}), Color(1.0f), kTolerance));

    for (auto& v : mesh->vertices) v.color = kGreen;
    Frame();
    EXPECT_TRUE(Near(PixelAt({0, 0, 0}), Color(1.0f), kTolerance)) << "the same version draws what was uploaded";
    ++mesh->version;
    Frame();
    EXPECT_TRUE(Near(PixelAt({0, 0, 0}), kGreen, kTolerance)) << Describe(PixelAt({0, 0, 0}));
}

TEST_F(SceneRender, ShadowBlobsDarkenTheGroundUnderTheirObject) {
    const Color background{0.8f, 0.76f, 0.66f, 1.0f};  // pale, as the market's stones
    engine::Camera& camera = AddCamera(background);
    camera.node().localPosition = {0, 10, -10};
    camera.node().SetEulerAngles({45, 0, 0});
    // A shelf whose top is at y 0.5, with a tall tap zone around it that is not drawn; a food
    // floating over the shelf and one off its end, over nothing but the default ground at y 0.
    engine::MeshRenderer& shelf = AddCube({0, 0, 0}, Color(0.9f, 0.85f, 0.7f, 1.0f));
    shelf.node().localScale = {8, 1, 4};
    engine::Node& tapZone = world->scene.CreateNode("tap zone");
    tapZone.AddComponent<engine::BoxCollider>().size = {8, 4, 4};
    engine::MeshRenderer& food = AddCube({-1.5f, 1.5f, 0}, kRed);
    engine::MeshRenderer& stray = AddCube({0, 1.0f, -4}, kRed);
    for (engine::MeshRenderer* r : {&food, &stray}) {
        r->castsShadow = true;
        r->shadowRadius = 0.6f;
        r->node().localScale = Vec3(0.5f);
    }
    Frame();

    const Color under = PixelAt({-1.5f, 0.5f, 0});
    const Color away = PixelAt({1.5f, 0.5f, 0});
    EXPECT_LT(under.r, away.r - 0.05f) << "on the shelf top: " << Describe(under) << " vs " << Describe(away);
    EXPECT_EQ(renderer->LastFrame().shadows, 2);
    // Soft: darkest in the middle, fading out towards the edge.
    const Color edge = PixelAt({-1.5f + 0.2f, 0.5f, 0});
    EXPECT_GT(edge.r, under.r + 0.01f);
    EXPECT_LT(edge.r, away.r);
    const Color onTheFloor = PixelAt({0, 0, -4});
    EXPECT_LT(onTheFloor.g, background.g - 0.03f) << "at the default ground: " << Describe(onTheFloor);

    food.castsShadow = false;
    Frame();
    EXPECT_TRUE(Near(PixelAt({-1.5f, 0.5f, 0}), away, kTolerance));
}

TEST_F(SceneRender, SeeThroughMeshesBlendWithWhatIsBehind) {
    AddCamera();
    AddCube({0, 0, 2}, kBlue).material.shading = engine::Shading::Unlit;
    engine::MeshRenderer& glass = AddCube({0, 0, 0}, Color(1.0f, 1.0f, 1.0f, 0.5f));
    glass.material.shading = engine::Shading::Unlit;
    glass.material.transparent = true;
    Frame();
    const Color expected = (kBlue + Color(1.0f)) * 0.5f;
    EXPECT_TRUE(Near(PixelAt({0, 0, 0}), expected, 2 * kTolerance)) << Describe(PixelAt({0, 0, 0}));
}

TEST_F(SceneRender, TexturedMeshesShowTheirPictureTheRightWayUp) {
    AddCamera();
    auto picture = std::make_shared<engine::Texture>();
    picture->width = picture->height = 2;
    // Top row yellow, bottom row purple; the cube's faces run v from 0 at the bottom to 1 at the top.
    picture->rgba = {255, 255, 0, 255, 255, 255, 0, 255, 128, 0, 128, 255, 128, 0, 128, 255};
    engine::MeshRenderer& crate = AddCube({0, 0, 0}, Color(1.0f));
    crate.node().localScale = Vec3(2.0f);
    crate.material.texture = picture;
    crate.material.shading = engine::Shading::Unlit;
    engine::MeshRenderer& tinted = AddCube({2.5f, 0, 0}, Color(0.5f, 1.0f, 1.0f, 1.0f));
    tinted.material.texture = picture;
    tinted.material.shading = engine::Shading::Unlit;
    Frame();
    EXPECT_TRUE(Near(PixelAt({0, 0.8f, 0}), Color(1, 1, 0, 1), kTolerance)) << Describe(PixelAt({0, 0.8f, 0}));
    EXPECT_TRUE(Near(PixelAt({0, -0.8f, 0}), Color(128 / 255.0f, 0, 128 / 255.0f, 1), kTolerance));
    EXPECT_TRUE(Near(PixelAt({2.5f, 0.4f, 0}), Color(0.5f, 1, 0, 1), kTolerance)) << "the colour tints the picture";
}

TEST_F(SceneRender, AFullBoardOfInstancesTakesAFewDrawCalls) {
    AddCamera();
    // 100 cubes of one mesh, each of its own colour, in a 10 x 10 grid.
    std::vector<engine::MeshRenderer*> cubes;
    for (int i = 0; i < 100; ++i) {
        const Vec3 p(-2.7f + 0.6f * (i % 10), -2.7f + 0.6f * (i / 10), 0);
        engine::MeshRenderer& r = AddCube(p, Color(0.3f + 0.007f * i, 0.9f - 0.008f * i, 0.5f, 1.0f));
        r.node().localScale = Vec3(0.4f);
        r.material.shading = engine::Shading::Unlit;
        cubes.push_back(&r);
    }
    Frame();
    EXPECT_EQ(renderer->LastFrame().meshInstances, 100);
    EXPECT_LE(renderer->LastFrame().drawCalls, 2);
    // Every instance is where it should be, in its own colour.
    for (const engine::MeshRenderer* r : cubes) {
        const Color seen = PixelAt(r->node().Position());
        EXPECT_TRUE(Near(seen, r->material.color, kTolerance)) << Describe(seen) << " expected " << Describe(r->material.color);
    }
}

TEST_F(SceneRender, MixedMeshesDrawInOneCallEachInItsOwnShading) {
    AddCamera();
    // 11 kinds of food, 9 of each, half of them flat; a third of every kind turned by the hue dial.
    std::vector<std::shared_ptr<engine::Mesh>> kinds;
    for (int k = 0; k < 11; ++k) kinds.push_back(MakeCube(0.3f + 0.02f * k));
    std::vector<engine::MeshRenderer*> foods;
    for (int i = 0; i < 99; ++i) {
        engine::MeshRenderer& r = AddCube({-2.5f + 0.5f * (i % 11), -2.5f + 0.5f * (i / 11), 0}, kRed);
        r.mesh = kinds[i % 11];
        r.material.shading = i % 2 ? engine::Shading::Lit : engine::Shading::Unlit;
        if (i % 3 == 0) r.material.SetFloat(render::kHueProperty, 0.5f);
        foods.push_back(&r);
    }
    Frame();
    EXPECT_EQ(renderer->LastFrame().meshBatches, 1);
    EXPECT_EQ(renderer->LastFrame().drawCalls, 1);
    for (int i = 0; i < 99; ++i) {
        const Vec3 albedo = i % 3 == 0 ? render::ShiftHue(Vec3(kRed), 0.5f - render::kHueAtRest) : Vec3(kRed);
        const Color wanted = i % 2 ? LitFront(Opaque(albedo)) : Opaque(albedo);
        const Color seen = PixelAt(foods[static_cast<std::size_t>(i)]->node().Position() + Vec3(0, 0, -0.2f));
        EXPECT_TRUE(Near(seen, wanted, kTolerance)) << "food " << i << ": " << Describe(seen) << " expected " << Describe(wanted);
    }
}

// The mesh pool keeps every mesh's instance on the GPU: a frame sends only what moved, a mesh
// hidden or gone leaves nothing behind, and more meshes than the pool held show at once. On a
// renderer of its own, started in two steps, so that no other test's leftovers or clean-ups fall
// into its frames.
TEST_F(SceneRender, APooledSceneSendsOnlyWhatMovedAndShowsWhatCameAndNotWhatWent) {
    renderer->Detach(*world);
    std::unique_ptr<render::Renderer> own = render::Renderer::Start(font);
    for (int i = 0; i < 2000 && !own->ShadersReady(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::string error;
    ASSERT_TRUE(own->Finish(&error)) << error;
    own->Attach(*world);

    const Color background{0.1f, 0.12f, 0.3f, 1.0f};
    AddCamera(background);
    auto small = MakeCube(0.3f);
    std::vector<engine::MeshRenderer*> cubes;
    const auto add = [&](int i) {
        const Color c(0.3f + 0.006f * i, 0.9f - 0.006f * i, 0.5f, 1.0f);
        engine::MeshRenderer& r = AddCube({-2.25f + 0.5f * (i % 10), -4.5f + 0.5f * (i / 10), 0}, c);
        r.node().localScale = Vec3(0.4f);
        r.material.shading = engine::Shading::Unlit;
        if (i % 2) r.mesh = small;
        cubes.push_back(&r);
    };
    const auto expectShown = [&](const char* when) {
        for (const engine::MeshRenderer* r : cubes) {
            const bool shown = r->node().ActiveInHierarchy();
            const Color seen = PixelAt(r->node().Position());
            EXPECT_TRUE(Near(seen, shown ? r->material.color : background, kTolerance))
                << when << ": the cube at " << r->node().Position().x << ", " << r->node().Position().y
                << (shown ? " shown: " : " hidden: ") << Describe(seen);
        }
    };
    for (int i = 0; i < 60; ++i) add(i);
    Frame();
    EXPECT_GT(own->LastFrame().uploadBytes, 0);
    Frame();
    EXPECT_EQ(own->LastFrame().uploadBytes, 0) << "nothing moved";
    EXPECT_EQ(own->LastFrame().drawCalls, 1);
    expectShown("still");

    // One cube moves to the empty row above the others: only its place goes up.
    engine::Node& moving = cubes[7]->node();
    moving.localPosition = {-2.25f + 0.5f * 7, 3.5f, 0};
    Frame();
    EXPECT_GT(own->LastFrame().uploadBytes, 0);
    EXPECT_LE(own->LastFrame().uploadBytes, static_cast<long long>(render::shaders::kPoolTexels * 16))
        << "no more than the moved cube's slot";
    expectShown("one moved");

    // The last ones, whose copies nobody else takes over.
    for (int i = 49; i < 59; ++i) cubes[static_cast<std::size_t>(i)]->node().SetActive(false);
    world->DestroyImmediate(&cubes[59]->node());
    cubes.pop_back();
    Frame();
    expectShown("ten hidden, one gone");
    // More cubes of both meshes than the pool had room for: it grows, keeping what it held where
    // it is, and the new copies' vertices are copied on the GPU from the meshes' own buffers, so
    // that far less goes up than the vertices of the new copies alone.
    for (int i = 60; i < 105; ++i) add(i);
    Frame();
    EXPECT_EQ(own->LastFrame().drawCalls, 1);
    EXPECT_LT(own->LastFrame().uploadBytes,
              static_cast<long long>(45 * cubes[60]->mesh->vertices.size() * sizeof(engine::Vertex)));
    expectShown("45 more");
    for (int i = 49; i < 59; ++i) cubes[static_cast<std::size_t>(i)]->node().SetActive(true);
    Frame();
    expectShown("all back");
    own->Detach(*world);
}

// A pool whose buffers and table are full grows: what it held stays drawn, and the new copies go
// up as their slots and indices, their vertices copied on the GPU.
TEST_F(SceneRender, APoolThatOutgrowsItsBuffersKeepsEveryCopyItHeld) {
    renderer->Detach(*world);
    std::unique_ptr<render::Renderer> own = render::Renderer::Create(font);
    ASSERT_NE(own, nullptr);
    own->Attach(*world);
    const Color background{0.1f, 0.12f, 0.3f, 1.0f};
    AddCamera(background);
    std::vector<engine::MeshRenderer*> cubes;
    const auto add = [&](int count) {
        for (int n = 0; n < count; ++n) {
            const int i = static_cast<int>(cubes.size());
            engine::MeshRenderer& r = AddCube({-2.4f + 0.2f * (i % 25), -4.4f + 0.2f * (i / 25), 0},
                                              Color(0.9f, 0.4f + 0.01f * (i % 50), 0.2f, 1.0f));
            r.node().localScale = Vec3(0.12f);
            r.material.shading = engine::Shading::Unlit;
            cubes.push_back(&r);
        }
    };
    add(30);
    Frame();
    Frame();
    add(900);  // many times the room the pool made for the first thirty
    Frame();
    EXPECT_EQ(own->LastFrame().drawCalls, 1);
    EXPECT_LT(own->LastFrame().uploadBytes, static_cast<long long>(900 * cube->vertices.size() * sizeof(engine::Vertex)))
        << "the copies' vertices are not sent";
    Frame();
    for (const engine::MeshRenderer* r : cubes) {
        const Color seen = PixelAt(r->node().Position());
        EXPECT_TRUE(Near(seen, r->material.color, kTolerance))
            << "the cube at " << r->node().Position().x << ", " << r->node().Position().y << ": " << Describe(seen);
    }
    own->Detach(*world);
}

TEST_F(SceneRender, SpritesAndTextMeshesDrawInTheWorld) {
    AddCamera();
    engine::Node& sign = world->scene.CreateNode("sign");
    sign.localPosition = {-1.5f, 2, 0};
    auto& sprite = sign.AddComponent<engine::SpriteRenderer>();
    sprite.size = {1, 1};
    sprite.color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    auto picture = std::make_shared<engine::Texture>();
    picture->width = picture->height = 2;
    // Top row yellow, bottom row purple.
    picture->rgba = {255, 255, 0, 255, 255, 255, 0, 255, 128, 0, 128, 255, 128, 0, 128, 255};
    sprite.sprite = picture;

    engine::Node& label = world->scene.CreateNode("label");
    label.localPosition = {1.5f, -2, 0};
    auto& text = label.AddComponent<engine::TextMesh>();
    text.text = "MMMM";
    text.characterSize = 0.8f;
    text.color = Color(1, 1, 1, 1);
    Frame();

    EXPECT_TRUE(Near(PixelAt(sign.Position() + Vec3(0, 0.4f, 0)), Color(1, 1, 0, 1), kTolerance))
        << "the top row of the picture is at the top: " << Describe(PixelAt(sign.Position() + Vec3(0, 0.4f, 0)));
    EXPECT_TRUE(Near(PixelAt(sign.Position() - Vec3(0, 0.4f, 0)), Color(128 / 255.0f, 0, 128 / 255.0f, 1), kTolerance));

    // The letters leave white ink within the text's block around its node, and none far from it.
    int ink = 0;
    for (float x = -1.2f; x <= 1.2f; x += 0.05f)
        for (float y = -0.3f; y <= 0.3f; y += 0.05f)
            if (Near(PixelAt(label.Position() + Vec3(x, y, 0)), Color(1.0f), 0.05f)) ++ink;
    EXPECT_GT(ink, 40);
    for (const Vec3 away : {Vec3(0, 1, 0), Vec3(2.2f, 0, 0)})
        EXPECT_FALSE(Near(PixelAt(label.Position() + away), Color(1.0f), 0.3f));
}

TEST_F(SceneRender, AWorldCanvasBarFollowsItsCustomer) {
    const Color background{0.1f, 0.12f, 0.3f, 1.0f};
    AddCamera(background);
    engine::Node& customer = world->scene.CreateNode("customer");
    customer.localPosition = {1, -1, 0};
    engine::Node& canvasNode = world->scene.CreateNode("patience", &customer);
    canvasNode.localPosition = {0, 2, 0};
    canvasNode.localScale = Vec3(0.01f);  // canvas units to world units
    canvasNode.AddComponent<engine::Canvas>().worldSpace = true;
    auto& canvasRect = canvasNode.AddComponent<engine::RectTransform>();
    canvasRect.sizeDelta = {300, 60};
    engine::Node& barNode = world->scene.CreateNode("bar", &canvasNode);
    barNode.AddComponent<engine::RectTransform>().Stretch();
    auto& bar = barNode.AddComponent<engine::ProgressBar>();
    bar.backColor = Color(0.2f, 0.2f, 0.2f, 1.0f);
    bar.fillColor = Color(0.3f, 0.9f, 0.3f, 1.0f);
    bar.SetValue(0.5f);
    bar.SnapPicture();
    Frame();

    // 3 x 0.6 world units around (1, 1): the left half filled.
    EXPECT_TRUE(Near(PixelAt({0.0f, 1, 0}), bar.fillColor, kTolerance)) << Describe(PixelAt({0.0f, 1, 0}));
    EXPECT_TRUE(Near(PixelAt({2.0f, 1, 0}), bar.backColor, kTolerance)) << Describe(PixelAt({2.0f, 1, 0}));
    EXPECT_TRUE(Near(PixelAt({1, 1.4f, 0}), background, kTolerance));

    customer.localPosition = {-1, -1, 0};
    bar.SetValue(1.0f);
    bar.SnapPicture();
    Frame();
    EXPECT_TRUE(Near(PixelAt({0.0f, 1, 0}), bar.fillColor, kTolerance));
    EXPECT_TRUE(Near(PixelAt({1.4f, 1, 0}), background, kTolerance)) << "the bar moved with its customer";
}

TEST_F(SceneRender, AScreenshotIsThePictureTopRowFirst) {
    AddCamera();
    AddCube({0, 4.5f, 0}, kRed).material.shading = engine::Shading::Unlit;
    Frame();
    const std::string path = ::testing::TempDir() + "/greengrocer-shot.png";
    ASSERT_TRUE(renderer->Screenshot(path));
    int w = 0, h = 0;
    const std::vector<std::uint8_t> rgba = ReadPng(path, w, h);
    ASSERT_EQ(w, static_cast<int>(world->screenSize.x));
    ASSERT_EQ(h, static_cast<int>(world->screenSize.y));
    // The cube near the top of the screen is near the top of the picture.
    const Vec2 p = ScreenOf({0, 4.5f, 0});
    const std::size_t at = (static_cast<std::size_t>(h - 1 - static_cast<int>(p.y)) * w + static_cast<int>(p.x)) * 4;
    EXPECT_NEAR(rgba[at] / 255.0f, kRed.r, kTolerance);
    EXPECT_NEAR(rgba[at + 1] / 255.0f, kRed.g, kTolerance);
}

}  // namespace
}  // namespace rendertest
