// The interface model: layout on the scaled canvas, button presses that keep taps out of the
// scene, and the progress bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/World.h"

using namespace engine;

namespace {

// Builds a fresh world for each test, holding one stretched canvas on a 540 x 960 screen, so
// nodes, queued input and changed screen sizes never carry over. Tests hang widgets on that
// canvas, then either ask the interface model directly for rectangles and hits or queue a pointer
// event and step the world to have it handled. Layout is in canvas units and pointer positions are
// in screen pixels, so the two differ by the scale of 0.5.
class UiTest : public ::testing::Test {
protected:
    UiTest() {
        world.screenSize = {540, 960};  // half the reference size: scale 0.5
        canvasNode = &world.scene.CreateNode("canvas");
        canvasNode->AddComponent<Canvas>();
        canvasNode->AddComponent<RectTransform>().Stretch();
    }
    // Without a parent the widget goes on the fixture's canvas. Siblings stack in the order they
    // are made, so the order of calls decides which one is on top.
    RectTransform& Widget(const char* name, Node* parent = nullptr) {
        Node& node = world.scene.CreateNode(name, parent ? parent : canvasNode);
        return node.AddComponent<RectTransform>();
    }
    // The listener keeps the pointer, not the count, so the int must outlive the last press the
    // test makes. The parent is the fixture's canvas; a button on another canvas has to be put
    // together by hand.
    Button& AddButton(const char* name, Vec2 anchor, Vec2 position, Vec2 size, int* clicks) {
        RectTransform& rect = Widget(name);
        rect.Place(anchor, position, size);
        rect.node().AddComponent<Image>();
        Button& button = rect.node().AddComponent<Button>();
        button.AddListener([clicks] { ++*clicks; });
        return button;
    }
    World world;
    Node* canvasNode = nullptr;
};

// One row of the layout table. The name becomes part of the test's name, so it must be unique in
// the table and made of letters, digits or underscores.
struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect expected;  // canvas units on the 1080 x 1920 canvas
};

class LayoutTest : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, RectanglesFollowAnchorsPivotAndPosition) {
    const LayoutCase& c = GetParam();
    RectTransform& rect = Widget("w");
    // The fields are set one by one because Place takes a single anchor, while a stretched row
    // needs anchorMin and anchorMax to differ.
    rect.anchorMin = c.anchorMin;
    rect.anchorMax = c.anchorMax;
    rect.pivot = c.pivot;
    rect.anchoredPosition = c.position;
    rect.sizeDelta = c.size;
    const Rect r = rect.CanvasRect();
    EXPECT_NEAR(r.min.x, c.expected.min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, c.expected.min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, c.expected.max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, c.expected.max.y, 1e-3f);
    // The same rectangle in pixels: the centre case's right edge at 640 units lands on pixel 320.
    const Rect screen = world.ui.ScreenRect(rect);
    EXPECT_NEAR(screen.max.x, c.expected.max.x * 0.5f, 1e-3f);
}

// Size adds to the span between the anchors, and the pivot is the point of the rectangle that sits
// at anchor plus position. In stretchedTopBar the anchors span the full 1080, so -40 leaves 1040
// wide, from 20 to 1060; both y anchors are 1, so the height is the plain 200, hanging down from
// 1920 to 1720. In topRight the corner goes to (1080 - 20, 1920 - 30) = (1060, 1890).
INSTANTIATE_TEST_SUITE_P(
    Anchors, LayoutTest,
    ::testing::Values(
        LayoutCase{"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {{440, 910}, {640, 1010}}},
        LayoutCase{"bottomPivotUp", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 329}, {300, 120}, {{390, 329}, {690, 449}}},
        LayoutCase{"topRight", {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {100, 50}, {{960, 1840}, {1060, 1890}}},
        LayoutCase{"stretchedTopBar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-40, 200}, {{20, 1720}, {1060, 1920}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, ChildrenScaleWithTheirParent) {
    RectTransform& panel = Widget("panel");
    panel.Place({0.5f, 0.5f}, {0, 0}, {400, 400});
    // Half scale about the centre makes the panel 200 units wide, from 440 to 640. The child's
    // right edge meets 640, and its own 100 units shrink to 50, so it starts at 590.
    panel.node().localScale = Vec3(0.5f);
    RectTransform& child = Widget("child", &panel.node());
    child.Place({1, 1}, {0, 0}, {100, 100}, {1, 1});  // in the panel's top-right corner
    const Rect r = child.CanvasRect();
    EXPECT_NEAR(r.max.x, 540 + 100, 1e-3f);
    EXPECT_NEAR(r.min.x, 540 + 50, 1e-3f);
}

TEST_F(UiTest, APressOnAButtonGoesToItAndNotToTheScene) {
    int clicks = 0;
    AddButton("deal", {0.5f, 0}, {0, 329}, {300, 120}, &clicks);
    // Canvas (540, 389) is screen (270, 194.5) at scale 0.5.
    world.input.QueuePointer(true, {270, 194});
    world.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(world.input.PointerWentDown()) << "the scene must not see a press the button took";
    // The release needs its own frame, so that the pointer is up before the second press and that
    // press counts as a new one.
    world.input.QueuePointer(false, {270, 194});
    world.Step();
    // Pixel 400 is canvas height 800, well above the button's top edge at 449.
    world.input.QueuePointer(true, {270, 400});  // off the button
    world.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(world.input.PointerWentDown());
}

TEST_F(UiTest, HiddenUnpressableOrTransparentButtonsTakeNoPress) {
    int clicks = 0;
    Button& button = AddButton("b", {0.5f, 0.5f}, {0, 0}, {200, 200}, &clicks);
    auto& group = canvasNode->AddComponent<CanvasGroup>();
    const Vec2 centre(270, 480);

    // Each change is paired with its undo, so the cases stay independent. The check after the undo
    // also shows that the change alone hid the button, not a wrong point.
    struct Case {
        const char* name;
        std::function<void()> apply, undo;
    };
    const std::vector<Case> cases = {
        {"unpressable", [&] { button.interactable = false; }, [&] { button.interactable = true; }},
        {"inactive", [&] { button.node().SetActive(false); }, [&] { button.node().SetActive(true); }},
        {"transparent group", [&] { group.alpha = 0.0f; }, [&] { group.alpha = 1.0f; }},
        {"group not interactable", [&] { group.interactable = false; }, [&] { group.interactable = true; }},
    };
    for (const auto& c : cases) {
        c.apply();
        EXPECT_EQ(world.ui.ButtonAt(centre), nullptr) << c.name;
        c.undo();
        EXPECT_EQ(world.ui.ButtonAt(centre), &button) << c.name;
    }
}

// A control shrunk to nothing (a closed settings toggle) sits where it was, with no size: a press on
// that point goes to what is there, not to it.
TEST_F(UiTest, AButtonScaledToNothingTakesNoPressEvenAtItsOwnCentre) {
    int behind = 0;
    int shrunk = 0;
    AddButton("behind", {0.5f, 0.5f}, {0, 0}, {200, 200}, &behind);
    Button& closed = AddButton("closed", {0.5f, 0.5f}, {0, 0}, {100, 100}, &shrunk);
    closed.node().localScale = Vec3(0.0f);
    // Taken from the shrunken rectangle itself, whose edges have met in one point: a plain
    // inclusive bounds check would still count that point as inside. The button was made last, so
    // it would win over the one behind if it could be hit.
    const Vec2 centre = world.ui.ScreenRect(*closed.GetComponent<RectTransform>()).Center();
    world.input.QueuePointer(true, centre);
    world.Step();
    EXPECT_EQ(shrunk, 0);
    EXPECT_EQ(behind, 1);
}

TEST_F(UiTest, TheTopmostButtonWins) {
    int behind = 0;
    int front = 0;
    AddButton("behind", {0.5f, 0.5f}, {0, 0}, {400, 400}, &behind);
    // Made second, so it lies on top; the point is inside both buttons, and only one of them may
    // hear the press.
    AddButton("front", {0.5f, 0.5f}, {0, 0}, {100, 100}, &front);
    world.input.QueuePointer(true, {270, 480});
    world.Step();
    EXPECT_EQ(front, 1);
    EXPECT_EQ(behind, 0);
}

// A panel listens to a button it does not own; once the panel is gone, a press reaches only the
// listeners that are still there.
TEST_F(UiTest, APressReachesNoListenerWhoseOwnerIsGone) {
    int clicks = 0;
    Button& button = AddButton("deal", {0.5f, 0.5f}, {0, 0}, {200, 200}, &clicks);
    Node& panel = world.scene.CreateNode("tutorial panel", canvasNode);
    // Any component can stand as a listener's owner. The panel has no button of its own, so it
    // doesn't compete for the press.
    Component& owner = panel.AddComponent<RectTransform>();
    int panelHeard = 0;
    button.AddListener(owner, [&panelHeard] { ++panelHeard; });
    // A full press and release over two frames, leaving the pointer up so that the next call
    // starts a new press.
    const auto press = [&] {
        world.input.QueuePointer(true, {270, 480});
        world.Step();
        world.input.QueuePointer(false, {270, 480});
        world.Step();
    };
    press();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(panelHeard, 1);
    world.Destroy(&panel);
    // A whole frame passes between the destruction and the next press, so the test makes no demand
    // on a press in the same frame. The panel and owner references must not be used from here on.
    world.Step();
    press();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(panelHeard, 1);
}

struct CanvasOrderCase {
    const char* name;
    int firstOrder, secondOrder;
    const char* onTop;
};

class CanvasOrderTest : public UiTest, public ::testing::WithParamInterface<CanvasOrderCase> {};

// Two screen canvases, each with a button over the same point: the canvas drawn later takes the
// press. Later is the higher sorting order, and between equal ones the canvas made later.
TEST_P(CanvasOrderTest, TheCanvasDrawnLaterTakesThePress) {
    const CanvasOrderCase& c = GetParam();
    canvasNode->GetComponent<Canvas>()->sortingOrder = c.firstOrder;
    Node& overlay = world.scene.CreateNode("overlay");
    overlay.AddComponent<Canvas>().sortingOrder = c.secondOrder;
    overlay.AddComponent<RectTransform>().Stretch();
    int first = 0;
    int second = 0;
    AddButton("first", {0.5f, 0.5f}, {0, 0}, {200, 200}, &first);
    // This button has no Image, unlike those from AddButton: taking a press doesn't depend on one.
    RectTransform& rect = Widget("second", &overlay);
    rect.Place({0.5f, 0.5f}, {0, 0}, {200, 200});
    rect.node().AddComponent<Button>().AddListener([&second] { ++second; });
    EXPECT_EQ(world.ui.ButtonAt({270, 480})->node().name, c.onTop);
    std::vector<Canvas*> drawn;
    world.ui.CollectScreenCanvases(drawn);
    // Stops the test here on a wrong count, since back() on an empty list is undefined.
    ASSERT_EQ(drawn.size(), 2u);
    // The list runs in drawing order, so its last canvas must be the one whose button took the
    // press. The std::string makes this a comparison of text, not of two pointers.
    EXPECT_EQ(drawn.back()->node().name, std::string(c.onTop) == "first" ? "canvas" : "overlay");
}

INSTANTIATE_TEST_SUITE_P(Canvases, CanvasOrderTest,
                         ::testing::Values(CanvasOrderCase{"higherSecond", 0, 1, "second"},
                                           CanvasOrderCase{"lowerSecond", 0, -1, "first"},
                                           CanvasOrderCase{"equalOrders", 3, 3, "second"},
                                           CanvasOrderCase{"higherFirst", 5, 2, "first"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, AProgressBarClampsAtOnceAndItsPictureFollows) {
    auto& bar = world.scene.CreateNode("bar", canvasNode).AddComponent<ProgressBar>();
    bar.SetValue(1.3f);
    EXPECT_EQ(bar.Value(), 1.0f);
    // Setting the value changes only the target; the shown part waits for frames to move it, and
    // after one frame it is still on its way.
    EXPECT_EQ(bar.Shown(), 0.0f);
    world.Step();
    EXPECT_GT(bar.Shown(), 0.0f);
    EXPECT_LT(bar.Shown(), 1.0f);
    world.Advance(1.0);
    EXPECT_EQ(bar.Shown(), 1.0f);
    bar.SetValue(-0.5f);
    EXPECT_EQ(bar.Value(), 0.0f);
}

TEST_F(UiTest, TheCanvasScalesBetweenWidthAndHeight) {
    world.screenSize = {1080, 1920};
    EXPECT_NEAR(world.ui.ScaleFactor(), 1.0f, 1e-6f);
    // Width alone would give a scale of 1 and height alone 1.25. The bounds below ask for
    // something between: a canvas wider than 900 needs a scale under 1.2, and one narrower than
    // 1080 needs a scale above 1.
    world.screenSize = {1080, 2400};  // a taller phone: the canvas gets taller, not narrower
    const Vec2 canvas = world.ui.CanvasSize();
    EXPECT_GT(canvas.y, 1920.0f);
    EXPECT_LT(canvas.x, 1080.0f);
    EXPECT_GT(canvas.x, 900.0f);
}

}  // namespace
