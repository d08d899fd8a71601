// The desktop window: where the pointer lands in pixels, the names keys reach the game by and the
// keys that are the window's own, the size of the first window, the framebuffer the world draws
// into, the frame cap and the line a machine without a display gets.

#include <GLFW/glfw3.h>

#include <chrono>

#include "ChildProcess.h"
#include "RenderFixture.h"

namespace rendertest {
namespace {

using engine::Vec2;

TEST(DesktopPointer, CursorPositionsBecomePixelsFromTheBottomLeft) {
    struct Case {
        Vec2 cursor, window, framebuffer, expected;
    };
    const Case cases[] = {
        {{0, 0}, {540, 960}, {540, 960}, {0, 960}},          // top-left corner of the window
        {{100, 200}, {540, 960}, {540, 960}, {100, 760}},
        {{540, 960}, {540, 960}, {540, 960}, {540, 0}},      // bottom-right
        {{100, 200}, {540, 960}, {1080, 1920}, {200, 1520}},  // a screen with two pixels a point
        {{270, 480}, {540, 960}, {810, 1440}, {405, 720}},    // one and a half
    };
    for (const Case& c : cases) {
        const Vec2 p = desktop::CursorToPixels(c.cursor, c.window, c.framebuffer);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.cursor.x << ", " << c.cursor.y << " in " << c.framebuffer.x;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.cursor.x << ", " << c.cursor.y << " in " << c.framebuffer.x;
    }
}

TEST(DesktopKeys, KeysReachTheGameByName) {
    const std::pair<int, const char*> cases[] = {
        {GLFW_KEY_A, "A"},         {GLFW_KEY_H, "H"},         {GLFW_KEY_Z, "Z"},        {GLFW_KEY_0, "0"},
        {GLFW_KEY_9, "9"},         {GLFW_KEY_KP_5, "5"},      {GLFW_KEY_SPACE, "Space"}, {GLFW_KEY_ENTER, "Enter"},
        {GLFW_KEY_KP_ENTER, "Enter"}, {GLFW_KEY_ESCAPE, "Escape"}, {GLFW_KEY_BACKSPACE, "Backspace"},
        {GLFW_KEY_TAB, "Tab"},     {GLFW_KEY_LEFT, "Left"},   {GLFW_KEY_DOWN, "Down"},  {GLFW_KEY_F1, "F1"},
        {GLFW_KEY_F12, "F12"},     {GLFW_KEY_LEFT_SHIFT, ""}, {GLFW_KEY_UNKNOWN, ""},
    };
    for (const auto& [key, name] : cases) EXPECT_EQ(desktop::KeyName(key), name) << "key " << key;
}

TEST(DesktopFirstWindow, APortraitTooTallForTheWorkAreaShrinksKeepingItsShape) {
    struct Case {
        const char* what;
        Vec2 wanted;
        float scale;
        Vec2 workArea, expected;
    };
    const Case cases[] = {
        {"a 1366 x 768 laptop", {540, 960}, 1.0f, {1366, 768}, {388, 691}},
        {"the laptop less a panel", {540, 960}, 1.0f, {1366, 740}, {374, 666}},
        {"a full HD screen has room", {540, 960}, 1.0f, {1920, 1080}, {540, 960}},
        {"a 4K screen at twice the scale has room", {540, 960}, 2.0f, {3840, 2160}, {540, 960}},
        {"a 1440p screen at twice the scale does not", {540, 960}, 2.0f, {2560, 1440}, {364, 648}},
        {"a screen turned upright", {540, 960}, 1.0f, {768, 1366}, {540, 960}},
        {"a narrow one: the width decides", {540, 960}, 1.0f, {400, 2000}, {360, 640}},
        {"no work area known", {540, 960}, 1.0f, {0, 0}, {540, 960}},
    };
    for (const Case& c : cases) {
        const Vec2 size = desktop::FitToWorkArea(c.wanted, c.scale, c.workArea);
        EXPECT_EQ(size, c.expected) << c.what << ": " << size.x << " x " << size.y;
        EXPECT_LE(size.y * c.scale, std::max(c.workArea.y * desktop::kMostOfWorkArea, c.wanted.y * c.scale)) << c.what;
    }
}

TEST(DesktopKeys, TheWindowsOwnKeysAreF11AltEnterAndCtrlQ) {
    using desktop::WindowKey;
    struct Case {
        int key, mods;
        const char* name;
        WindowKey expected;
    };
    const Case cases[] = {
        {GLFW_KEY_F11, 0, "F11", WindowKey::ToggleFullscreen},
        {GLFW_KEY_ENTER, GLFW_MOD_ALT, "Enter", WindowKey::ToggleFullscreen},
        {GLFW_KEY_KP_ENTER, GLFW_MOD_ALT, "Enter", WindowKey::ToggleFullscreen},
        {GLFW_KEY_Q, GLFW_MOD_CONTROL, "Q", WindowKey::Quit},
        {GLFW_KEY_A, GLFW_MOD_CONTROL, "Q", WindowKey::Quit},  // where the layout prints Q on that key
        {GLFW_KEY_Q, GLFW_MOD_CONTROL, "A", WindowKey::None},
        {GLFW_KEY_ENTER, 0, "Enter", WindowKey::None},
        {GLFW_KEY_Q, 0, "Q", WindowKey::None},
        {GLFW_KEY_Q, GLFW_MOD_CONTROL | GLFW_MOD_ALT, "Q", WindowKey::None},
        {GLFW_KEY_F11, GLFW_MOD_CONTROL, "F11", WindowKey::None},
        {GLFW_KEY_ESCAPE, 0, "Escape", WindowKey::None},
        {GLFW_KEY_H, 0, "H", WindowKey::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktop::WindowKeyOf(c.key, c.mods, c.name), c.expected) << c.name << " with " << c.mods;
}

using DesktopWindow = RenderTest;

TEST_F(DesktopWindow, TheFramebufferIsThePortraitScreenInPixels) {
    const Vec2 framebuffer = window->FramebufferSize();
    const Vec2 size = window->WindowSize();
    // The virtual display has one pixel a point.
    EXPECT_EQ(framebuffer, Vec2(540, 960));
    EXPECT_EQ(size, Vec2(540, 960));
    EXPECT_EQ(world->screenSize, framebuffer);
    EXPECT_FALSE(window->ShouldClose());
}

TEST_F(DesktopWindow, PresentingHoldsToTheFrameCap) {
    // The virtual display never waits for a refresh: only the cap keeps the frames apart.
    AddCamera();
    window->SetFrameCap(60);
    constexpr int kFrames = 20;
    window->Present();  // starts the count
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
        world->Step();
        window->Present();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    window->SetFrameCap(0);
    EXPECT_GE(seconds, (kFrames - 1) / 60.0);
}

TEST(DesktopNoDisplay, OpeningAWindowSaysThereIsNoDisplay) {
    if (!InChild()) {
        const ChildResult child = RunTestInChild(CurrentTestName(), {{"DISPLAY", std::nullopt},
                                                                     {"WAYLAND_DISPLAY", std::nullopt}});
        EXPECT_EQ(child.exitCode, 0) << child.output;
        EXPECT_TRUE(child.RanOneTest()) << child.output;
        return;
    }
    std::string error;
    const auto window = desktop::Window::Open({}, &error);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(error.rfind("no display: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
}

}  // namespace
}  // namespace rendertest
