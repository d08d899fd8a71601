// The interface as the player sees it. In the renderer: a turned widget turns about its pivot with
// its children, a picture drawn for the first time in the middle of a pass leaves the pictures
// before it as they are, more pictures than one draw can hold keep their order, and a still
// interface sends nothing to the GPU. On the real market: every part of the HUD, the tutorial, the reveal, the
// end panel, the settings and the sideways card is drawn where its rectangle is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "content/InterfaceArt.h"
#include "support/InterfaceFixture.h"
#include "support/TierSave.h"
#include "support/TempDir.h"
#include "ui/UprightCard.h"

namespace rendertest {
namespace {

using engine::Color;
using engine::Node;
using engine::Rect;
using engine::Vec2;
using engine::Vec3;

const Color kHudBackground{0.1f, 0.12f, 0.3f, 1.0f};

class TurnedWidgetRender : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        AddCamera(kHudBackground);
        canvas = &world->scene.CreateNode("canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::RectTransform>();
    }
    engine::Image& AddImage(Node& parent, Vec2 anchor, Vec2 position, Vec2 size, const Color& color) {
        Node& node = world->scene.CreateNode("widget", &parent);
        node.AddComponent<engine::RectTransform>().Place(anchor, position, size);
        auto& image = node.AddComponent<engine::Image>();
        image.color = color;
        return image;
    }
    static std::shared_ptr<engine::Texture> Plain(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        auto t = std::make_shared<engine::Texture>();
        t->width = t->height = 2;
        t->rgba.resize(16);
        for (std::size_t i = 0; i < 16; i += 4) {
            t->rgba[i] = r;
            t->rgba[i + 1] = g;
            t->rgba[i + 2] = b;
            t->rgba[i + 3] = 255;
        }
        return t;
    }
    Node* canvas = nullptr;
};

TEST_F(TurnedWidgetRender, AWidgetTurnsAboutItsPivotAndTakesItsChildrenAlong) {
    const Color bar{0.9f, 0.1f, 0.8f, 1.0f};
    const Color tip{0.1f, 0.9f, 0.2f, 1.0f};
    engine::Image& image = AddImage(*canvas, {0.5f, 0.5f}, {0, 0}, {600, 100}, bar);
    AddImage(image.node(), {1.0f, 0.5f}, {-50, 0}, {100, 100}, tip);  // at its right end
    const float unit = world->ui.ScaleFactor();
    const Vec2 centre = world->ui.ScreenRect(*image.GetComponent<engine::RectTransform>()).Center();
    Frame();
    EXPECT_TRUE(Near(PixelAtScreen(centre + Vec2(250 * unit, 0)), tip, 0.02f)) << "unturned, the tip on the right";
    image.node().SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
    Frame();
    EXPECT_TRUE(Near(PixelAtScreen(centre + Vec2(0, 250 * unit)), tip, 0.02f)) << "a quarter turn puts it on top";
    EXPECT_TRUE(Near(PixelAtScreen(centre + Vec2(0, -150 * unit)), bar, 0.02f));
    EXPECT_TRUE(Near(PixelAtScreen(centre + Vec2(250 * unit, 0)), kHudBackground, 0.02f));
    EXPECT_TRUE(Near(PixelAtScreen(centre), bar, 0.02f)) << "the pivot stays";
}

TEST_F(TurnedWidgetRender, APictureFirstDrawnInTheMiddleOfAPassLeavesTheOnesBeforeItDrawn) {
    engine::Image& first = AddImage(*canvas, {0.5f, 0.5f}, {-200, 0}, {200, 200}, Color(1.0f));
    first.sprite = Plain(40, 200, 60);
    Frame();
    const Vec2 a = world->ui.ScreenRect(*first.GetComponent<engine::RectTransform>()).Center();
    ASSERT_TRUE(Near(PixelAtScreen(a), Color(40 / 255.0f, 200 / 255.0f, 60 / 255.0f, 1), 0.02f));
    // A new picture after it in the same pass, uploaded while the first one's quads wait.
    engine::Image& second = AddImage(*canvas, {0.5f, 0.5f}, {200, 0}, {200, 200}, Color(1.0f));
    second.sprite = Plain(220, 40, 30);
    Frame();
    EXPECT_TRUE(Near(PixelAtScreen(a), Color(40 / 255.0f, 200 / 255.0f, 60 / 255.0f, 1), 0.02f)) << Describe(PixelAtScreen(a));
    const Vec2 b = world->ui.ScreenRect(*second.GetComponent<engine::RectTransform>()).Center();
    EXPECT_TRUE(Near(PixelAtScreen(b), Color(220 / 255.0f, 40 / 255.0f, 30 / 255.0f, 1), 0.02f));
}

TEST_F(TurnedWidgetRender, MorePicturesThanADrawHoldsOverlapInTheirOrderAndAStillInterfaceSendsNothing) {
    // Twelve pictures in a row, each over the right end of the one before.
    constexpr int kPictures = 12;
    std::vector<engine::Image*> images;
    std::vector<Color> colours;
    for (int i = 0; i < kPictures; ++i) {
        const auto r = static_cast<std::uint8_t>(20 + 19 * i);
        const auto g = static_cast<std::uint8_t>(230 - 17 * i);
        const auto b = static_cast<std::uint8_t>(i % 2 ? 200 : 40);
        engine::Image& image = AddImage(*canvas, {0.5f, 0.5f}, {-330.0f + 60.0f * i, 0}, {80, 80}, Color(1.0f));
        image.sprite = Plain(r, g, b);
        images.push_back(&image);
        colours.emplace_back(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    }
    Frame();
    const float unit = world->ui.ScaleFactor();
    for (int i = 0; i < kPictures; ++i) {
        const Vec2 centre = world->ui.ScreenRect(*images[static_cast<std::size_t>(i)]->GetComponent<engine::RectTransform>()).Center();
        EXPECT_TRUE(Near(PixelAtScreen(centre), colours[static_cast<std::size_t>(i)], 0.02f))
            << "picture " << i << ": " << Describe(PixelAtScreen(centre));
        if (i + 1 < kPictures) {
            EXPECT_TRUE(Near(PixelAtScreen(centre + Vec2(30 * unit, 0)), colours[static_cast<std::size_t>(i + 1)], 0.02f))
                << "picture " << i + 1 << " over " << i;
        }
    }
    EXPECT_EQ(renderer->LastFrame().drawCalls, 2) << "eight pictures a draw";

    Frame();
    EXPECT_EQ(renderer->LastFrame().uploadBytes, 0);
    images[5]->color = Color(1.0f, 1.0f, 1.0f, 0.5f);
    Frame();
    EXPECT_GT(renderer->LastFrame().uploadBytes, 0);
    EXPECT_LT(renderer->LastFrame().uploadBytes, 600) << "about the changed quad, not the whole interface";
}

// The real market with its interface, drawn into the test window.
class MarketInterfaceRender : public uitest::InterfaceTest {
protected:
    static void SetUpTestSuite() { RenderTest::SetUpTestSuite(); }
    void SetUp() override {
        if (!RenderTest::window) GTEST_SKIP() << RenderTest::skipReason;
    }
    // The game runs undrawn (software drawing is slow); each picture is drawn when it is taken.
    void StartDrawn(int money) {
        store.SetInt("money", money);
        Launch();
        world->screenSize = RenderTest::window->FramebufferSize();
        Wait(1.2);
    }
    // The world as it is now, drawn; top row first.
    struct Picture {
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgba;
        Color At(int x, int y) const {  // y from the bottom, like screen points
            const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
            return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, 1.0f};
        }
    };
    Picture Grab() {
        RenderTest::renderer->Draw(*world);
        const std::string path = (folder.Path() / ("frame" + std::to_string(grabs++) + ".png")).string();
        EXPECT_TRUE(RenderTest::renderer->Screenshot(path));
        Picture p;
        p.rgba = ReadPng(path, p.width, p.height);
        return p;
    }
    // The share of a rectangle's pixels that differ between two pictures.
    static float Changed(const Picture& a, const Picture& b, const Rect& r) {
        int changed = 0, all = 0;
        for (int y = std::max(0, static_cast<int>(r.min.y)); y < std::min(a.height, static_cast<int>(r.max.y)); ++y)
            for (int x = std::max(0, static_cast<int>(r.min.x)); x < std::min(a.width, static_cast<int>(r.max.x)); ++x) {
                ++all;
                if (glm::distance(Vec3(a.At(x, y)), Vec3(b.At(x, y))) > 0.1f) ++changed;
            }
        return all ? static_cast<float>(changed) / static_cast<float>(all) : 0.0f;
    }
    // The picture with and without the interface's canvases (the coins' too): the share of each
    // widget's rectangle that the interface changes.
    void ExpectDrawn(const std::vector<const Node*>& widgets) {
        const Picture with = Grab();
        std::vector<Node*> canvases;
        for (const char* name : {"Canvas", "Overlay", "Tutorial", "TurnUpright", "Coins"})
            if (Node* n = world->scene.FindNode(name); n && n->ActiveSelf()) canvases.push_back(n);
        for (Node* n : canvases) n->SetActive(false);
        const Picture without = Grab();
        for (Node* n : canvases) n->SetActive(true);
        for (const Node* w : widgets) EXPECT_GT(Changed(with, without, ScreenRect(*w)), 0.08f) << w->name << " is drawn";
    }
    // A node by its path from a root: "Canvas/GamePanel/LevelBacking/Level".
    const Node& Named(const std::string& path) {
        const auto slash = path.find('/');
        Node* root = world->scene.FindNode(path.substr(0, slash));
        Node* n = root ? root->Find(path.substr(slash + 1)) : nullptr;
        EXPECT_NE(n, nullptr) << path;
        return n ? *n : *root;
    }

    testsupport::TempDir folder;
    int grabs = 0;
};

TEST_F(MarketInterfaceRender, AFirstStartDrawsTheHudTheBarsAndTheFirstInstruction) {
    StartDrawn(0);
    ExpectDrawn({&Named("Canvas/GamePanel/MoneyCounter/Coin"), &Named("Canvas/GamePanel/MoneyCounter/Amount/Text"),
                 &Named("Canvas/GamePanel/LevelBacking/Level"), &Named("Canvas/GamePanel/RestartButton"),
                 &Named("Canvas/Settings/SettingsButton"), &Named("Canvas/GamePanel/FoodSlider"),
                 &Named("Canvas/GamePanel/NextFood"), &Named("Canvas/GamePanel/CustomerIcon"), Tutorial().Text(1),
                 &Named("Tutorial/Hand 1/Picture")});
}

TEST_F(MarketInterfaceRender, TheRevealTheEndPanelAndTheOpenSettingsAreDrawn) {
    store.SetFloat("succeedAmountFood", 0.95f);
    StartDrawn(10);
    ExpectDrawn({Ui().dealButton.Get()});
    Tap("button:settings");
    Wait(0.4);
    ExpectDrawn({&Settings().soundButton->node(), &Settings().vibrationButton->node(), &Named("Canvas/SettingsCard"),
                 &Named("Canvas/Settings/SoundButton/Label"), &Named("Canvas/Settings/VibrationButton/Label")});
    Tap("button:settings");
    ServeOne();
    Wait(1.8);
    ExpectDrawn({Board().popUpImage.Get(), &Board().foodImagePlacement->node(), &Board().sunShine->node(), Board().text.Get(),
                 Board().continueButton.Get()});
    Tap("button:continue");
    Wait(1.2);
    world->input.QueueKey("H");
    Wait(0.8);
    const auto& fail = Ui().endPanel->fail;
    ExpectDrawn({&fail.self->node(), &fail.mainEmoji->node(), &fail.title->node(), &fail.continueButton->node()});
}

// The relative luminance of a colour as shown (its sRGB pixels), for contrast.
float Luminance(const Color& c) {
    const auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

// The level reads on its own wherever it stands, at every tier: the game panel's "Level N" and the
// main panel's "LEVEL N" each at least 4.5 : 1 against the lightest of what is behind their letters
// (the picture under their rectangle without them).
TEST_F(MarketInterfaceRender, TheLevelReadsAgainstWhatIsBehindIt) {
    const content::Tuning tuning = content::MarketTuning();
    for (int tier = 0; tier < testsupport::TierCount(tuning); ++tier) {
        SCOPED_TRACE("tier " + std::to_string(tier));
        for (const auto& [key, value] : testsupport::SaveAtTier(tuning, tier, tuning.PlaceCount()))
            store.SetInt(key, static_cast<int>(value.intValue));
        Launch();
        world->screenSize = RenderTest::window->FramebufferSize();
        Frame();  // the main panel, before its fade has begun to show
        KestoTemplate::MainPanel& main = *Ui().mainPanel;
        KestoTemplate::GamePanel& game = *Ui().gamePanel;
        struct Case {
            const char* name;
            engine::Text* text;
            double after;  // seconds on from here
        };
        for (const Case c : {Case{"LEVEL N", main.levelText.Get(), 0.0}, Case{"Level N", game.levelText.Get(), 1.2}}) {
            SCOPED_TRACE(c.name);
            ASSERT_NE(c.text, nullptr);
            Wait(c.after);
            const Picture with = Grab();
            c.text->node().SetActive(false);
            const Picture without = Grab();
            c.text->node().SetActive(true);
            const Rect r = ScreenRect(c.text->node());
            float lightest = 0.0f;
            int letters = 0;
            for (int y = std::max(0, static_cast<int>(r.min.y)); y < std::min(with.height, static_cast<int>(r.max.y)); ++y)
                for (int x = std::max(0, static_cast<int>(r.min.x)); x < std::min(with.width, static_cast<int>(r.max.x)); ++x) {
                    if (glm::distance(Vec3(with.At(x, y)), Vec3(without.At(x, y))) < 0.1f) continue;
                    ++letters;  // a pixel of the letters or their outline: what is behind it counts
                    lightest = std::max(lightest, Luminance(without.At(x, y)));
                }
            ASSERT_GT(letters, 100) << "the caption draws";
            const float contrast = (Luminance(c.text->color) + 0.05f) / (lightest + 0.05f);
            EXPECT_GE(contrast, 4.5f) << c.name << " against a luminance of " << lightest;
        }
    }
}

TEST_F(MarketInterfaceRender, ASidewaysPhoneSeesOnlyTheCard) {
    StartDrawn(10);
    world->pixelsPerPoint = 2.0f;
    world->viewportPoints = {844, 390};
    Wait(0.1);
    ASSERT_TRUE(world->scene.FindComponent<UprightCard>()->Shown());
    const Picture p = Grab();
    // The card's own green everywhere but where its picture and words are.
    const Color green{0.17f, 0.36f, 0.22f, 1.0f};
    int cardColoured = 0;
    for (int y = 0; y < p.height; y += 8)
        for (int x = 0; x < p.width; x += 8)
            if (Near(p.At(x, y), green, 0.03f)) ++cardColoured;
    EXPECT_GT(cardColoured, (p.width / 8) * (p.height / 8) * 7 / 10);
    ExpectDrawn({&Named("TurnUpright/Card/Phone"), &Named("TurnUpright/Card/Words")});
}

}  // namespace
}  // namespace rendertest
