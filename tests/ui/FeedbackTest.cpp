// The feedback of play on the real market: the "+ amount" of each payment, and the locks tinted
// green exactly while the money not yet promised covers their price, 0.1 s after each change.
#include <gtest/gtest.h>

#include "engine/Store.h"
#include "support/InterfaceFixture.h"
#include "customers/LockController.h"

namespace uitest {
namespace {

using engine::Color;
using engine::Vec2;

const Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

class FeedbackTest : public InterfaceTest {
protected:
    LockController& Lock(int id) {
        std::vector<LockController*> locks;
        world->scene.FindComponents(locks);
        for (LockController* lock : locks)
            if (lock->lockID == id) return *lock;
        ADD_FAILURE() << "no lock " << id;
        return *locks.front();
    }
    Color Sign(int id) { return Lock(id).GetComponent<engine::SpriteRenderer>()->color; }
    static bool Same(const Color& a, const Color& b) { return glm::distance(a, b) < 1e-4f; }
};

TEST_F(FeedbackTest, APaymentShowsItsAmountWhichGrowsFloatsToTheCounterAndGoes) {
    StartWith(10);
    engine::Text& text = *Ui().coinPlusText;
    auto& rect = *text.GetComponent<engine::RectTransform>();
    const Vec2 start = rect.anchoredPosition;
    const Vec2 end = Ui().coinPlusTextEndPos->anchoredPosition;
    EXPECT_FALSE(text.node().ActiveSelf());
    ServeOne(FoodTypes::Banana);  // bananas cost 1: 16 in all
    EXPECT_TRUE(text.node().ActiveSelf());
    EXPECT_EQ(text.text, "+ 16");
    Wait(0.4);
    EXPECT_NEAR(text.node().localScale.x, 1.5f, 1e-3f);
    EXPECT_LT(glm::distance(rect.anchoredPosition, start), glm::distance(start, end) * 0.1f)
        << "it floats only once it has grown";
    Wait(0.5);
    EXPECT_LT(glm::distance(rect.anchoredPosition, end), glm::distance(start, end) * 0.2f);
    EXPECT_LT(text.color.a, 0.3f);
    Wait(0.3);
    EXPECT_FALSE(text.node().ActiveSelf());
    EXPECT_EQ(text.node().localScale, engine::Vec3(0.0f));
    EXPECT_EQ(rect.anchoredPosition, start);
    EXPECT_TRUE(Same(text.color, Color(1, 1, 0, 1))) << "opaque yellow again";
}

// Two customers who pay half a second apart: the second amount is shown whole, from opaque yellow,
// for as long as the first was, not hidden or dimmed by what the first one still had running.
TEST_F(FeedbackTest, ASecondPaymentCloseBehindTheFirstShowsItsAmountWhole) {
    StartWith(10);
    engine::Text& text = *Ui().coinPlusText;
    auto& rect = *text.GetComponent<engine::RectTransform>();
    const Vec2 start = rect.anchoredPosition;
    Ui().HandleCoinPlusText(16);
    Wait(0.5);  // grown, floating and fading
    ASSERT_LT(text.color.a, 0.95f);
    Ui().HandleCoinPlusText(48);
    EXPECT_EQ(text.text, "+ 48");
    EXPECT_TRUE(Same(text.color, Color(1, 1, 0, 1))) << "starts opaque, not from the alpha the first left";
    EXPECT_EQ(rect.anchoredPosition, start) << "starts where every showing starts";
    EXPECT_LT(text.node().localScale.x, 0.1f) << "grows from nothing";
    Wait(0.4);
    EXPECT_NEAR(text.node().localScale.x, 1.5f, 1e-3f);
    EXPECT_GT(text.color.a, 0.95f) << "still opaque when grown";
    Wait(0.65);  // 1.05 s after the second call: the first one's reset would have hidden it 0.6 s ago
    EXPECT_TRUE(text.node().ActiveSelf());
    EXPECT_EQ(text.text, "+ 48");
    Wait(0.15);
    EXPECT_FALSE(text.node().ActiveSelf()) << "gone 1.15 s after its own call";
    EXPECT_EQ(rect.anchoredPosition, start);
    EXPECT_TRUE(Same(text.color, Color(1, 1, 0, 1)));
}

// The amount grows and floats beside the counter, never over the numbers the interface shows: the
// money counter's amount and the level stay readable under it, from its first frame to its last.
TEST_F(FeedbackTest, TheAmountOfAPaymentCoversNoNumberOnTheScreen) {
    for (const Vec2 screen : {Vec2(1080, 1920), Vec2(720, 1280), Vec2(780, 1688), Vec2(1536, 2048)}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + "x" + std::to_string(static_cast<int>(screen.y)));
        store = engine::MemoryStore();
        StartWith(10);
        world->screenSize = screen;
        engine::Text& text = *Ui().coinPlusText;
        auto numberRect = [this](const char* path) {
            engine::Node* node = world->scene.FindNode(path);
            EXPECT_NE(node, nullptr) << path;
            return node ? world->ui.ScreenRect(*node->GetComponent<engine::RectTransform>()) : engine::Rect{};
        };
        const engine::Rect numbers[] = {numberRect("Amount"), numberRect("Level")};
        Ui().HandleCoinPlusText(16);
        int shown = 0;
        for (int frame = 0; frame < 80 && text.node().ActiveSelf(); ++frame) {
            Frame();
            if (!text.node().ActiveSelf() || text.color.a <= 0.02f) continue;
            ++shown;
            // The band its capitals take, across its whole box.
            const engine::Rect box = world->ui.ScreenRect(*text.GetComponent<engine::RectTransform>());
            const float half = 0.5f * engine::kFontCapHeight * text.fontSize * world->ui.ScaleFactor() * text.node().localScale.y;
            const engine::Rect glyphs{{box.min.x, box.Center().y - half}, {box.max.x, box.Center().y + half}};
            for (const engine::Rect& number : numbers) {
                const bool apart = glyphs.max.y < number.min.y || number.max.y < glyphs.min.y || glyphs.max.x < number.min.x ||
                                   number.max.x < glyphs.min.x;
                EXPECT_TRUE(apart) << "frame " << frame;
            }
        }
        EXPECT_GT(shown, 30);
    }
}

TEST_F(FeedbackTest, ALockTurnsGreenExactlyWhenTheMoneyCoversItsPriceATenthOfASecondLater) {
    struct Case {
        int money;
        bool green4;   // the shelf lock, price 40
        bool green13;  // the first customer place, price 60
    };
    for (const Case c : {Case{0, false, false}, Case{39, false, false}, Case{40, true, false}, Case{59, true, false},
                         Case{60, true, true}}) {
        SCOPED_TRACE("money " + std::to_string(c.money));
        store = engine::MemoryStore();
        StartWith(c.money);
        EXPECT_EQ(Same(Sign(4), kGreen), c.green4);
        EXPECT_EQ(Same(Sign(4), kWhite), !c.green4);
        EXPECT_EQ(Same(Sign(13), kGreen), c.green13);
    }
    // A change of money: the tints follow 0.1 s later, not at once.
    Game().AddMoney(-60);
    EXPECT_TRUE(Same(Sign(4), kGreen));
    Wait(0.05);
    EXPECT_TRUE(Same(Sign(4), kGreen));
    Wait(0.06);
    EXPECT_TRUE(Same(Sign(4), kWhite));
    EXPECT_TRUE(Same(Sign(13), kWhite));
}

TEST_F(FeedbackTest, AGreenLockNeverRefusesTheMoneyAPurchaseHasPromisedAway) {
    // 70 covers the shelf lock (40) and the place lock (60), but not both.
    StartWith(70);
    ASSERT_TRUE(Same(Sign(4), kGreen));
    ASSERT_TRUE(Same(Sign(13), kGreen));
    Tap("lock:4");
    Frame();
    EXPECT_EQ(Game().money, 70) << "the price is taken when the lock has shrunk";
    EXPECT_TRUE(Same(Sign(13), kWhite)) << "what is left does not cover the place any more";
    events.Clear();
    Tap("lock:13");
    EXPECT_EQ(events.Count("sound", "wrong"), 1) << "a white lock refuses";
}

TEST_F(FeedbackTest, ARedFlashEndsOnTheTintTheLockHasWhenTheFlashEnds) {
    StartWith(30);
    ASSERT_TRUE(Same(Sign(4), kWhite));
    Tap("lock:4");
    Wait(0.1);
    const Color flash = Sign(4);
    EXPECT_GT(flash.r, 0.9f);
    EXPECT_LT(flash.g, 0.9f) << "red";
    // Money comes in during the flash: the lock becomes affordable.
    Game().AddMoney(20);
    Wait(0.5);
    EXPECT_TRUE(Same(Sign(4), kGreen)) << "not the white it had when the flash began";
}

}  // namespace
}  // namespace uitest
