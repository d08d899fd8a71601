// The settings on the real market: the gear opens and closes the two toggles, each toggle stores its
// setting at once, the settings survive a relaunch, and the game's effects and pulses follow them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/Store.h"
#include "support/InterfaceFixture.h"
#include "content/InterfaceArt.h"
#include "state/DataManager.h"

namespace uitest {
namespace {

using engine::Vec2;

class SettingsTest : public InterfaceTest {
protected:
    engine::RectTransform& SoundButton() { return *Settings().soundButton; }
    engine::RectTransform& VibrationButton() { return *Settings().vibrationButton; }
    KestoTemplate::DataManager& Data() { return *KestoTemplate::DataManager::instance; }
};

TEST_F(SettingsTest, AFreshStartHasBothOnAndTheToggleClosedInsideTheGear) {
    StartWith(0);
    const auto& art = content::InterfacePictures();
    EXPECT_TRUE(Data().sound);
    EXPECT_TRUE(Data().vibration);
    EXPECT_EQ(Settings().soundImg->sprite, art.soundOn);
    EXPECT_EQ(Settings().vibrationImg->sprite, art.vibrationOn);
    const Vec2 gear = Settings().settingsButton->anchoredPosition;
    for (engine::RectTransform* toggle : {&SoundButton(), &VibrationButton()}) {
        EXPECT_EQ(toggle->anchoredPosition, gear);
        EXPECT_EQ(toggle->node().localScale, engine::Vec3(0.0f));
    }
    EXPECT_EQ(Settings().soundImg->color.a, 0.0f);
    EXPECT_EQ(Settings().vibrationImg->color.a, 0.0f);
    EXPECT_FALSE(CanTap("button:sound")) << "a closed toggle cannot be pressed";
    EXPECT_FALSE(CanTap("button:vibration"));
}

TEST_F(SettingsTest, TheGearSlidesTheTogglesOutAndTucksThemAwayUnderItself) {
    StartWith(0);
    // Its place as the interface lays it out, clear of the gear.
    const Vec2 soundOpen = Settings().SoundOpenPosition();
    EXPECT_GT(glm::distance(soundOpen, Settings().settingsButton->anchoredPosition), Settings().settingsButton->sizeDelta.x);
    Tap("button:settings");
    EXPECT_TRUE(Settings().IsOpen());
    Wait(0.15);
    EXPECT_LT(std::fabs(Settings().settingsIcon->node().localRotation.w), 0.9f) << "the gear turns";
    EXPECT_NEAR(glm::distance(SoundButton().anchoredPosition, soundOpen), 0.0f, 1e-3f);
    EXPECT_NEAR(SoundButton().node().localScale.x, 1.0f, 1e-3f);
    Wait(0.15);
    EXPECT_NEAR(Settings().soundImg->color.a, 1.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(Settings().settingsIcon->node().localRotation.w), 1.0f, 1e-4f) << "one whole turn";
    EXPECT_TRUE(CanTap("button:sound"));
    EXPECT_TRUE(CanTap("button:vibration"));

    Tap("button:settings");
    EXPECT_FALSE(Settings().IsOpen());
    Wait(0.31);
    const float h = SoundButton().sizeDelta.y;
    EXPECT_NEAR(glm::distance(SoundButton().anchoredPosition, Vec2(0.0f, -h / 2)), 0.0f, 1e-3f);
    EXPECT_EQ(SoundButton().node().localScale, engine::Vec3(0.0f));
    EXPECT_FALSE(CanTap("button:sound"));

    // A press in the middle of the motion turns it round at once.
    Tap("button:settings");
    Wait(0.05);
    Tap("button:settings");
    Wait(0.31);
    EXPECT_FALSE(Settings().IsOpen());
    EXPECT_EQ(SoundButton().node().localScale, engine::Vec3(0.0f));
}

TEST_F(SettingsTest, EachToggleStoresItsSettingAtOnceAndItSurvivesARelaunch) {
    StartWith(0);
    const auto& art = content::InterfacePictures();
    Tap("button:settings");
    Wait(0.3);
    Tap("button:sound");
    EXPECT_FALSE(Data().sound);
    EXPECT_EQ(store.Durable().at("sound"), engine::StoreValue::Int(0)) << "saved at once";
    EXPECT_EQ(Settings().soundImg->sprite, art.soundOff);
    Tap("button:vibration");
    EXPECT_EQ(store.Durable().at("vibration"), engine::StoreValue::Int(0));
    EXPECT_EQ(Settings().vibrationImg->sprite, art.vibrationOff);
    Relaunch();
    EXPECT_FALSE(Data().sound);
    EXPECT_FALSE(Data().vibration);
    EXPECT_EQ(Settings().soundImg->sprite, art.soundOff);
    EXPECT_EQ(Settings().vibrationImg->sprite, art.vibrationOff);
    Tap("button:settings");
    Wait(0.3);
    Tap("button:sound");
    EXPECT_EQ(store.Durable().at("sound"), engine::StoreValue::Int(1));
    EXPECT_EQ(Settings().soundImg->sprite, art.soundOn);
}

// What a player hears and feels of a select, a refusal, a payment and a purchase at a lock.
TEST_F(SettingsTest, WithSoundOffNothingIsHeardAndWithVibrationOffNoPulseIsSent) {
    struct Case {
        bool sound, vibration;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::string("sound ") + (c.sound ? "on" : "off") + ", vibration " + (c.vibration ? "on" : "off"));
        store = engine::MemoryStore();
        store.SetInt("sound", c.sound ? 1 : 0);
        store.SetInt("vibration", c.vibration ? 1 : 0);
        StartWith(50);
        SetSlots(3, {FoodTypes::Pear});
        TapPlatform(1);
        TapPlatform(3);  // refused: another kind
        ServeOne();
        Wait(2.0);  // the coin sound follows the payment
        Tap("lock:4");  // bought: the coin sound and a pulse
        Wait(0.5);
        const auto sounds = events.Names("sound");
        const auto pulses = events.Names("haptic");
        if (c.sound) {
            for (const char* effect : {"select", "wrong", "basketFill", "purchase", "coin"})
                EXPECT_NE(std::find(sounds.begin(), sounds.end(), effect), sounds.end()) << effect;
        } else {
            EXPECT_TRUE(sounds.empty()) << sounds.size() << " sounds, the first " << sounds.front();
        }
        if (c.vibration) {
            for (const char* pulse : {"light", "medium", "heavy"})
                EXPECT_NE(std::find(pulses.begin(), pulses.end(), pulse), pulses.end()) << pulse;
        } else {
            EXPECT_TRUE(pulses.empty());
        }
        // The rest happens all the same: the payment stepped the bars and the lock was bought.
        EXPECT_NEAR(Ui().foodSlider->Value(), 0.1f, 1e-5f);
        EXPECT_FALSE(Platform(4).isLocked);
        EXPECT_EQ(Game().money, 50 + 16 - 40);
    }
}

}  // namespace
}  // namespace uitest
