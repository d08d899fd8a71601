#pragma once
// The real market drawn into the drawing tests' one window. The game runs undrawn between the
// pictures a test reads (software drawing is what takes the time); a picture is drawn when asked.

#include "RenderFixture.h"
#include "support/MarketFixture.h"

namespace rendertest {

class DrawnMarket : public testsupport::MarketFixture {
protected:
    static void SetUpTestSuite() { RenderTest::SetUpTestSuite(); }
    void SetUp() override {
        if (!RenderTest::window) GTEST_SKIP() << RenderTest::skipReason;
    }
    void TearDown() override {
        if (world && RenderTest::renderer) RenderTest::renderer->Detach(*world);
    }
    // The renderer draws every frame of the world from now on, in the market's own light.
    void Attach() {
        RenderTest::renderer->Attach(*world);
        RenderTest::renderer->lighting = render::Lighting();
    }
    // Draws the market from now on, on the test window's screen, past the main panel's fade. The
    // first start's guide (its hand and words) is put away: it would lie over what these tests read.
    void DrawPastTheFade() {
        world->screenSize = RenderTest::window->FramebufferSize();
        Attach();
        Wait(0.6);
        if (engine::Node* tutorial = world->scene.FindNode("Tutorial")) tutorial->SetActive(false);
        Frame();
    }
    // Runs one frame drawn; the pixels read after it are that frame's.
    void Show() {
        Attach();
        Frame();
        RenderTest::renderer->Detach(*world);
    }
    engine::Color Pixel(engine::Vec2 p) const {
        return RenderTest::renderer->ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    engine::Vec2 Screen(const engine::Vec3& p) const {
        return engine::Vec2(world->MainCamera()->WorldToScreenPoint(p));
    }
};

}  // namespace rendertest
