// The web page's pointer: touch and mouse events decoded from the fuzzer's bytes, as the page's
// listeners hand them over, through the filter into the game's input, a frame now and then. The
// bytes play a browser: fingers go down on the canvas and move or lift anywhere, mouse buttons go
// down on the canvas or elsewhere and are let go anywhere, time runs on, the canvas is resized.
// What must hold for the player:
// - no stuck press: the filter holds the pointer only while the browser has a finger or a button
//   down, and once everything is let go, the game's pointer is let go once the presses waiting for
//   their frames (one a frame) have had them;
// - one pointer, no copies: the game never sees more presses than there were fingers put down and
//   left clicks on the canvas that came a second or more after the last touch (a touch's made-up
//   mouse copies never click a second time);
// - no lost press: a finger or a left click on the canvas while nothing was down starts a press;
// - a press lands inside the canvas' drawing buffer.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <string>

#include "engine/Input.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebPointer.h"

namespace {

using engine::Vec2;

// The page hands over `touch.identifier | 0`: any 32-bit integer a browser numbers its fingers with.
constexpr int kTouchIds[] = {0, 1, 2, 3, 1000000007, INT_MAX, INT_MIN, -1};
// Milliseconds between two events: the same moment, a frame, a quick tap, around the second after
// a touch in which mouse events are taken for the browser's copies, and much later.
constexpr double kSteps[] = {0, 1, 8, 16, 50, 120, 300, 700, 990, 999, 1000, 1001, 1100, 2000, 5000, 60000};
enum Source { kTouch = 0, kMouse = 1 };
enum Phase { kDown = 0, kMove = 1, kUp = 2 };

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    unsigned Next() { return at_ < size_ ? data_[at_++] : 0u; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

struct Fuzz {
    web::PointerFilter filter;
    engine::Input input;
    std::set<int> touches;  // fingers on the screen, by identifier
    std::set<int> buttons;  // mouse buttons down, wherever they were pressed
    double ms = 0;
    double lastTouch = -1e9;
    Vec2 css{390, 844};
    Vec2 buffer{780, 1688};
    // The largest buffer any event still waiting in the game's input was taken against (a resize
    // may come between an event and the frame that reads it).
    Vec2 reach = buffer;
    int presses = 0;          // seen by the game
    int possiblePresses = 0;  // fingers down, and left clicks on the canvas a second after a touch

    [[noreturn]] void Fail(const char* what) const {
        std::fprintf(stderr, "%s (at %.0f ms; %zu fingers and %zu buttons down; %d presses of %d possible)\n", what, ms,
                     touches.size(), buttons.size(), presses, possiblePresses);
        std::abort();
    }

    // A point on the canvas (where presses start), or anywhere around it (where moves and
    // releases may be).
    Vec2 Point(Bytes& bytes, bool onCanvas) {
        const float u = static_cast<float>(bytes.Next()) / 255.0f;
        const float v = static_cast<float>(bytes.Next()) / 255.0f;
        if (onCanvas) return {u * css.x, v * css.y};
        return {(u * 2.0f - 0.5f) * css.x, (v * 2.0f - 0.5f) * css.y};
    }

    bool Send(Source source, Phase phase, int id, Vec2 at) {
        if (source == kTouch) lastTouch = ms;
        reach = glm::max(reach, buffer);
        return filter.PageEvent(source, phase, id, ms, at.x, at.y, css.x, css.y, buffer.x, buffer.y);
    }

    void Frame() {
        filter.Drain(input);
        input.Sample();
        if (input.PointerWentDownRaw()) {
            ++presses;
            const Vec2 p = input.PointerPosition();
            constexpr float kSlack = 0.01f;
            if (p.x < -kSlack || p.y < -kSlack || p.x > reach.x + kSlack || p.y > reach.y + kSlack)
                Fail("a press lands outside the canvas");
        } else {
            reach = buffer;  // a frame without a press takes everything that waited
        }
        if (presses > possiblePresses) Fail("the game sees more presses than fingers and clicks went down");
    }

    void Check() const {
        if (touches.empty() && buttons.empty() && filter.Held()) Fail("the pointer is held with nothing down");
    }

    void Event(unsigned kind, Bytes& bytes) {
        const unsigned choice = bytes.Next();
        ms += kSteps[bytes.Next() % std::size(kSteps)];
        const bool nothingDown = touches.empty() && buttons.empty();
        switch (kind) {
            case 0: {  // a finger goes down on the canvas
                const int id = kTouchIds[choice % std::size(kTouchIds)];
                if (!touches.insert(id).second) return;  // that finger is down already
                ++possiblePresses;
                const bool pressed = Send(kTouch, kDown, id, Point(bytes, true));
                if (nothingDown && !pressed) Fail("a finger put down with nothing else down starts no press");
                break;
            }
            case 1:
            case 2: {  // a finger moves or lifts, anywhere
                if (touches.empty()) return;
                auto it = std::next(touches.begin(), static_cast<std::ptrdiff_t>(choice % touches.size()));
                const int id = *it;
                if (kind == 2) touches.erase(it);
                Send(kTouch, kind == 1 ? kMove : kUp, id, Point(bytes, false));
                break;
            }
            case 3: {  // a mouse button goes down on the canvas
                const int button = static_cast<int>(choice % 5);
                if (!buttons.insert(button).second) return;
                const bool copy = ms - lastTouch < web::PointerFilter::kEmulatedMouseMilliseconds;
                if (button == 0 && !copy) ++possiblePresses;
                const bool pressed = Send(kMouse, kDown, button, Point(bytes, true));
                if (button == 0 && !copy && nothingDown && !pressed)
                    Fail("a left click with nothing else down starts no press");
                break;
            }
            case 4:  // a mouse button goes down off the canvas: the page hears nothing of it
                buttons.insert(static_cast<int>(choice % 5));
                break;
            case 5:  // the mouse moves, anywhere (a move's button is 0 whatever is held)
                Send(kMouse, kMove, 0, Point(bytes, false));
                break;
            case 6: {  // a mouse button is let go, anywhere
                if (buttons.empty()) return;
                auto it = std::next(buttons.begin(), static_cast<std::ptrdiff_t>(choice % buttons.size()));
                const int button = *it;
                buttons.erase(it);
                Send(kMouse, kUp, button, Point(bytes, false));
                break;
            }
        }
    }

    // The canvas takes a new size (a turned phone, a resized window).
    void Resize(Bytes& bytes) {
        css = {static_cast<float>(1 + bytes.Next() * 4), static_cast<float>(1 + bytes.Next() * 4)};
        const double ratios[] = {1.0, 1.5, 2.0, 2.625, 3.0, 0.5};
        buffer = web::DrawingBufferSize(css, ratios[bytes.Next() % std::size(ratios)]);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes bytes(data, size);
    Fuzz fuzz;
    while (!bytes.Empty()) {
        const unsigned kind = bytes.Next() % 9;
        if (kind == 7)
            fuzz.Frame();
        else if (kind == 8)
            fuzz.Resize(bytes);
        else
            fuzz.Event(kind, bytes);
        fuzz.Check();
    }
    // The player lets go of everything; a few frames later nothing is held.
    fuzz.ms += 16;
    while (!fuzz.touches.empty()) {
        const int id = *fuzz.touches.begin();
        fuzz.touches.erase(fuzz.touches.begin());
        fuzz.Send(kTouch, kUp, id, {fuzz.css.x / 2, fuzz.css.y / 2});
    }
    while (!fuzz.buttons.empty()) {
        const int button = *fuzz.buttons.begin();
        fuzz.buttons.erase(fuzz.buttons.begin());
        fuzz.Send(kMouse, kUp, button, {fuzz.css.x / 2, fuzz.css.y / 2});
    }
    fuzz.Check();
    // Each frame takes one press of those waiting; a frame without one has taken them all.
    fuzz.Frame();
    for (int frame = 0; frame <= fuzz.possiblePresses && fuzz.input.PointerWentDownRaw(); ++frame) fuzz.Frame();
    if (fuzz.input.PointerHeld()) fuzz.Fail("the game's pointer stays held after everything was let go");
    return 0;
}
