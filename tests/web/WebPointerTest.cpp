// The web game's pointer: page points land on the right pixels of the drawing buffer, the buffer
// follows the screen's pixel ratio up to 2, and touches and the mouse give one press a tap, with
// the browser's made-up mouse events after a touch dropped.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebPointer.h"

namespace {

using engine::Vec2;
using Phase = web::PointerFilter::Phase;

TEST(WebCanvasTest, PagePointsLandOnTheBufferFromTheBottomLeftAndBack) {
    const struct {
        Vec2 css, cssSize, buffer, pixels;
    } cases[] = {
        {{0, 0}, {390, 844}, {780, 1688}, {0, 1688}},           // top-left corner
        {{390, 844}, {390, 844}, {780, 1688}, {780, 0}},        // bottom-right corner
        {{100, 200}, {390, 844}, {780, 1688}, {200, 1288}},     // twice the pixels
        {{100, 200}, {400, 800}, {400, 800}, {100, 600}},       // one pixel a CSS pixel
        {{10, 10}, {300, 600}, {450, 900}, {15, 885}},          // one and a half
    };
    for (const auto& c : cases) {
        const Vec2 pixels = web::PageToPixels(c.css, c.cssSize, c.buffer);
        EXPECT_NEAR(pixels.x, c.pixels.x, 1e-3f);
        EXPECT_NEAR(pixels.y, c.pixels.y, 1e-3f);
        const Vec2 back = web::PixelsToPage(pixels, c.cssSize, c.buffer);
        EXPECT_NEAR(back.x, c.css.x, 1e-3f);
        EXPECT_NEAR(back.y, c.css.y, 1e-3f);
    }
}

TEST(WebCanvasTest, TheDrawingBufferFollowsThePixelRatioUpToTwo) {
    const struct {
        Vec2 css;
        double ratio;
        Vec2 buffer;
    } cases[] = {
        {{390, 844}, 1.0, {390, 844}},
        {{390, 844}, 2.0, {780, 1688}},
        {{390, 844}, 3.0, {780, 1688}},       // a phone's 3 is capped at 2
        {{360, 740}, 2.625, {720, 1480}},
        {{411.5f, 731}, 1.5, {617, 1097}},    // rounded to whole pixels (617.25, 1096.5)
        {{1000, 800}, 0.5, {500, 400}},       // a browser zoomed out
        {{390, 844}, 0.0, {390, 844}},        // no ratio: one
        {{0, 0}, 2.0, {1, 1}},                // never an empty buffer
    };
    for (const auto& c : cases) {
        const Vec2 buffer = web::DrawingBufferSize(c.css, c.ratio);
        EXPECT_EQ(buffer, c.buffer) << c.css.x << "x" << c.css.y << " at " << c.ratio << " gave " << buffer.x << "x"
                                    << buffer.y;
    }
}

// A touch or mouse event at a time (ms), at a point in buffer pixels.
struct PointerEvent {
    enum Source { Touch, Mouse } source;
    Phase phase;
    int id;  // a touch's identifier, or the mouse button
    double ms;
    Vec2 at{100, 100};
};

// What the game sees in the frames after the events: how many presses and releases, e.g. "1 1".
std::string PressesAndReleases(const std::vector<PointerEvent>& events) {
    web::PointerFilter filter;
    engine::Input input;
    for (const PointerEvent& e : events) {
        if (e.source == PointerEvent::Touch)
            filter.Touch(e.phase, e.id, e.ms, e.at);
        else
            filter.Mouse(e.phase, e.id, e.ms, e.at);
    }
    filter.Drain(input);
    int presses = 0;
    int releases = 0;
    for (int frame = 0; frame < 10; ++frame) {
        input.Sample();
        presses += input.PointerWentDown() ? 1 : 0;
        releases += input.PointerWentUp() ? 1 : 0;
    }
    return std::to_string(presses) + " " + std::to_string(releases);
}

TEST(PointerFilterTest, OneTapIsOnePressWhateverTheBrowserSendsWithIt) {
    constexpr auto T = PointerEvent::Touch;
    constexpr auto M = PointerEvent::Mouse;
    const struct {
        const char* what;
        std::vector<PointerEvent> events;
        const char* seen;  // presses and releases
    } cases[] = {
        {"a touch tap", {{T, Phase::Down, 7, 0}, {T, Phase::Up, 7, 80}}, "1 1"},
        {"a mouse click", {{M, Phase::Down, 0, 0}, {M, Phase::Up, 0, 90}}, "1 1"},
        {"a tap with the browser's mouse copies after it",
         {{T, Phase::Down, 1, 0}, {T, Phase::Up, 1, 80}, {M, Phase::Move, 0, 85}, {M, Phase::Down, 0, 85},
          {M, Phase::Up, 0, 86}},
         "1 1"},
        {"mouse copies that come late, still within the second",
         {{T, Phase::Down, 1, 0}, {T, Phase::Up, 1, 80}, {M, Phase::Down, 0, 900}, {M, Phase::Up, 0, 950}},
         "1 1"},
        {"a click well after a tap is a click",
         {{T, Phase::Down, 1, 0}, {T, Phase::Up, 1, 80}, {M, Phase::Down, 0, 1500}, {M, Phase::Up, 0, 1550}},
         "2 2"},
        {"a second finger while the first is down",
         {{T, Phase::Down, 1, 0}, {T, Phase::Down, 2, 10}, {T, Phase::Up, 2, 50}, {T, Phase::Up, 1, 80}},
         "1 1"},
        {"the first finger lifts before the second",
         {{T, Phase::Down, 1, 0}, {T, Phase::Down, 2, 10}, {T, Phase::Up, 1, 50}, {T, Phase::Up, 2, 80}},
         "1 1"},
        {"two taps in a row", {{T, Phase::Down, 1, 0}, {T, Phase::Up, 1, 50}, {T, Phase::Down, 2, 200}, {T, Phase::Up, 2, 250}},
         "2 2"},
        {"the right mouse button", {{M, Phase::Down, 2, 0}, {M, Phase::Up, 2, 50}}, "0 0"},
        {"a release of a button pressed elsewhere", {{M, Phase::Up, 0, 0}}, "0 0"},
        {"a held button is let go even just after a touch",
         {{M, Phase::Down, 0, 0}, {T, Phase::Down, 1, 100}, {T, Phase::Up, 1, 120}, {M, Phase::Up, 0, 150}},
         "1 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(PressesAndReleases(c.events), c.seen) << c.what;
}

TEST(PointerFilterTest, AFingerIsThePointerWhateverNumberTheBrowserGivesIt) {
    // The page hands over `touch.identifier | 0`: a browser's large numbers come out negative.
    for (const int id : {0, 7, 1000000007, INT_MAX, -1, -2, INT_MIN}) {
        const int other = id == 12345 ? 54321 : 12345;
        web::PointerFilter filter;
        engine::Input input;
        auto touch = [&](int phase, int finger, double ms) {
            return filter.PageEvent(0, phase, finger, ms, 100, 100, 390, 844, 780, 1688);
        };
        auto frame = [&] {
            filter.Drain(input);
            input.Sample();
        };
        EXPECT_TRUE(touch(0, id, 0)) << id << ": the first finger down starts a press";
        frame();
        EXPECT_TRUE(input.PointerWentDown()) << id;
        EXPECT_FALSE(touch(0, other, 10)) << id << ": a second finger starts none";
        touch(2, other, 20);
        frame();
        EXPECT_TRUE(input.PointerHeld()) << id << ": the second finger's lift does not let go of the first";
        EXPECT_TRUE(filter.Held()) << id;
        touch(2, id, 30);
        frame();
        EXPECT_TRUE(input.PointerWentUp()) << id;
        EXPECT_FALSE(filter.Held()) << id;
    }
}

TEST(PointerFilterTest, MovesFollowThePointerAndOtherFingersDoNotMoveIt) {
    web::PointerFilter filter;
    engine::Input input;
    filter.Touch(Phase::Down, 1, 0, {10, 20});
    EXPECT_TRUE(filter.Held());
    filter.Drain(input);
    input.Sample();
    EXPECT_TRUE(input.PointerWentDown());
    EXPECT_EQ(input.PointerPosition(), Vec2(10, 20));
    filter.Touch(Phase::Down, 2, 12, {500, 500});
    filter.Touch(Phase::Move, 1, 10, {30, 40});
    filter.Touch(Phase::Move, 2, 14, {600, 600});
    filter.Drain(input);
    input.Sample();
    EXPECT_EQ(input.PointerPosition(), Vec2(30, 40)) << "it follows the first finger only";
    EXPECT_FALSE(input.PointerWentDown());
    EXPECT_TRUE(input.PointerHeld());

    filter.Touch(Phase::Up, 1, 30, {35, 45});
    EXPECT_FALSE(filter.Held());
    filter.Drain(input);
    input.Sample();
    EXPECT_TRUE(input.PointerWentUp());
    EXPECT_EQ(input.PointerPosition(), Vec2(35, 45));
    // Mouse moves during the touch's after-time are the browser's copies too.
    filter.Mouse(Phase::Move, 0, 500, {900, 900});
    filter.Drain(input);
    input.Sample();
    EXPECT_EQ(input.PointerPosition(), Vec2(35, 45));
}

}  // namespace
