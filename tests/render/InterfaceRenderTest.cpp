// The interface pass over the scene: images on their screen rectangles, rounded corners, filled
// bars, group opacity, text placed and aligned in its rectangle, progress bars and canvas order.

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "RenderFixture.h"

namespace rendertest {
namespace {

using engine::Color;
using engine::Node;
using engine::Rect;
using engine::Vec2;
using engine::Vec3;

// Draws small interfaces and reads the resulting pixels back to check where and in what colour
// they land. A test builds widgets on the fixture's canvas, draws them with Frame, asks the
// world's ui for a widget's screen rectangle and samples points inside and outside it. Sizes,
// radii and font sizes are given in canvas units, while rectangles and samples are in pixels, so
// expected values pass through ScaleFactor first. Text is checked by the bounding box of its ink
// against what the font's own layout predicts.
const Color kBackground{0.1f, 0.12f, 0.3f, 1.0f};
const Color kMagenta{0.9f, 0.1f, 0.8f, 1.0f};

class InterfaceRender : public RenderTest {
protected:
    // A skip in the base SetUp returns from that function only, so this one has to check for it
    // before it touches the world.
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        AddCamera(kBackground);
        canvas = &world->scene.CreateNode("canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::RectTransform>();
    }
    // A widget at the middle of the screen, `size` canvas units large.
    Node& AddWidget(Vec2 position, Vec2 size, Node* parent = nullptr) {
        // Without a parent the widget hangs on the fixture's canvas. With one, the anchor refers
        // to the parent, so position {0, 0} puts it in the middle of that parent.
        Node& node = world->scene.CreateNode("widget", parent ? parent : canvas);
        node.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, position, size);
        return node;
    }
    engine::Image& AddImage(Vec2 position, Vec2 size, const Color& color, Node* parent = nullptr) {
        auto& image = AddWidget(position, size, parent).AddComponent<engine::Image>();
        image.color = color;
        return image;
    }
    Rect ScreenRectOf(const Node& node) const { return world->ui.ScreenRect(*node.GetComponent<engine::RectTransform>()); }
    // The bounding box of pixels near `ink` within `area`; empty (min > max) when there are none.
    Rect InkBox(const Rect& area, const Color& ink, int& count) const {
        // The box starts inside out, so the first matching pixel sets both corners. Corners are
        // sample positions, not pixel edges: ink in columns 10 to 14 gives a width of 4. Callers
        // check the count before they trust the box, since an empty one still holds these huge
        // values.
        Rect box{Vec2(1e9f), Vec2(-1e9f)};
        count = 0;
        for (float y = area.min.y; y < area.max.y; y += 1.0f)
            for (float x = area.min.x; x < area.max.x; x += 1.0f)
                if (Near(PixelAtScreen({x, y}), ink, 0.08f)) {
                    box.min = glm::min(box.min, Vec2(x, y));
                    box.max = glm::max(box.max, Vec2(x, y));
                    ++count;
                }
        return box;
    }

    Node* canvas = nullptr;
};

TEST_F(InterfaceRender, AnImageCoversItsScreenRectangleOverTheScene) {
    // The enlarged cube puts scene geometry behind the image, so the test shows that the interface
    // is drawn over the scene and not just over the clear colour.
    AddCube({0, 0, 0}, Color(0.9f, 0.8f, 0.1f, 1.0f)).node().localScale = Vec3(4.0f);
    engine::Image& image = AddImage({0, 0}, {400, 300}, kMagenta);
    Frame();
    const Rect r = ScreenRectOf(image.node());
    ASSERT_GT(r.Size().x, 100.0f);
    // Sampling 1.5 pixels inside the edge, and later 1.5 outside it, leaves room for an edge that
    // falls between two pixels.
    for (const Vec2 inside : {r.min + 1.5f, r.max - 1.5f, Vec2(r.min.x + 1.5f, r.max.y - 1.5f), r.Center()})
        EXPECT_TRUE(Near(PixelAtScreen(inside), kMagenta, kTolerance)) << inside.x << ", " << inside.y;
    // Just outside: the cube behind, not the image.
    for (const Vec2 outside : {r.min - 1.5f, r.max + 1.5f, Vec2(r.max.x + 1.5f, r.Center().y)})
        EXPECT_FALSE(Near(PixelAtScreen(outside), kMagenta, 0.1f)) << outside.x << ", " << outside.y;
}

TEST_F(InterfaceRender, RoundedCornersCutTheRectangle) {
    engine::Image& image = AddImage({0, 0}, {400, 200}, kMagenta);
    image.cornerRadius = 80;
    Frame();
    const Rect r = ScreenRectOf(image.node());
    // The corner radius is in canvas units like the size, so it needs the same scale before it can
    // be used with pixel positions.
    const float radius = 80 * world->ui.ScaleFactor();
    EXPECT_TRUE(Near(PixelAtScreen(r.min + 2.0f), kBackground, kTolerance)) << "the very corner is cut away";
    EXPECT_TRUE(Near(PixelAtScreen({r.Center().x, r.min.y + 1.5f}), kMagenta, kTolerance)) << "edge middle";
    EXPECT_TRUE(Near(PixelAtScreen({r.min.x + 1.5f, r.Center().y}), kMagenta, kTolerance)) << "side middle";
    // On the arc's inner side, towards the corner.
    const Vec2 arcCentre = r.min + radius;
    // Going 0.6 of the radius along both axes ends 0.85 radii from the arc's centre, still inside
    // the corner. Going 0.8 along both ends 1.13 radii away, in the part that is cut off.
    EXPECT_TRUE(Near(PixelAtScreen(arcCentre - Vec2(radius * 0.6f)), kMagenta, kTolerance));
    EXPECT_TRUE(Near(PixelAtScreen(arcCentre - Vec2(radius * 0.8f)), kBackground, kTolerance));
}

TEST_F(InterfaceRender, AFilledImageShowsOnlyItsLeftPart) {
    engine::Image& image = AddImage({0, 0}, {800, 100}, kMagenta);
    image.filled = true;
    for (float fill : {0.25f, 0.7f, 1.0f}) {
        image.fillAmount = fill;
        Frame();
        const Rect r = ScreenRectOf(image.node());
        // Takes a share of the rectangle's width, so the samples lie 5% to either side of the
        // fill's end: for 0.25 they are at 0.20 and 0.30.
        const auto at = [&](float f) { return PixelAtScreen({r.min.x + r.Size().x * f, r.Center().y}); };
        EXPECT_TRUE(Near(at(fill - 0.05f), kMagenta, kTolerance)) << "fill " << fill;
        // A full bar has no empty part to sample; a point at 1.05 would lie outside the rectangle
        // and show background whatever the fill did.
        if (fill < 1.0f) {
            EXPECT_TRUE(Near(at(fill + 0.05f), kBackground, kTolerance)) << "fill " << fill;
        }
    }
    // An empty bar must not leave even a sliver, so this samples just inside the left edge, where
    // the fill begins.
    image.fillAmount = 0.0f;
    Frame();
    const Rect r = ScreenRectOf(image.node());
    EXPECT_TRUE(Near(PixelAtScreen({r.min.x + 2.0f, r.Center().y}), kBackground, kTolerance));
}

TEST_F(InterfaceRender, APictureFillsItsRectangleOrKeepsItsShape) {
    auto picture = std::make_shared<engine::Texture>();
    picture->width = 4;
    picture->height = 2;
    // Twice as wide as high; the left half green, the right half white.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (std::uint8_t c : x < 2 ? std::vector<std::uint8_t>{51, 204, 51, 255} : std::vector<std::uint8_t>{255, 255, 255, 255})
                picture->rgba.push_back(c);
    // The square rectangle differs in shape from the 2:1 picture, so stretching and keeping the
    // shape give different results. White as the image colour leaves the picture's own colours as
    // they are.
    engine::Image& image = AddImage({0, 0}, {400, 400}, Color(1.0f));
    image.sprite = picture;
    // The same green as the texture's bytes: 51 / 255 is 0.2 and 204 / 255 is 0.8.
    const Color green(0.2f, 0.8f, 0.2f, 1.0f);
    Frame();
    const Rect r = ScreenRectOf(image.node());
    const Vec2 nearTopLeft(r.min.x + r.Size().x * 0.1f, r.min.y + r.Size().y * 0.9f);
    EXPECT_TRUE(Near(PixelAtScreen(nearTopLeft), green, kTolerance)) << "stretched over the whole rectangle";
    EXPECT_TRUE(Near(PixelAtScreen({r.max.x - 3, r.Center().y}), Color(1.0f), kTolerance));

    // Kept in shape, the 2:1 picture takes the full width and half the height, from 25% to 75%.
    // The earlier point at 90% is now above it, while the last sample below, at 70%, is still on
    // it.
    image.preserveAspect = true;
    Frame();
    EXPECT_TRUE(Near(PixelAtScreen(nearTopLeft), kBackground, kTolerance)) << "letterboxed above";
    EXPECT_TRUE(Near(PixelAtScreen({r.min.x + 3, r.Center().y}), green, kTolerance));
    EXPECT_TRUE(Near(PixelAtScreen({r.min.x + 3, r.Center().y + r.Size().y * 0.2f}), green, kTolerance));
}

TEST_F(InterfaceRender, GroupOpacityFadesEverythingBelowIt) {
    const Color white(1.0f);
    struct Case {
        float outer, inner, expected;  // the share of the image in the pixel
    };
    // The two groups are nested and the image sits in the inner one, so both opacities apply to it
    // and multiply: 0.5 and 0.5 leave 0.25.
    Node& outer = AddWidget({0, 0}, {600, 600});
    auto& outerGroup = outer.AddComponent<engine::CanvasGroup>();
    Node& inner = AddWidget({0, 0}, {600, 600}, &outer);
    auto& innerGroup = inner.AddComponent<engine::CanvasGroup>();
    engine::Image& image = AddImage({0, 0}, {400, 400}, white, &inner);
    for (const Case c : {Case{1, 1, 1}, Case{0.5f, 1, 0.5f}, Case{0.5f, 0.5f, 0.25f}, Case{0, 1, 0}}) {
        outerGroup.alpha = c.outer;
        innerGroup.alpha = c.inner;
        Frame();
        // At a share of 0.25, for instance, the red channel is 0.1 + (1.0 - 0.1) * 0.25 = 0.325.
        const Color expected = engine::Lerp(kBackground, white, c.expected);
        const Color seen = PixelAtScreen(ScreenRectOf(image.node()).Center());
        EXPECT_TRUE(Near(seen, expected, 2 * kTolerance)) << c.outer << " x " << c.inner << ": " << Describe(seen);
    }
}

TEST_F(InterfaceRender, TextInksInsideItsRectangleAlignedAsAsked) {
    const Color white(1.0f);
    Node& node = AddWidget({0, 0}, {800, 200});
    auto& text = node.AddComponent<engine::Text>();
    text.text = "HELLO 42";
    text.fontSize = 80;
    text.color = white;
    // The font measures in the size it is given, so the canvas size is turned into pixels before
    // its width can be compared with ink on the screen.
    const float pixelSize = text.fontSize * world->ui.ScaleFactor();
    const float inkWidth = font->Width(text.text, pixelSize);

    struct Case {
        engine::TextAlign align;
        float expectedLeft;  // of the rectangle's width, where the ink begins
    };
    for (const Case c : {Case{engine::TextAlign::Left, 0.0f}, Case{engine::TextAlign::Center, 0.5f},
                         Case{engine::TextAlign::Right, 1.0f}}) {
        text.align = c.align;
        Frame();
        const Rect r = ScreenRectOf(node);
        // The search area reaches 20 pixels beyond the rectangle, so that ink spilling over the
        // edge is found and fails the checks instead of going unseen.
        Rect area{r.min - 20.0f, r.max + 20.0f};
        int count = 0;
        const Rect ink = InkBox(area, white, count);
        ASSERT_GT(count, 200) << "the letters leave ink";
        EXPECT_GE(ink.min.x, r.min.x - 1.0f);
        EXPECT_LE(ink.max.x, r.max.x + 1.0f);
        EXPECT_NEAR(ink.Size().x, inkWidth, pixelSize * 0.3f);  // the side bearings of the end letters
        // The factor applies to the space left over beside the text, not to the whole width: in a
        // rectangle 500 wide with 200 of ink, the ink begins at 0, 150 or 300.
        const float expectedLeft = r.min.x + (r.Size().x - inkWidth) * c.expectedLeft;
        EXPECT_NEAR(ink.min.x, expectedLeft, pixelSize * 0.15f) << "align " << static_cast<int>(c.align);
        // Vertically in the middle of the rectangle.
        EXPECT_NEAR(ink.Center().y, r.Center().y, pixelSize * 0.2f);
    }
}

TEST_F(InterfaceRender, LongTextWrapsWithinItsRectangleAndOutlinesShow) {
    const Color white(1.0f);
    const Color outline(0.0f, 0.0f, 0.0f, 1.0f);
    Node& node = AddWidget({0, 0}, {500, 600});
    auto& text = node.AddComponent<engine::Text>();
    text.text = "SELL THE RIPE FRUIT FIRST";
    text.fontSize = 70;
    text.color = white;
    Frame();
    const Rect r = ScreenRectOf(node);
    int count = 0;
    const Rect ink = InkBox({r.min - 40.0f, r.max + 40.0f}, white, count);
    ASSERT_GT(count, 100);
    const float pixelSize = text.fontSize * world->ui.ScaleFactor();
    // The expected number of lines comes from the font at the drawn size and width, so the test
    // holds at other window scales. At least two are required, or nothing would have wrapped.
    const int lines = font->Layout(text.text, pixelSize, r.Size().x).lines;
    ASSERT_GE(lines, 2);
    EXPECT_LE(ink.max.x, r.max.x + 1.0f);
    EXPECT_GE(ink.min.x, r.min.x - 1.0f);
    // Ink on n lines spans n - 1 line advances plus the height of the letters, so text drawn on
    // fewer lines than the layout gives falls short of this.
    EXPECT_GT(ink.Size().y, (lines - 1) * font->LineAdvance(pixelSize)) << "on " << lines << " lines";

    int dark = 0;
    // Only the count matters here. The box is dropped, and count keeps the white pixels of the
    // plain text as the measure for the checks below.
    InkBox({r.min - 40.0f, r.max + 40.0f}, outline, dark);
    EXPECT_EQ(dark, 0) << "no outline colour without an outline";
    text.outlineColor = outline;
    Frame();
    InkBox({r.min - 40.0f, r.max + 40.0f}, outline, dark);
    EXPECT_GT(dark, count / 4) << "an outline around the letters";
    // Around them, not over them: a letter's outline must not cover its neighbours.
    int stillWhite = 0;
    InkBox({r.min - 40.0f, r.max + 40.0f}, white, stillWhite);
    EXPECT_GT(stillWhite, count * 7 / 10) << "the letters keep their own colour inside their outlines";
}

// A text fading out takes its outline with it: half faded, no pixel keeps the full outline colour,
// and faded to nothing, nothing of it shows.
TEST_F(InterfaceRender, AnOutlineFadesWithItsText) {
    const Color yellow(1.0f, 1.0f, 0.0f, 1.0f);
    const Color outline(0.0f, 0.0f, 0.0f, 1.0f);
    Node& node = AddWidget({0, 0}, {700, 200});
    auto& text = node.AddComponent<engine::Text>();
    text.text = "+ 16";
    text.fontSize = 110;
    text.color = yellow;
    text.outlineColor = outline;
    Frame();
    const Rect r = ScreenRectOf(node);
    const Rect around{r.min - 40.0f, r.max + 40.0f};
    int dark = 0;
    InkBox(around, outline, dark);
    ASSERT_GT(dark, 50) << "the outline shows at full opacity";
    for (const float alpha : {0.5f, 0.0f}) {
        SCOPED_TRACE(alpha);
        text.color.a = alpha;
        Frame();
        int stillDark = 0;
        InkBox(around, outline, stillDark);
        EXPECT_LT(stillDark, dark / 10) << "the outline keeps its full colour while its text fades";
    }
    int yellowLeft = 0;
    InkBox(around, yellow, yellowLeft);
    EXPECT_EQ(yellowLeft, 0);
}

// Inside its letters an outlined text shows its own colour, and, while it fades, only its own
// colour over what is behind: its outline never darkens it from under the letters (a yellow fading
// over its dark outline would turn olive).
TEST_F(InterfaceRender, OutlinedLettersKeepTheirColourInside) {
    const Color yellow(1.0f, 1.0f, 0.0f, 1.0f);
    const Color outline(0.0f, 0.0f, 0.0f, 1.0f);
    struct Case {
        float size;
        float alpha;
    };
    for (const Case c : {Case{72.0f, 1.0f}, Case{160.0f, 1.0f}, Case{160.0f, 0.5f}, Case{160.0f, 0.2f}}) {
    Node& node = AddWidget({0, 0}, {900, 300});
    auto& text = node.AddComponent<engine::Text>();
    text.text = "IIII";  // close letters: each one's outline reaches its neighbours
    text.fontSize = c.size;
    text.color = yellow;
    text.color.a = c.alpha;
    text.outlineColor = outline;
    const Color inside = Opaque(glm::mix(Vec3(kBackground), Vec3(yellow), c.alpha));
    const float size = c.size;
    Frame();
    const Rect r = ScreenRectOf(node);
    const float pixelSize = text.fontSize * world->ui.ScaleFactor();
    const auto layout = font->Layout(text.text, pixelSize, 0.0f, render::LineAlign::Left);
    // The layout's block is centred in the rectangle, its first line's top at y = 0.
    const Vec2 origin(r.Center().x - layout.width * 0.5f, r.Center().y + layout.height * 0.5f);
    ASSERT_EQ(layout.quads.size(), 4u);
    for (const auto& glyph : layout.quads) {
        const Vec2 middle = origin + (glyph.min + glyph.max) * 0.5f;
        const Color pixel = PixelAtScreen(middle);
        EXPECT_TRUE(Near(pixel, inside, 0.05f)) << "size " << size << " at alpha " << c.alpha << ", inside a letter at "
                                                << middle.x << ": " << Describe(pixel) << " for " << Describe(inside);
    }
    world->Destroy(&node);
    Frame();
    }
}

// Text is laid out once and kept from frame to frame: whatever about it changes, the next frame
// shows the text as it is now, as wide and as tall as a fresh layout of it.
TEST_F(InterfaceRender, AChangedTextIsDrawnAsItIsNow) {
    const Color white(1.0f);
    Node& node = AddWidget({0, 0}, {900, 500});
    auto& text = node.AddComponent<engine::Text>();
    text.text = "80";
    text.fontSize = 80;
    text.color = white;
    text.align = engine::TextAlign::Left;
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The changes run in this order on one node and add up: the size of 120 stays for the wrapped
    // words, and the last case hides and shows that same wrapped text. A new case therefore starts
    // from the state the one before it left behind.
    const std::vector<Case> cases = {
        {"as made", [] {}},
        {"more coins", [&] { text.text = "1280"; }},
        {"the same length", [&] { text.text = "4444"; }},
        {"larger", [&] { text.fontSize = 120; }},
        {"words that wrap in a narrower rectangle",
         [&] {
             text.text = "SELL THE RIPE FRUIT";
             node.GetComponent<engine::RectTransform>()->sizeDelta = {420, 500};
         }},
        {"hidden for a while, then shown again",
         [&] {
             node.SetActive(false);
             world->Advance(5.0);  // past the renderer's clean-ups
             node.SetActive(true);
         }},
    };
    for (const Case& c : cases) {
        c.change();
        Frame();
        const Rect r = ScreenRectOf(node);
        const float pixelSize = text.fontSize * world->ui.ScaleFactor();
        // A fresh layout at the current size and rectangle width is the reference, so a text still
        // drawn from an earlier layout shows up as ink of the wrong width or height.
        const auto layout = font->Layout(text.text, pixelSize, r.Size().x, render::LineAlign::Left);
        int count = 0;
        const Rect ink = InkBox({r.min - 20.0f, r.max + 20.0f}, white, count);
        ASSERT_GT(count, 100) << c.name;
        EXPECT_NEAR(ink.Size().x, layout.width, pixelSize * 0.3f) << c.name;
        // The height is compared more loosely than the width because the layout counts a full font
        // size for a line, while digits and capitals fill only part of it.
        EXPECT_NEAR(ink.Size().y, layout.height, pixelSize * 0.45f) << c.name << ", " << layout.lines << " lines";
    }
}

TEST_F(InterfaceRender, AProgressBarShowsItsPictureValue) {
    Node& node = AddWidget({0, 0}, {800, 80});
    auto& bar = node.AddComponent<engine::ProgressBar>();
    bar.backColor = Color(0.2f, 0.2f, 0.2f, 1.0f);
    bar.fillColor = Color(0.3f, 0.9f, 0.3f, 1.0f);
    bar.SetValue(0.8f);
    Frame();  // the picture starts at 0 and follows the value over a short time
    const Rect r = ScreenRectOf(node);
    const auto at = [&](float f) { return PixelAtScreen({r.min.x + r.Size().x * f, r.Center().y}); };
    const float shownEarly = bar.Shown();
    // The bar must still be on its way, or the next check would not show that the drawing follows
    // Shown rather than the value that was set.
    ASSERT_LT(shownEarly, 0.8f);
    EXPECT_TRUE(Near(at(shownEarly + 0.05f), bar.backColor, kTolerance));
    world->Advance(1.0);
    ASSERT_FLOAT_EQ(bar.Shown(), 0.8f);
    // After a second the bar has settled at 0.8, and the samples at 0.75 and 0.85 lie on either
    // side of its end.
    EXPECT_TRUE(Near(at(0.75f), bar.fillColor, kTolerance)) << Describe(at(0.75f));
    EXPECT_TRUE(Near(at(0.85f), bar.backColor, kTolerance)) << Describe(at(0.85f));
}

TEST_F(InterfaceRender, CanvasesDrawInSortingOrder) {
    const Color green(0.2f, 0.8f, 0.2f, 1.0f);
    AddImage({0, 0}, {300, 300}, kMagenta);
    Node& other = world->scene.CreateNode("popup");
    auto& popupCanvas = other.AddComponent<engine::Canvas>();
    other.AddComponent<engine::RectTransform>();
    // The popup's canvas has to be passed as the parent; left out, the image would land on the
    // fixture's canvas and both squares would share one sorting order.
    engine::Image& popup = AddImage({0, 0}, {300, 300}, green, &other);
    const Vec2 middle = ScreenRectOf(popup.node()).Center();

    popupCanvas.sortingOrder = 1;
    Frame();
    EXPECT_TRUE(Near(PixelAtScreen(middle), green, kTolerance));
    // The popup was created last, so being on top at order 1 could also come from creation order.
    // Falling behind at -1 shows that sortingOrder decides.
    popupCanvas.sortingOrder = -1;
    Frame();
    EXPECT_TRUE(Near(PixelAtScreen(middle), kMagenta, kTolerance));
    // Two ways of hiding are covered together: one canvas loses its whole node, the other only has
    // its Canvas component disabled.
    other.SetActive(false);
    canvas->GetComponent<engine::Canvas>()->enabled = false;
    Frame();
    EXPECT_TRUE(Near(PixelAtScreen(middle), kBackground, kTolerance)) << "hidden canvases draw nothing";
}

}  // namespace
}  // namespace rendertest
