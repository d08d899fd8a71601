// The counted instruction overlays, in a small scene of their own: the interface manager with its
// shared tutorial panel, and one tutorial. A tutorial shows until it has been shown its number of
// times, counts each showing in the store under its key, and removes itself when it ends.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Store.h"
#include "engine/World.h"
#include "ui/TutorialBase.h"
#include "ui/UIManager.h"

namespace uitest {
namespace {

using engine::Node;
using engine::Vec3;

// A tutorial of the frame that can be ended from the test, shown twice per installation.
class TwiceTutorial : public KestoTemplate::TutorialBase {
public:
    static constexpr const char* kKey = "tutorial-twice";
    void End() { Deactivate(); }

protected:
    void Awake() override { Construct(kKey, 2); }
    void Start() override { Activate(); }
};

class TutorialPanelsTest : public ::testing::Test {
protected:
    // The scene: a canvas with the tutorial panel (hidden by the manager's start), the manager,
    // then the tutorial `T`.
    template <class T>
    void Build() {
        world = std::make_unique<engine::World>(engine::Backends{&store});
        engine::Scene::BuildScope scope(world->scene);
        Node& canvas = world->scene.CreateNode("Canvas");
        canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::RectTransform>().Stretch();
        auto& manager = world->scene.CreateNode("UIManager").AddComponent<KestoTemplate::UIManager>();
        Node& panelNode = world->scene.CreateNode("TutorialPanel", &canvas);
        panelNode.AddComponent<engine::RectTransform>().Stretch();
        panelNode.AddComponent<engine::CanvasGroup>();
        panel = &panelNode.AddComponent<KestoTemplate::TutorialPanel>();
        Node& text = world->scene.CreateNode("Instruction", &panelNode);
        text.AddComponent<engine::RectTransform>();
        panel->instruction = &text.AddComponent<engine::Text>();
        Node& hand = world->scene.CreateNode("Hand", &panelNode);
        hand.AddComponent<engine::RectTransform>();
        panel->hand = &hand.AddComponent<engine::Image>();
        manager.tutorialPanel = panel;
        // Left over from somewhere else: the tutorial's set-up puts both back.
        text.localScale = hand.localScale = Vec3(0.4f);
        panel->instruction->color = panel->hand->color = engine::Color(0.2f, 0.3f, 0.4f, 0.5f);
        tutorial = &world->scene.CreateNode("Tutorial").AddComponent<T>();
    }
    bool TutorialAlive() { return tutorial && !tutorial->IsDestroyed(); }
    engine::RectTransform& TextRect() { return *panel->instruction->GetComponent<engine::RectTransform>(); }
    engine::RectTransform& HandRect() { return *panel->hand->GetComponent<engine::RectTransform>(); }
    void ExpectReset() {
        EXPECT_EQ(TextRect().node().localScale, Vec3(1.0f));
        EXPECT_EQ(HandRect().node().localScale, Vec3(1.0f));
        EXPECT_EQ(panel->instruction->color, engine::Color(1.0f));
        EXPECT_EQ(panel->hand->color, engine::Color(1.0f));
    }

    engine::MemoryStore store;
    std::unique_ptr<engine::World> world;
    KestoTemplate::TutorialPanel* panel = nullptr;
    engine::Handle<engine::Component> tutorial;  // absent once it has removed itself
};

TEST_F(TutorialPanelsTest, TheSampleAsksToTapAndHoldWithABreathingTextAndATappingHand) {
    Build<KestoTemplate::TutorialSample>();
    ExpectReset();
    world->Step();
    EXPECT_TRUE(panel->node().ActiveSelf()) << "hidden by the manager's start, then faded in";
    EXPECT_EQ(panel->instruction->text, "TAP & HOLD TO CONTROL");
    EXPECT_EQ(TextRect().anchoredPosition, engine::Vec2(0.0f, -250.0f));
    EXPECT_EQ(HandRect().anchoredPosition, engine::Vec2(0.0f, -500.0f));
    EXPECT_NEAR(HandRect().node().EulerAngles().z, 30.0f, 1e-3f);
    // The hand: up to 1.2 in 0.3 s, down to 0.8 in 0.5 s, still for 1.5 s, and again; the panel
    // fades in over the first half second. Times from the first frame, where both began.
    struct Sample {
        double at;
        float hand;
    };
    for (const Sample s : {Sample{0.3, 1.2f}, Sample{0.8, 0.8f}, Sample{2.2, 0.8f}, Sample{2.6, 1.2f}}) {
        world->Advance(s.at - world->clock.Time());
        EXPECT_NEAR(HandRect().node().localScale.x, s.hand, 0.02f) << "at " << s.at << " s";
        if (s.at > 0.5) {
            EXPECT_NEAR(panel->group()->alpha, 1.0f, 1e-4f);
        }
    }
    EXPECT_GT(TextRect().node().localScale.x, 1.0f) << "the text breathes";
    EXPECT_TRUE(TutorialAlive()) << "nothing in the game ends it";
    EXPECT_FALSE(store.HasKey(KestoTemplate::TutorialSample::kPlayerPrefs));
}

TEST_F(TutorialPanelsTest, ATutorialShownItsNumberOfTimesRemovesItselfAtOnceButStillSetsThePanelUp) {
    store.SetInt(KestoTemplate::TutorialSample::kPlayerPrefs, 1);
    Build<KestoTemplate::TutorialSample>();
    EXPECT_FALSE(TutorialAlive()) << "gone in its creation";
    ExpectReset();
    world->Advance(1.0);
    EXPECT_FALSE(panel->node().ActiveSelf()) << "never shown";
}

TEST_F(TutorialPanelsTest, EndingCountsTheShowingAsTheFadeBeginsAndRemovesTheTutorialAfterIt) {
    for (int shown = 0; shown < 3; ++shown) {
        SCOPED_TRACE("shown " + std::to_string(shown) + " times before");
        Build<TwiceTutorial>();
        world->Advance(0.6);
        if (shown >= 2) {
            EXPECT_FALSE(TutorialAlive());
            EXPECT_FALSE(panel->node().ActiveSelf());
            EXPECT_EQ(store.GetInt(TwiceTutorial::kKey), 2) << "counts no further";
            continue;
        }
        ASSERT_TRUE(TutorialAlive());
        EXPECT_EQ(store.GetInt(TwiceTutorial::kKey, -1), shown == 0 ? -1 : shown) << "a key never written reads as 0";
        static_cast<TwiceTutorial*>(tutorial.Get())->End();
        EXPECT_EQ(store.GetInt(TwiceTutorial::kKey), shown + 1) << "counted at once";
        world->Advance(0.3);
        EXPECT_TRUE(TutorialAlive()) << "while the panel fades";
        world->Advance(0.25);
        EXPECT_FALSE(TutorialAlive());
        EXPECT_FALSE(panel->node().ActiveSelf());
    }
}

}  // namespace
}  // namespace uitest
